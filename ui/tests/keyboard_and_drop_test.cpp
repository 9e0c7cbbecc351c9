// SPDX-License-Identifier: MIT
// The window from the keyboard (the key of every action, Enter in the About box, the text
// fields' own keys, Ctrl+Tab) and a page dropped on it from a file manager.
#include <QAccessible>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "action_keys.h"
#include "toolkit/memo.h"
#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// The caller owns the data and must keep it alive until DragAndDrop returns, since the drag and
// drop events hold only a pointer to it.
std::unique_ptr<QMimeData> UrlsData(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // The text makes the drops over edits a real trial: an edit that handled the drop itself could
    // insert the path as typed text. Only the first URL is offered this way, and a web URL gives
    // an empty string because toLocalFile() answers only for file URLs.
    if (!urls.isEmpty()) data->setText(urls.first().toLocalFile());  // file managers offer the path as text too
    return data;
}

// A drag over `target` and, if it was taken, the drop; true when the drag was taken.
bool DragAndDrop(QWidget* target, const QMimeData* data) {
    // The point is in the target's own coordinates, because the events are sent straight to that
    // widget and no real pointer is moved.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The enter event has to go first: Qt passes a drop on to the widget that accepted the drag.
    // After a refused drag this event therefore reaches no widget, although it is sent here in
    // both cases.
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The answer comes from the enter event, which starts out ignored, so it is true only if some
    // handler accepted the drag.
    return enter.isAccepted();
}

}  // namespace

// Sends made-up key, drag and drop events to the main window and reads the result from its
// widgets, from the page on disk and from Fixture.Desktop. That object holds the answers a test
// prepares for dialogs and questions, and records the messages, dialogs and opened pages that
// followed. Work started by an action goes on after the event returns, so the tests call
// WaitForWorkers() or a QTRY macro before they check the outcome.
class KeyboardAndDropTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the window or the page left by another one.
    void init() {
        Fixture.Create(u"page.html"_s);
        // The pages here are written with short passwords: "go!" asks first, and is told to write
        // them anyway (the question itself is tested in password_test).
        Fixture.Desktop->AnswerYes = true;
        // Focus and window shortcuts work only in the active window. If it does not become active,
        // the check below fails and Qt Test skips the test function instead of letting its keys go
        // nowhere.
        QApplication::setActiveWindow(Zor);
        QVERIFY(QTest::qWaitForWindowActive(Zor));
    }
    void cleanup() { Fixture.Destroy(); }

    // Shortcuts work wherever the focus is in the window, also in an edit.
    void ctrlOChoosesAFile() {
        // The answer is put in the list before the key is pressed, because the file dialog takes
        // its answer from there instead of waiting for a user.
        Fixture.Desktop->DialogAnswers.append(Fixture.Path);
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        Zor->pswEdit->setFocus();
        QTest::keyClick(Zor->pswEdit, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(TWindowFixture::WaitForWorkers());
        // One recorded filter stands for one file dialog, so this also shows that the key did not
        // open it twice.
        QCOMPARE(Fixture.Desktop->Filters.size(), 1);
        QCOMPARE(Zor->PathFile->text(), Fixture.Path);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        // The key was sent to this field, so its being empty shows that the shortcut left no
        // letter behind.
        QVERIFY(Zor->pswEdit->text().isEmpty());
    }

    // The main Return key and the keypad's Enter are different key codes in Qt, and the keypad
    // adds its own modifier, so each needs a row. The third row sends the key to the memo, where
    // Return would otherwise break the line. Keys and modifiers travel as ints and are cast back
    // in the test.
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
        // The password is typed before the focus may move on to the comments, so that all rows
        // start the job with the same input.
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        auto* focused = TWindowFixture::Find<QWidget>(focus);
        if (focused == Zor->comments) {
            TWindowFixture::ClickCheck(Zor->CommentsCheck);
            TWindowFixture::ShowPageOf(focused);
            focused->setFocus();
        }
        // Taken after the check box is clicked and just before the key, so that a difference can
        // come only from the key itself.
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
    // Each state is one way to have a "go!" that cannot be clicked: disabled after a finished job,
    // or still enabled but on a tab that is not shown. The key must respect both, so testing
    // isEnabled() alone would not be enough for the second one.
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
            // These two checks prove the state the row is about: without an enabled button on a
            // hidden tab, the key press below would test nothing new.
            QVERIFY(Zor->go->isEnabled());
            QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        }
        const QByteArray before = ReadFile(Fixture.Path);
        // An unchanged status line shows that the key press was ignored without a report, not
        // refused with one.
        const QString status = Zor->InfoBar->currentMessage();
        QTest::keyClick(Zor, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(ReadFile(Fixture.Path), before);
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
    }

    // The same key is pressed twice: first while the button is hidden, when nothing may open, then
    // after a job has made it appear.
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
        // Queued before F1 is pressed because the box is modal: the key click below returns only
        // once the box is closed, so its state has to be read and the key sent from inside its
        // event loop.
        QTimer::singleShot(0, About, [&] {
            shown = About->isVisible();
            shownAt = About->pos();
            QTest::keyClick(About, static_cast<Qt::Key>(key));
            // A box left open by the key would keep the F1 key click below from returning, and the
            // test would hang.
            if (About->isVisible()) About->reject();
        });
        QTest::keyClick(Zor, Qt::Key_F1);
        QVERIFY(shown);
        // The box opens at a fixed offset from the window's corner: with the window at (200, 100)
        // it is at (314, 110).
        QCOMPARE(shownAt, Zor->pos() + QPoint(114, 10));
        QVERIFY(About->isHidden());
        QVERIFY(Zor->isVisible());
        // Return and Enter end the box with the same result as Esc, so closing it by any of these
        // keys does not count as accepting it.
        QCOMPARE(About->result(), static_cast<int>(QDialog::Rejected));
    }

    // The one table of keys is what the buttons and menu items take, what their tool tips tell
    // and what a screen reader announces: the button's key binding and its description.
    void everyActionTellsItsKey_data() {
        QTest::addColumn<int>("row");
        // A row carries only the index into the table, so an action added to ActionKeys() is
        // tested without a change here.
        for (int row = 0; row < ActionKeys().size(); ++row)
            QTest::newRow(qPrintable(ActionKeys().at(row).Action)) << row;
    }
    void everyActionTellsItsKey() {
        QFETCH(int, row);
        const TActionKey& action = ActionKeys().at(row);
        // Tool tips and menus show the key in the platform's own notation, while the button's
        // accessible key binding below is compared with the portable one. The two can differ, as
        // on macOS, so they must not be swapped.
        const QString key = action.Key.toString(QKeySequence::NativeText);
        QVERIFY(!action.Key.isEmpty());
        // An action may lack a button or have no menu items; each part of the test runs only for
        // what the table names.
        if (!action.Button.isEmpty()) {
            auto* button = TWindowFixture::Find<QAbstractButton>(action.Button);
            QCOMPARE(button->shortcut(), action.Key);
            QCOMPARE(button->toolTip(), ActionToolTip(action));
            // Checked apart from ActionToolTip(), so that an error in that function cannot hide:
            // for Ctrl+O the tip has to end with a space and "(Ctrl+O)".
            QVERIFY2(button->toolTip().endsWith(u" ("_s + key + u")"_s), qPrintable(button->toolTip()));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);  // a graphic button still
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(button);
            QVERIFY(told->text(QAccessible::Description).contains(key));
            QAccessibleActionInterface* press = told->actionInterface();
            QVERIFY(press != nullptr);
            QCOMPARE(press->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                     QStringList{action.Key.toString()});
        }
        for (const QString& name : action.MenuItems) {
            auto* item = TWindowFixture::Find<QAction>(name);
            QCOMPARE(item->shortcut(), action.Key);
            // An item that is not in PM1 is looked up in file1. A menu item placed in a third menu
            // would need a further case here.
            QCOMPARE(item->toolTip(), ActionToolTip(action));
            // The menu shows the key beside the item, and tells it to a screen reader.
            QMenu* menu = Zor->PM1->actions().contains(item) ? Zor->PM1 : Zor->file1;
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
            QStringList keys;
            // The accessible children are matched by their visible text, as a screen reader would
            // meet them. The keys of all entries with that text are collected, and one of them has
            // to be the action's key.
            for (int i = 0; i < list->childCount(); ++i) {
                if (list->child(i)->text(QAccessible::Name) == item->text())
                    keys << list->child(i)->text(QAccessible::Accelerator);
            }
            QVERIFY2(keys.contains(key), qPrintable(keys.join(u", "_s)));
        }
    }

    // Each key runs its action wherever the focus is: in a text field of another page, where the
    // window stands in for the button, and on the button's own page, where the button takes it.
    void everyKeyRunsItsAction_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ownPage");
        // Two rows for each action, because the key takes a different route in each: through the
        // window when the button's page is hidden, and through the button itself when its page is
        // shown.
        for (int row = 0; row < ActionKeys().size(); ++row) {
            const QString action = ActionKeys().at(row).Action;
            QTest::addRow("%s, in a field of another page", qPrintable(action)) << row << false;
            QTest::addRow("%s, on its own page", qPrintable(action)) << row << true;
        }
    }
    // Runs in four steps: bring the window into the state the action needs, put the focus where
    // the row wants it, press the key, then look for the one trace this action leaves. A new
    // action in the table needs its own line among the checks, or its row passes without proving
    // that it ran.
    void everyKeyRunsItsAction() {
        QFETCH(int, row);
        QFETCH(bool, ownPage);
        const TActionKey& action = ActionKeys().at(row);
        const QString& name = action.Action;
        if (name == u"check"_s) TWindowFixture::ClickCheck(Zor->CommentsCheck);
        if (name == u"go!"_s || name == u"test"_s) {
            Fixture.Choose(Fixture.Path);
            TWindowFixture::TypePassword(StrongPassphrase);
        }
        // The button "test" appears only after a finished job, so this action needs a whole run of
        // "go!" first, on top of the page and password given above.
        if (name == u"test"_s) {
            TWindowFixture::ClickButton(Zor->go);
            QVERIFY(TWindowFixture::WaitForWorkers());
        }
        if (name == u"restore original"_s) {
            MakeProtectedPage(Fixture.Path);
            Fixture.Choose(Fixture.Path);
        }
        bool aboutShown = false;
        if (name == u"about"_s) {
            // The about box blocks the key click until it is closed, so the call that notes and
            // closes it is queued beforehand.
            QTimer::singleShot(0, About, [&] {
                aboutShown = About->isVisible();
                About->reject();
            });
        }
        // Actions without a button keep the first page as their own. For the others, the loop
        // finds the panel that contains the button.
        QWidget* page = Zor->Zorpanel1;
        if (!action.Button.isEmpty()) {
            for (QWidget* each : {Zor->Zorpanel1, Zor->Zorpanel2, Zor->Zorpanel3, Zor->Zorpanel4, Zor->Zorpanel5}) {
                if (each->isAncestorOf(TWindowFixture::Find<QWidget>(action.Button))) page = each;
            }
        }
        // On the action's own page the tab bar takes the focus, so no text field is involved in
        // handling the key.
        QWidget* focus = Zor->Zorpc1->tabBar();
        if (ownPage) {
            Zor->Zorpc1->setCurrentWidget(page);
        } else {
            // The path field, or the password field where the button is on the file page.
            focus = page == Zor->Zorpanel1 ? static_cast<QWidget*>(Zor->pswEdit) : Zor->PathFile;
            TWindowFixture::ShowPageOf(focus);
        }
        focus->setFocus();
        // A widget on a hidden page cannot hold the focus, so this catches a wrong page before the
        // key is sent.
        QCOMPARE(QApplication::focusWidget(), focus);
        const QString password = Zor->pswEdit->text();
        // Only the first combination of the sequence is sent, so a key made of two strokes would
        // not be completed here.
        QTest::keyClick(focus, action.Key[0].key(), action.Key[0].keyboardModifiers());

        // The checks wait with QTRY macros because a button reached by its shortcut shows itself
        // pressed first and clicks a moment later.
        if (name == u"open"_s) QTRY_COMPARE(Fixture.Desktop->Filters.size(), 1);
        if (name == u"random"_s) QTRY_VERIFY(Zor->pswEdit->text() != password);
        if (name == u"check"_s) {
            QTRY_COMPARE(Fixture.Desktop->Messages.size(), 1);
            QCOMPARE(Fixture.Desktop->Messages.at(0).Text, Zor->comments->Text());
        }
        if (name == u"go!"_s) QTRY_COMPARE(Zor->zorstatednew->text(), u"stated"_s);
        if (name == u"test"_s) QTRY_COMPARE(Fixture.Desktop->Opened, QStringList{Fixture.Path});
        if (name == u"restore original"_s) QTRY_COMPARE(Fixture.Desktop->PasswordQuestions, 1);
        // No page has been chosen for this action, so its refusal in the status line is the proof
        // that it ran.
        if (name == u"Copy share link"_s)
            QTRY_COMPARE(Zor->InfoBar->currentMessage(), u"No share link copied: choose a strong page first"_s);
        if (name == u"about"_s) QTRY_VERIFY(aboutShown);
        QVERIFY(TWindowFixture::WaitForWorkers());
        // An animated button click is released after about 100 ms, so a second click started by
        // the same key would have landed by the end of this wait.
        QTest::qWait(150);  // nothing runs twice
        QVERIFY(Fixture.Desktop->Filters.size() <= 1 && Fixture.Desktop->Messages.size() <= 1 &&
                Fixture.Desktop->Opened.size() <= 1 && Fixture.Desktop->PasswordQuestions <= 1);
    }

    // None of the keys is one a text field takes for itself, and the fields keep theirs.
    void textFieldsKeepTheirEditingKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("the address after the time") << u"http"_s;
        QTest::newRow("the comments") << u"comments"_s;
    }
    // First compares the table with the editing keys known to Qt, then uses those keys in a real
    // field. The bindings depend on the platform, so the first part checks those of the system the
    // test runs on.
    void textFieldsKeepTheirEditingKeys() {
        QFETCH(QString, field);
        QList<QKeySequence> editing;
        for (const auto key :
             {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
              QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
              QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
              QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
              QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine, QKeySequence::MoveToStartOfDocument,
              QKeySequence::MoveToEndOfDocument})
            editing << QKeySequence::keyBindings(key);
        // The line deletions of the KDE and GNOME line edits, whatever the platform of the test.
        editing << QKeySequence(Qt::CTRL | Qt::Key_K) << QKeySequence(Qt::CTRL | Qt::Key_U);
        for (const TActionKey& action : ActionKeys()) {
            QVERIFY2(!editing.contains(action.Key), qPrintable(action.Action));
            // An empty KeypadKey means that the action has no second key for the keypad.
            QVERIFY2(action.KeypadKey.isEmpty() || !editing.contains(action.KeypadKey), qPrintable(action.Action));
        }

        // Each field is used only after its check box has been clicked, so the click comes before
        // the field is shown and focused.
        if (field == u"comments"_s) TWindowFixture::ClickCheck(Zor->CommentsCheck);
        if (field == u"http"_s) TWindowFixture::ClickCheck(Zor->timerCheck);
        auto* edit = TWindowFixture::Find<QWidget>(field);
        TWindowFixture::ShowPageOf(edit);
        edit->setFocus();
        // The cast to TMemo relies on the rows above: a field that is not a line edit has to be
        // the comments memo.
        const auto text = [edit] {
            if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text();
            return static_cast<toolkit::TMemo*>(edit)->Text();
        };
        // Selecting everything first makes the typed text replace whatever the field held, so the
        // comparisons below can be exact.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, u"abc"_s);
        QCOMPARE(text(), u"abc"_s);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        // End drops the selection and puts the cursor after the text. Without it the paste would
        // replace the selected "abc" by itself and give "abc", not "abcabc".
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), u"abcabc"_s);
        // One undo has to take back the whole paste and nothing of the typing before it: "abcabc"
        // becomes "abc".
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), u"abc"_s);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"abc"_s);
        // None of the editing keys may have reached an action of the window, which would have left
        // a message or a file dialog.
        QVERIFY(Fixture.Desktop->Messages.isEmpty() && Fixture.Desktop->Filters.isEmpty());
    }

    // The manual's KEYS section lists each key of the table with its action.
    void theManualListsEveryKey() {
        QFile manual(QStringLiteral(ZOR_MANUAL));
        QVERIFY(manual.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(manual.readAll());
        // The line breaks around the heading make it match a whole line, not the same word within
        // a sentence or a longer heading.
        const qsizetype start = text.indexOf(u"\n# KEYS\n"_s);
        QVERIFY(start >= 0);
        // The section ends at the next top-level heading. The search for it starts one character
        // further on, as it would otherwise find the section's own heading and give an empty text.
        const QString keys = text.mid(start, text.indexOf(u"\n# "_s, start + 1) - start);
        for (const TActionKey& action : ActionKeys()) {
            // An entry is the key between asterisks, then a line break, a tab, the action's name
            // and a colon. The key is in portable notation, so the manual's text matches on every
            // platform.
            const QString entry =
                u"*"_s + action.Key.toString(QKeySequence::PortableText) + u"*\n\t"_s + action.Action + u": "_s;
            QVERIFY2(keys.contains(entry), qPrintable(entry));
        }
    }

    // Ctrl+Tab goes to the next page shown, never to a hidden one.
    void ctrlTabGoesToTheNextPageShown() {
        // A protected page leaves a gap between the shown tabs: the first Ctrl+Tab has to pass
        // over the hidden pages from Zorpanel1 to Zorpanel5, and the second has to wrap round to
        // the start.
        MakeProtectedPage(Fixture.Path);
        Fixture.Choose(Fixture.Path);
        Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel1);
        Zor->PathFile->setFocus();
        QTest::keyClick(Zor->PathFile, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Zor->Zorpc1->currentWidget(), Zor->Zorpanel5);
        // The path field is now on a hidden page, so the second key goes to the widget that has
        // the focus after the change of page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Zor->Zorpc1->currentWidget(), Zor->Zorpanel1);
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
        // A scroll area such as the memo receives drags on its viewport, so the events have to go
        // there to land as a real drop would.
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget)) widget = scroll->viewport();
        // Text is put in beforehand so that the empty field later proves the page was really
        // chosen, which clears the password.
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
        // "page.html:" is exactly ten characters long, so the comparison covers the file's name
        // and leaves out the rest of the message.
        QCOMPARE(Zor->InfoBar->currentMessage().left(10), u"page.html:"_s);
    }

    // The state of the page is read after a drop too: a page that is already protected gets the
    // tab Zorpanel5.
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
    // All the files are made for every row, and the row only picks what is dragged. Each case
    // comes close to a valid drop in some way, so that a check of the name, the number or the text
    // alone would not do.
    void anythingElseDroppedIsIgnored() {
        QFETCH(QString, what);
        const QString text = Fixture.Dir->filePath(u"notes.txt"_s);
        WriteFile(text, "notes");
        const QString other = Fixture.Dir->filePath(u"other.htm"_s);
        WriteFile(other, OrdinaryPage);
        // The folder exists and ends in ".html", so only a look at the disk tells it from a page.
        QDir(Fixture.Dir->path()).mkdir(u"folder.html"_s);
        std::unique_ptr<QMimeData> data;
        if (what == u"text"_s) data = UrlsData({QUrl::fromLocalFile(text)});
        if (what == u"two"_s) data = UrlsData({QUrl::fromLocalFile(Fixture.Path), QUrl::fromLocalFile(other)});
        if (what == u"folder"_s) data = UrlsData({QUrl::fromLocalFile(Fixture.Dir->filePath(u"folder.html"_s))});
        if (what == u"web"_s) data = UrlsData({QUrl(u"https://example.org/page.html"_s)});
        if (what == u"plain"_s) {
            data = std::make_unique<QMimeData>();
            // The text is the path of a real page but comes without a URL, so it has to be treated
            // as text and not as a file.
            data->setText(Fixture.Path);
        }
        // The refusal has to come while dragging, before anything is dropped; the checks below
        // then find the window as it was at the start.
        QVERIFY(!DragAndDrop(Zor->centralWidget(), data.get()));
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Zor->PathFile->text().isEmpty());
        QVERIFY(Zor->fileinfoold->isHidden());
        QVERIFY(Zor->InfoBar->currentMessage().isEmpty());
    }

private:
    // One object serves all tests; init() and cleanup() create and destroy its contents around
    // each of them.
    TPageFixture Fixture;
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(KeyboardAndDropTest)
#include "keyboard_and_drop_test.moc"
