// SPDX-License-Identifier: MIT
// The window from the keyboard (Ctrl+O, Ctrl+Enter, Ctrl+T, F1, Enter in the About box) and a
// page dropped on it from a file manager.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QMimeData> UrlsData(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    if (!urls.isEmpty()) data->setText(urls.first().toLocalFile());  // file managers offer the path as text too
    return data;
}

// A drag over `target` and, if it was taken, the drop; true when the drag was taken.
bool DragAndDrop(QWidget* target, const QMimeData* data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted();
}

}  // namespace

class KeyboardAndDropTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Fixture.Create(u"page.html"_s);
        // The pages here are written with short passwords: "go!" asks first, and is told to write
        // them anyway (the question itself is tested in password_test).
        Fixture.Desktop->AnswerYes = true;
        QApplication::setActiveWindow(Zor);
        QVERIFY(QTest::qWaitForWindowActive(Zor));
    }
    void cleanup() { Fixture.Destroy(); }

    // Shortcuts work wherever the focus is in the window, also in an edit.
    void ctrlOChoosesAFile() {
        Fixture.Desktop->DialogAnswers.append(Fixture.Path);
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        Zor->pswEdit->setFocus();
        QTest::keyClick(Zor->pswEdit, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Fixture.Desktop->Filters.size(), 1);
        QCOMPARE(Zor->PathFile->text(), Fixture.Path);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        QVERIFY(Zor->pswEdit->text().isEmpty());
    }

    void ctrlEnterProtects_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Ctrl+Return") << static_cast<int>(Qt::Key_Return) << static_cast<int>(Qt::ControlModifier)
                                     << u"pswEdit"_s;
        QTest::newRow("Ctrl+Enter on the keypad")
            << static_cast<int>(Qt::Key_Enter) << static_cast<int>(Qt::ControlModifier | Qt::KeypadModifier)
            << u"pswEdit"_s;
        QTest::newRow("Ctrl+Return in the comments")
            << static_cast<int>(Qt::Key_Return) << static_cast<int>(Qt::ControlModifier) << u"comments"_s;
    }
    void ctrlEnterProtects() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        Fixture.Choose(Fixture.Path);
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        Zor->pswEdit->setFocus();
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        auto* focused = TWindowFixture::Find<QWidget>(focus);
        if (focused == Zor->comments) {
            TWindowFixture::ClickCheck(Zor->CommentsCheck);
            TWindowFixture::ShowPageOf(focused);
            focused->setFocus();
        }
        const QString memo = Zor->comments->Text();
        QTest::keyClick(focused, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Zor->comments->Text(), memo);  // no line break added
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
        QVERIFY(ReadFile(Fixture.Path) != OrdinaryPage);
        QVERIFY(!Zor->go->isEnabled());
    }

    // Only when a click on "go!" could do the same: never a second job on the page just made,
    // nor on a protected page whose "go!" stayed enabled on the hidden tab "install".
    void ctrlEnterDoesNothingWhereGoCannotBeClicked_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("after a job") << u"after a job"_s;
        QTest::newRow("two protected pages in a row") << u"protected twice"_s;
    }
    void ctrlEnterDoesNothingWhereGoCannotBeClicked() {
        QFETCH(QString, state);
        if (state == u"after a job"_s) {
            Fixture.Choose(Fixture.Path);
            QTest::keyClicks(Zor->pswEdit, u"secret"_s);
            TWindowFixture::ClickButton(Zor->go);
            QVERIFY(TWindowFixture::WaitForWorkers());
            QVERIFY(!Zor->go->isEnabled());
        } else {
            MakeProtectedPage(Fixture.Path);
            const QString other = Fixture.Dir->filePath(u"other.html"_s);
            MakeProtectedPage(other, true);
            Fixture.Choose(Fixture.Path);
            Fixture.Choose(other);
            QVERIFY(Zor->go->isEnabled());
            QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        }
        const QByteArray before = ReadFile(Fixture.Path);
        const QString status = Zor->InfoBar->currentMessage();
        QTest::keyClick(Zor, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(ReadFile(Fixture.Path), before);
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
    }

    void ctrlTOpensThePageOnlyOnceTestIsShown() {
        Fixture.Choose(Fixture.Path);
        QTest::keyClick(Zor, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(Fixture.Desktop->Opened.isEmpty());
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(!Zor->testhtml->isHidden());
        // On show, the button takes its key itself and is seen pressed before it clicks.
        QTest::keyClick(Zor, Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE(Fixture.Desktop->Opened, QStringList{Fixture.Path});
    }

    void f1ShowsTheAboutBoxAndEnterClosesIt_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << static_cast<int>(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << static_cast<int>(Qt::Key_Enter);
        QTest::newRow("Esc as before") << static_cast<int>(Qt::Key_Escape);
    }
    void f1ShowsTheAboutBoxAndEnterClosesIt() {
        QFETCH(int, key);
        bool shown = false;
        QPoint shownAt;
        QTimer::singleShot(0, About, [&] {
            shown = About->isVisible();
            shownAt = About->pos();
            QTest::keyClick(About, static_cast<Qt::Key>(key));
            if (About->isVisible()) About->reject();
        });
        QTest::keyClick(Zor, Qt::Key_F1);
        QVERIFY(shown);
        QCOMPARE(shownAt, Zor->pos() + QPoint(114, 10));
        QVERIFY(About->isHidden());
        QVERIFY(Zor->isVisible());
        QCOMPARE(About->result(), static_cast<int>(QDialog::Rejected));
    }

    // A dropped page is chosen as "open" would choose it, wherever on the window it lands; an
    // edit under it does not take its name as text.
    void droppingOnePageChoosesIt_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the window's surface") << u"client"_s;
        QTest::newRow("the path field") << u"PathFile"_s;
        QTest::newRow("the password edit") << u"pswEdit"_s;
        QTest::newRow("the comments memo") << u"comments"_s;
    }
    void droppingOnePageChoosesIt() {
        QFETCH(QString, target);
        auto* widget = TWindowFixture::Find<QWidget>(target);
        TWindowFixture::ShowPageOf(widget);
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget)) widget = scroll->viewport();
        Zor->pswEdit->setText(u"typed before"_s);
        const QString memo = Zor->comments->Text();
        const auto data = UrlsData({QUrl::fromLocalFile(Fixture.Path)});
        QVERIFY(DragAndDrop(widget, data.get()));
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Zor->PathFile->text(), Fixture.Path);
        QVERIFY(Zor->pswEdit->text().isEmpty());
        QCOMPARE(Zor->comments->Text(), memo);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        QCOMPARE(Zor->filesizeold->text(), QString::number(OrdinaryPage.size()));
        QVERIFY(!Zor->fileinfoold->isHidden());
        QVERIFY(!Zor->GB1->isHidden());
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(Fixture.Desktop->Filters.isEmpty());  // no dialog
        QCOMPARE(Zor->InfoBar->currentMessage().left(10), u"page.html:"_s);
    }

    void droppingAProtectedPageOffersTheRestore() {
        MakeProtectedPage(Fixture.Path);
        const auto data = UrlsData({QUrl::fromLocalFile(Fixture.Path)});
        QVERIFY(DragAndDrop(Zor->centralWidget(), data.get()));
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel5));
    }

    void anythingElseDroppedIsIgnored_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a text file") << u"text"_s;
        QTest::newRow("two pages") << u"two"_s;
        QTest::newRow("a folder named like a page") << u"folder"_s;
        QTest::newRow("a page on the web") << u"web"_s;
        QTest::newRow("plain text") << u"plain"_s;
    }
    void anythingElseDroppedIsIgnored() {
        QFETCH(QString, what);
        const QString text = Fixture.Dir->filePath(u"notes.txt"_s);
        WriteFile(text, "notes");
        const QString other = Fixture.Dir->filePath(u"other.htm"_s);
        WriteFile(other, OrdinaryPage);
        QDir(Fixture.Dir->path()).mkdir(u"folder.html"_s);
        std::unique_ptr<QMimeData> data;
        if (what == u"text"_s) data = UrlsData({QUrl::fromLocalFile(text)});
        if (what == u"two"_s) data = UrlsData({QUrl::fromLocalFile(Fixture.Path), QUrl::fromLocalFile(other)});
        if (what == u"folder"_s) data = UrlsData({QUrl::fromLocalFile(Fixture.Dir->filePath(u"folder.html"_s))});
        if (what == u"web"_s) data = UrlsData({QUrl(u"https://example.org/page.html"_s)});
        if (what == u"plain"_s) {
            data = std::make_unique<QMimeData>();
            data->setText(Fixture.Path);
        }
        QVERIFY(!DragAndDrop(Zor->centralWidget(), data.get()));
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Zor->PathFile->text().isEmpty());
        QVERIFY(Zor->fileinfoold->isHidden());
        QVERIFY(Zor->InfoBar->currentMessage().isEmpty());
    }

private:
    TPageFixture Fixture;
};

QTEST_MAIN(KeyboardAndDropTest)
#include "keyboard_and_drop_test.moc"
