// SPDX-License-Identifier: MIT
// The system desktop's own boxes and dialogs: each is found while it is up and answered by the
// test, so none of them waits for a person.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "answer_modal.h"
#include "toolkit/desktop.h"
#include "toolkit/password_dialog.h"
#include "toolkit/password_field.h"

using namespace Qt::StringLiterals;

namespace {

// Sees the opener's process let go: the desktop deletes it once it has seen its end.
class TOpenerEndWatch final : public QObject {
public:
    // Is set once and not cleared again, so each data row uses a watch of its own.
    bool Ended = false;

protected:
    // Installed on the application object, the filter sees the events of the objects in the main
    // thread before they do. deleteLater() arrives as DeferredDelete while the object is still
    // whole, so the cast to QProcess works; returning false lets the deletion go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete && qobject_cast<QProcess*>(watched) != nullptr) Ended = true;
        return false;
    }
};

}  // namespace

// The calls to the desktop block until their dialog is closed, so each test first arms AnswerModal
// with a callback that reads and answers the dialog while it is up. The callbacks only copy what
// they see into locals, and the checks follow after the call: a failing QCOMPARE inside a callback
// would leave only the callback, with the dialog still open.
class SystemDesktopTest : public QObject {
    Q_OBJECT
private slots:
    // With no desktop set, toolkit::Desktop() gives the system's own one, which is the one under
    // test here.
    void init() { toolkit::SetDesktop(nullptr); }

    void messageBoxHasCaptionTextIconAndOneOkButton_data() {
        // The enumerators travel through the data table as plain ints and are cast back at the
        // call.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("qtIcon");
        QTest::newRow("error") << static_cast<int>(toolkit::TMessageIcon::Error)
                               << static_cast<int>(QMessageBox::Critical);
        QTest::newRow("warning") << static_cast<int>(toolkit::TMessageIcon::Warning)
                                 << static_cast<int>(QMessageBox::Warning);
    }
    void messageBoxHasCaptionTextIconAndOneOkButton() {
        QFETCH(int, icon);
        QFETCH(int, qtIcon);
        QString caption, text;
        // -1 is not an icon of QMessageBox, so the check fails if the callback never met a message
        // box.
        int shownIcon = -1;
        qsizetype buttons = 0;
        bool modal = false;
        const auto answering = AnswerModal([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // A window of another kind is left unanswered, and so the defaults above stay and the
            // checks fail.
            if (box == nullptr) return;
            caption = box->windowTitle();
            text = box->text();
            shownIcon = static_cast<int>(box->icon());
            buttons = box->buttons().size();
            modal = box->isModal();
            // Everything has been read by now; the click closes the box and lets ShowMessage
            // return.
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        toolkit::Desktop().ShowMessage(nullptr, u"Error!"_s, u"enter password!"_s,
                                       static_cast<toolkit::TMessageIcon>(icon));
        QCOMPARE(caption, u"Error!"_s);
        QCOMPARE(text, u"enter password!"_s);
        QCOMPARE(shownIcon, qtIcon);
        // One button and no more, so the box can only be acknowledged and offers no choice.
        QCOMPARE(buttons, 1);
        QVERIFY(modal);
    }

    void openDialogShowsTheFilterAndReportsACancel() {
        QStringList filters;
        const auto answering = AnswerModal([&](QWidget* window) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                filters = dialog->nameFilters();
                // Rejecting stands for "Cancel". The result must then have no value at all, which
                // the caller can tell from an empty file name.
                dialog->reject();
            }
        });
        const auto chosen =
            toolkit::Desktop().ChooseOpenFile(nullptr, u"HTML (*.html, *.htm) (*.html *.htm)"_s, QString());
        QVERIFY(!chosen.has_value());
        // The description has parentheses of its own, yet the text must arrive as a single filter
        // with both pairs intact.
        QCOMPARE(filters, QStringList{u"HTML (*.html, *.htm) (*.html *.htm)"_s});
    }

    // A typed name need not exist: the dialog takes it, and the size probe answers for it.
    void openDialogTakesANameThatDoesNotExist() {
        QTemporaryDir dir;
        // The folder has just been made and is empty, so the name surely does not exist.
        const QString missing = dir.filePath(u"missing.html"_s);
        const auto answering = AnswerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (dialog == nullptr) return;
            // A dialog that insists on an existing file says so in a box of its own: close it.
            // Only that box: the wait ends with the dialog, before the next test's boxes are up.
            QTimer::singleShot(100, dialog, [dialog] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box != nullptr && box->parentWidget() == dialog) box->reject();
            });
            // The name has to be in the dialog before it is accepted, as if it had been typed.
            dialog->selectFile(missing);
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call through the base class still runs the file dialog's own version with its checks
            // on the name.
            static_cast<QDialog*>(dialog)->accept();  // as the "Open" button does
        });
        const auto chosen =
            toolkit::Desktop().ChooseOpenFile(nullptr, u"HTML (*.html, *.htm) (*.html *.htm)"_s, QString());
        // If the dialog refuses the name, value_or gives an empty string and the failure shows it
        // beside the expected path.
        QCOMPARE(chosen.value_or(QString()), missing);
    }

    void openDialogStartsInTheGivenFolderWithReadableColumns() {
        QTemporaryDir dir;
        QString shownFolder;
        // Starts as the mode that is not wanted, so that Detail can only come from the dialog
        // itself.
        QFileDialog::ViewMode mode = QFileDialog::List;
        QList<QHeaderView::ResizeMode> columns;
        int width = 0;
        const auto answering = AnswerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (dialog == nullptr) return;
            shownFolder = dialog->directory().absolutePath();
            mode = dialog->viewMode();
            width = dialog->width();
            // The view is looked up by the object name it has inside Qt's own file dialog. If it
            // is not found, columns stays empty, value(0) gives the enumeration's zero,
            // Interactive, and the comparison with Stretch fails.
            if (auto* view = dialog->findChild<QTreeView*>(u"treeView"_s)) {
                for (int column = 0; column < view->header()->count(); ++column)
                    columns << view->header()->sectionResizeMode(column);
            }
            dialog->reject();
        });
        toolkit::Desktop().ChooseOpenFile(nullptr, u"HTML (*.html, *.htm) (*.html *.htm)"_s, dir.path());
        // Both sides go through QDir, so the two paths are compared in the same form.
        QCOMPARE(shownFolder, QDir(dir.path()).absolutePath());
        QCOMPARE(mode, QFileDialog::Detail);
        QVERIFY(width >= 700);
        // The name takes the spare width; size, type and date are as wide as what they show.
        QCOMPARE(columns.value(0), QHeaderView::Stretch);
        // Checked before the loop: with fewer columns the loop would pass without having looked at
        // size, type and date.
        QVERIFY(columns.size() >= 4);
        for (qsizetype column = 1; column < columns.size(); ++column)
            QCOMPARE(columns.at(column), QHeaderView::ResizeToContents);
    }

    void yesNoQuestionIsAnsweredByItsButtonsAndDefaultsToNo_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << u"yes"_s << true;
        QTest::newRow("No") << u"no"_s << false;
        // The answer to a thoughtless Enter has to be the harmless one: the page is not touched.
        QTest::newRow("Enter takes the default") << u"enter"_s << false;
    }
    void yesNoQuestionIsAnsweredByItsButtonsAndDefaultsToNo() {
        QFETCH(QString, answer);
        QFETCH(bool, yes);
        QString question;
        const auto answering = AnswerModal([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr) return;
            question = box->text();
            if (answer == u"yes"_s) QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            if (answer == u"no"_s) QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            // The default button is clicked in place of sending the key, so this row tests which
            // button is the default: a result of false means "No".
            if (answer == u"enter"_s) box->defaultButton()->click();
        });
        const bool result = toolkit::Desktop().AskYesNo(
            nullptr, u"Zor-html"_s, u"notes.txt does not look like an HTML page. Protect it anyway?"_s);
        QCOMPARE(result, yes);
        QCOMPARE(question, u"notes.txt does not look like an HTML page. Protect it anyway?"_s);
    }

    // The desktop's opener (xdg-open) stands in for the browser here: a stand-in records what it
    // was handed and ends as the real one does when it cannot open it.
    void openReportsWhatTheOpenerCouldNotOpen_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");  // empty: nothing reported
        QTest::newRow("opened") << u"/tmp/zor page.html"_s << 0 << QString();
        QTest::newRow("no program for it") << u"/tmp/zor page.html"_s << 3 << u"no program is set up to open it"_s;
        QTest::newRow("the program did not start")
            << u"https://zor-html.example.org/"_s << 4 << u"the program set up to open it did not start"_s;
        QTest::newRow("the file is gone") << u"/tmp/gone.html"_s << 2 << u"there is no such file"_s;
        QTest::newRow("mail") << u"mailto:zor-html@example.org"_s << 3 << u"no program is set up to open it"_s;
    }
    void openReportsWhatTheOpenerCouldNotOpen() {
#ifdef _WIN32
        // The skip has to come first, before PATH is changed and the script is written.
        QSKIP("the stand-in opener is a shell script found on PATH as xdg-open; Windows opens through its shell");
#endif
        QFETCH(QString, target);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        QTemporaryDir bin;
        const QString handed = bin.filePath(u"handed"_s);
        {
            // The block closes the file before the script is used: what is still buffered must be
            // on disk, and a file open for writing may not be executed.
            QFile opener(bin.filePath(u"xdg-open"_s));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            // The argument is written to a .part file and then renamed, so the file "handed" is
            // either absent or complete. arg() replaces each %1 with its path and %2 with the exit
            // code, so the row with code 3 ends in "exit 3". printf '%s' adds no line end, and the
            // bytes can be compared with the target directly.
            opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\nexit %2\n")
                             .arg(handed)
                             .arg(exitCode)
                             .toUtf8());
            // Without the execute permission the search along PATH would pass over the script.
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        QStringList reported;
        TOpenerEndWatch end;
        QCoreApplication::instance()->installEventFilter(&end);
        toolkit::Desktop().Open(target, [&](const QString& why) { reported << why; });
        // Put back before the first check that can leave the function, so a failure does not pass
        // the changed PATH on to the next row.
        qputenv("PATH", path);
        // The process's end, the report and the deletion all come through the event loop, which
        // qWaitFor keeps running for up to ten seconds. Looking at the reports earlier could miss
        // one that was still to come.
        QVERIFY(QTest::qWaitFor([&] { return end.Ended; }, 10000));
        QCoreApplication::instance()->removeEventFilter(&end);
        QVERIFY(QFileInfo::exists(handed));
        // Exactly one report for a failure and none for a success; a reason told twice would fail
        // too.
        QCOMPARE(reported, reason.isEmpty() ? QStringList() : QStringList{reason});
        QFile argument(handed);
        QVERIFY(argument.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(argument.readAll()), target);
    }

    void passwordQuestionHidesWhatIsTyped() {
        // These defaults are the opposite of what is expected, so a callback that never met the
        // dialog fails the checks.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        bool toldAsPassword = false;
        bool showBeside = false;
        QLineEdit::EchoMode shown = QLineEdit::Password;
        int width = 0;
        int titleWidth = 0;
        const auto answeringTheFirst = AnswerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<toolkit::TPasswordDialog*>(window);
            if (dialog == nullptr) return;
            echo = dialog->Field()->echoMode();
            // A screen reader goes by this state, which is apart from the masking one sees.
            toldAsPassword = QAccessible::queryAccessibleInterface(dialog->Field())->state().passwordEdit;
            // The box must be visible and not ticked, and stand in the field's row: the two
            // centres may differ by up to 4 pixels in height.
            showBeside =
                dialog->ShowBox()->isVisible() && !dialog->ShowBox()->isChecked() &&
                qAbs(dialog->ShowBox()->geometry().center().y() - dialog->Field()->geometry().center().y()) <= 4;
            dialog->ShowBox()->click();
            shown = dialog->Field()->echoMode();
            width = dialog->width();
            // Feeds the check on the width below: a title 120 pixels wide asks for a dialog of at
            // least 120 * 3 / 2 + 140 = 320.
            titleWidth = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle());
            QTest::keyClicks(dialog->Field(), u"typed"_s);
            // Return in the field accepts the dialog, so no button has to be found.
            QTest::keyClick(dialog->Field(), Qt::Key_Return);
        });
        const auto answer = toolkit::Desktop().AskPassword(nullptr, u"restore original"_s, u"password:"_s);
        QCOMPARE(answer.value_or(QString()), u"typed"_s);
        QCOMPARE(echo, QLineEdit::Password);
        QVERIFY(toldAsPassword);
        QVERIFY(showBeside);
        QCOMPARE(shown, QLineEdit::Normal);
        // Wide enough for the whole title beside the title bar's buttons.
        QVERIFY2(width >= titleWidth * 3 / 2 + 140, qPrintable(QString::number(width)));

        const auto answeringTheSecond = AnswerModal([](QWidget* window) {
            // This time the dialog is cancelled. The result must have no value, which is not the
            // same as a password left empty.
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        });
        QVERIFY(!toolkit::Desktop().AskPassword(nullptr, u"restore original"_s, u"password:"_s).has_value());
    }
};

QTEST_MAIN(SystemDesktopTest)
#include "system_desktop_test.moc"
