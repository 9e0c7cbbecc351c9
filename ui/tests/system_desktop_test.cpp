// SPDX-License-Identifier: MIT
// The system desktop's own boxes and dialogs: each is found while it is up and answered by the
// test, so none of them waits for a person.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "toolkit/desktop.h"

using namespace Qt::StringLiterals;

namespace {

// Answers the next modal window with `answer` once it is up; rejects it if `answer` leaves it open.
void AnswerModal(const std::function<void(QWidget*)>& answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000)) return;
        answer(modal);
        if (modal->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    });
}

}  // namespace

class SystemDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void init() { toolkit::SetDesktop(nullptr); }

    void messageBoxHasCaptionTextIconAndOneOkButton_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("qtIcon");
        QTest::newRow("error") << static_cast<int>(toolkit::TMessageIcon::Error) << static_cast<int>(QMessageBox::Critical);
        QTest::newRow("warning") << static_cast<int>(toolkit::TMessageIcon::Warning)
                                 << static_cast<int>(QMessageBox::Warning);
    }
    void messageBoxHasCaptionTextIconAndOneOkButton() {
        QFETCH(int, icon);
        QFETCH(int, qtIcon);
        QString caption, text;
        int shownIcon = -1;
        qsizetype buttons = 0;
        bool modal = false;
        AnswerModal([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr) return;
            caption = box->windowTitle();
            text = box->text();
            shownIcon = static_cast<int>(box->icon());
            buttons = box->buttons().size();
            modal = box->isModal();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        toolkit::Desktop().ShowMessage(nullptr, u"Error!"_s, u"enter password!"_s, static_cast<toolkit::TMessageIcon>(icon));
        QCOMPARE(caption, u"Error!"_s);
        QCOMPARE(text, u"enter password!"_s);
        QCOMPARE(shownIcon, qtIcon);
        QCOMPARE(buttons, 1);
        QVERIFY(modal);
    }

    void openDialogShowsTheFilterAndReportsACancel() {
        QStringList filters;
        AnswerModal([&](QWidget* window) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                filters = dialog->nameFilters();
                dialog->reject();
            }
        });
        const auto chosen = toolkit::Desktop().ChooseOpenFile(nullptr, u"HTML (*.html, *.htm) (*.html *.htm)"_s);
        QVERIFY(!chosen.has_value());
        QCOMPARE(filters, QStringList{u"HTML (*.html, *.htm) (*.html *.htm)"_s});
    }

    // A typed name need not exist: the dialog takes it, and the size probe answers for it.
    void openDialogTakesANameThatDoesNotExist() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(u"missing.html"_s);
        AnswerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (dialog == nullptr) return;
            // A dialog that insists on an existing file says so in a box of its own: close it.
            QTimer::singleShot(100, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
            });
            dialog->selectFile(missing);
            static_cast<QDialog*>(dialog)->accept();  // as the "Open" button does
        });
        const auto chosen = toolkit::Desktop().ChooseOpenFile(nullptr, u"HTML (*.html, *.htm) (*.html *.htm)"_s);
        QCOMPARE(chosen.value_or(QString()), missing);
    }

    void passwordQuestionHidesWhatIsTyped() {
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        AnswerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QInputDialog*>(window);
            if (dialog == nullptr) return;
            echo = dialog->textEchoMode();
            dialog->setTextValue(u"typed"_s);
            dialog->accept();
        });
        const auto answer = toolkit::Desktop().AskPassword(nullptr, u"restore original"_s, u"password:"_s);
        QCOMPARE(answer.value_or(QString()), u"typed"_s);
        QCOMPARE(echo, QLineEdit::Password);

        AnswerModal([](QWidget* window) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        });
        QVERIFY(!toolkit::Desktop().AskPassword(nullptr, u"restore original"_s, u"password:"_s).has_value());
    }
};

QTEST_MAIN(SystemDesktopTest)
#include "system_desktop_test.moc"
