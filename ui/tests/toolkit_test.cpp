// SPDX-License-Identifier: MIT
// The toolkit layer: each piece behaves as the window relies on.
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <memory>

#include "fake_desktop.h"
#include "toolkit/button_key.h"
#include "toolkit/contrast.h"
#include "toolkit/desktop.h"
#include "toolkit/labeled_edit.h"
#include "toolkit/mask_edit.h"
#include "toolkit/memo.h"
#include "toolkit/message_box.h"
#include "toolkit/open_dialog.h"
#include "toolkit/page_control.h"
#include "toolkit/password_field.h"
#include "toolkit/progress_bar.h"
#include "toolkit/radio_button.h"
#include "toolkit/speed_button.h"
#include "toolkit/spin_edit.h"
#include "toolkit/thread.h"

using namespace Qt::StringLiterals;
using namespace toolkit;

namespace {

// What a recording worker saw. The test holds it too, so it can still be read after the
// worker has deleted itself.
struct TWorkerRecord {
    // The record's fields are atomic because the worker's body and the step on the window's thread
    // write them while the test reads them. This one counts the steps, including one that throws.
    std::atomic<int> StepsRun{0};
    std::atomic<bool> StepOnGuiThread{false};
    // Set just before Synchronize is called and cleared once it has returned; the step and the
    // test both read it to learn whether the body is still held there.
    std::atomic<bool> BodyInsideSynchronize{false};
    std::atomic<bool> BodyWaitedForStep{false};
    // -1 means that Synchronize has not returned yet, which differs from 0, a return without any
    // step having run.
    std::atomic<int> StepsRunWhenSynchronizeReturned{-1};
    // Set by the test before the worker starts, so that the first step already throws.
    std::atomic<bool> Raise{false};
};

// A worker whose step records the thread it ran on and whether the body was still waiting in
// Synchronize; the body notes how many steps had run when Synchronize returned.
class TRecordingThread : public TThread {
public:
    // The record the next worker created writes into.
    static inline std::shared_ptr<TWorkerRecord> NextRecord;

    // TThread::Start is called without arguments, so the record comes in through NextRecord, which
    // has to be set before Start. The worker keeps its own shared pointer, and so a later change
    // of NextRecord does not reach it.
    TRecordingThread() : Record(NextRecord) {}

protected:
    // One pass is enough: the step calls Terminate(), and the loop ends at the next look at
    // Terminated(). With Raise set, the exception comes before that call, so ending the worker is
    // then up to TThread.
    void Execute() override {
        while (!Terminated()) {
            Record->BodyInsideSynchronize = true;
            // Capturing this is sound only because the body waits here until the step is done.
            Synchronize([this] {
                Record->StepOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                // A worker that went on without waiting would have left Synchronize by now.
                QTest::qSleep(20);
                // Had the body gone on during the 20 ms of sleep, it would have cleared the flag
                // by now and false would be recorded.
                Record->BodyWaitedForStep = Record->BodyInsideSynchronize.load();
                // Counted before the exception, so a failing step also shows up as 1.
                ++Record->StepsRun;
                if (Record->Raise) throw std::runtime_error("disk on fire");
                Terminate();
            });
            Record->BodyInsideSynchronize = false;
            // Reads 1 if Synchronize came back after the step and 0 if it came back before.
            Record->StepsRunWhenSynchronizeReturned = Record->StepsRun.load();
        }
    }

private:
    std::shared_ptr<TWorkerRecord> Record;
};

}  // namespace

// Each test gets a fake desktop that records messages and filters and hands out prepared answers,
// so no real box comes up. Widgets are driven by simulated keys and clicks, or by their own
// methods where the arithmetic or the translation is the point. The worker tests at the end run a
// real second thread.
class ToolkitTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Desktop = std::make_unique<TFakeDesktop>();
        SetDesktop(Desktop.get());
        // ShowErrorReport takes no caption, and its message is expected under this name.
        QCoreApplication::setApplicationName(u"Zor-html"_s);
    }
    void cleanup() {
        // The toolkit must let go of the fake before it is destroyed, since it holds only a plain
        // pointer to it.
        SetDesktop(nullptr);
        Desktop.reset();
    }

    // The guidelines' figures: 21 for black on white, 1 for a colour on itself, the grey that
    // falls just short of 4.5 on white; a colour made readable reaches the ratio and no further
    // than it needs, and one readable already stays as it is.
    void contrastIsMeasuredAndReached_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << QColor(0x2a, 0x82, 0xda) << QColor(0x2a, 0x82, 0xda) << 1.0;
        QTest::newRow("grey 777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
        QTest::newRow("blue on dark grey") << QColor(Qt::blue) << QColor(0x20, 0x20, 0x20) << 1.90;
    }
    void contrastIsMeasuredAndReached() {
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        QFETCH(double, ratio);
        // Both sides are rounded to two decimals, the accuracy of the table: 4.48 is compared as
        // 448.
        QCOMPARE(qRound(toolkit::ContrastRatio(text, ground) * 100), qRound(ratio * 100));
        // The ratio belongs to the pair; which colour is the text and which the ground makes no
        // difference.
        QCOMPARE(toolkit::ContrastRatio(ground, text), toolkit::ContrastRatio(text, ground));
        const QColor readable = toolkit::ReadableOn(text, ground);
        QVERIFY(toolkit::ContrastRatio(readable, ground) >= 4.5);
        // Blue on white at 8.59 is readable already and must come back unchanged, whereas the grey
        // at 4.48 is just below the limit and has to be altered.
        if (ratio >= 4.5) {
            QCOMPARE(readable, text);
        } else if (text != ground) {
            // A colour that had to be changed must land between 4.5 and 4.7, so that it stays
            // close to the one asked for. The row with two equal colours is held to the lower
            // limit only.
            QVERIFY2(toolkit::ContrastRatio(readable, ground) < 4.7, qPrintable(readable.name()));
        }
    }

    void progressBarStepItWrapsPastTheEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expected");
        // The bar's range is left as it is made, 0 to 100. A step past an end carries the excess
        // over by 100: 99 + 3 = 102 becomes 2, and 1 - 3 = -2 becomes 98. Landing on 100 exactly
        // does not wrap, so 97 + 3 stays at 100.
        QTest::newRow("within the range") << 0 << 3 << 26 << 78;
        QTest::newRow("one past the maximum starts over") << 100 << 1 << 1 << 1;
        // The first step goes from 100 to 1 and the other 99 lead back to 100; 0 is not met on the
        // way.
        QTest::newRow("a hundred steps from full end full") << 100 << 1 << 100 << 100;
        QTest::newRow("landing on the maximum stays") << 97 << 3 << 1 << 100;
        QTest::newRow("step 3 past the maximum") << 99 << 3 << 1 << 2;
        QTest::newRow("a negative step below the minimum") << 1 << -3 << 1 << 98;
    }
    void progressBarStepItWrapsPastTheEnds() {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(int, steps);
        QFETCH(int, expected);
        TProgressBar bar;
        bar.SetPosition(start);
        bar.SetStep(step);
        for (int i = 0; i < steps; ++i) bar.StepIt();
        QCOMPARE(bar.Position(), expected);
    }

    // Starting full, a hundred steps of one must show 1, 2, 3 and so on to 100. The loop at the
    // end compares each value with the one before, so a skipped, repeated or extra value fails, 0
    // included.
    void progressBarRunsOnceThroughItsRangeFromFull() {
        TProgressBar bar;
        bar.SetPosition(100);
        bar.SetStep(1);
        QList<int> seen;
        for (int i = 0; i < 100; ++i) {
            bar.StepIt();
            seen << bar.Position();
        }
        QCOMPARE(seen.first(), 1);
        QCOMPARE(seen.last(), 100);
        for (int i = 1; i < seen.size(); ++i) QCOMPARE(seen.at(i), seen.at(i - 1) + 1);
    }

    void pageControlHidesTabsOneByOneAndKeepsThePages() {
        TPageControl control;
        // The pages are made without a parent; AddPage puts them into the control, and a page must
        // stay there even while its tab is hidden.
        QWidget* pages[3] = {new QWidget, new QWidget, new QWidget};
        const QStringList captions = {u"first"_s, u"second"_s, u"third"_s};
        for (int i = 0; i < 3; ++i) control.AddPage(pages[i], captions.at(i));
        control.SetTabShown(pages[1], false);
        QVERIFY(control.TabShown(pages[0]));
        QVERIFY(!control.TabShown(pages[1]));
        QVERIFY(control.TabShown(pages[2]));
        // Out of the tab row, not only out of sight; the page stays in the control.
        QCOMPARE(control.count(), 2);
        QCOMPARE(control.indexOf(pages[1]), -1);
        QVERIFY(control.isAncestorOf(pages[1]));
        // With the first two hidden, only "third" is left in the row. Showing the second gives
        // second, third, and the first must then come in before them. A control that simply
        // appended the tab, or used the page's number as the index without counting the hidden
        // ones, would not be sure to end in the right order.
        control.SetTabShown(pages[0], false);
        control.SetTabShown(pages[1], true);
        control.SetTabShown(pages[1], true);  // twice changes nothing
        control.SetTabShown(pages[0], true);
        // Each tab comes back at its own place among the pages, with its caption.
        QCOMPARE(control.count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(control.indexOf(pages[i]), i);
            QCOMPARE(control.tabText(i), captions.at(i));
        }
    }

    // The field masks what is typed, and a screen reader calls it a password text (Qt's
    // password state, which AT-SPI reports as the role "password text"); "show" shows it.
    void passwordFieldMasksWhatIsTypedUntilShowIsTicked() {
        QWidget parent;
        auto* field = new QLineEdit(&parent);
        // Nothing else here touches the echo mode of the plain QLineEdit, so the masking checked
        // below is the work of this box.
        auto* show = new TShowPasswordBox(field, &parent);
        parent.show();
        QTest::keyClicks(field, u"typed"_s);
        QCOMPARE(field->text(), u"typed"_s);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // The mask character depends on the style, so it is asked for and not written out; "typed"
        // has to appear as five of them.
        QCOMPARE(field->displayText(),
                 QString(5, QChar(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter))));
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(told->role(), QAccessible::EditableText);
        QVERIFY(told->state().passwordEdit);
        QCOMPARE(show->text(), u"show"_s);
        QCOMPARE(show->accessibleName(), u"show password"_s);
        QVERIFY(!show->isChecked());
        // Clicks near the left edge, where the tick mark is: the middle of a box wider than its
        // label may take no click.
        QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(6, show->height() / 2));
        QCOMPARE(field->displayText(), u"typed"_s);
        // The space bar takes the tick away again and so covers the way back to masking, without
        // the mouse.
        QTest::keyClick(show, Qt::Key_Space);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // Asked anew, because the state must follow the echo mode each time it changes.
        QVERIFY(QAccessible::queryAccessibleInterface(field)->state().passwordEdit);
    }

    // The key pressed once runs its action once: by the button on show, by the window's stand-in
    // while the button is hidden or disabled; never neither, as two shortcuts of one key would.
    void buttonKeyWorksWhereverTheButtonIs_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("standIns");
        QTest::newRow("on show") << u"shown"_s << false << 1 << 0;
        QTest::newRow("its page behind another") << u"page hidden"_s << false << 0 << 1;
        QTest::newRow("hidden itself") << u"hidden"_s << false << 0 << 1;
        QTest::newRow("disabled") << u"disabled"_s << false << 0 << 1;
        QTest::newRow("the whole window disabled") << u"window disabled"_s << false << 0 << 0;
        QTest::newRow("on show, the keypad's key") << u"shown"_s << true << 0 << 1;
        QTest::newRow("its page behind another, the keypad's key") << u"page hidden"_s << true << 0 << 1;
        QTest::newRow("shown again after its page was hidden") << u"shown again"_s << false << 1 << 0;
    }
    void buttonKeyWorksWhereverTheButtonIs() {
        QFETCH(QString, button);
        QFETCH(bool, keypad);
        QFETCH(int, clicks);
        QFETCH(int, standIns);
        QWidget window;
        auto* page = new QWidget(&window);
        auto* field = new QLineEdit(&window);
        auto* go = new TSpeedButton(u"go!"_s, page);
        int clicked = 0;
        int stoodIn = 0;
        connect(go, &QAbstractButton::clicked, this, [&] { ++clicked; });
        auto* key = new TButtonKey(go, QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                   &window, [&] { ++stoodIn; });
        window.show();
        QApplication::setActiveWindow(&window);
        // Shortcuts work only in the active window, so the keys must not be sent before it is.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The key is pressed in a text field, as it would be after typing; the action must not
        // depend on the button having the focus.
        field->setFocus();
        if (button == u"page hidden"_s || button == u"shown again"_s) page->hide();
        if (button == u"shown again"_s) page->show();
        if (button == u"hidden"_s) go->hide();
        if (button == u"disabled"_s) go->setEnabled(false);
        if (button == u"window disabled"_s) window.setEnabled(false);
        QCOMPARE(key->StandIn()->isEnabled(), !(go->isVisible() && go->isEnabled()));
        QTest::keyClick(field, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier);
        // Passes as soon as the count is right, which for a row expecting nothing is at once. That
        // is why the wait below is needed to notice a late or second action.
        QTRY_COMPARE(clicked + stoodIn, clicks + standIns == 0 ? 0 : 1);
        QTest::qWait(150);  // a button pressed by its key clicks a moment later: once, not twice
        QCOMPARE(clicked, clicks);
        QCOMPARE(stoodIn, standIns);
        // Hiding, showing or disabling the button must not cost it its shortcut.
        QCOMPARE(go->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    }

    void radioClickRunsOnlyWhenItBecomesChecked() {
        QWidget group;
        // Radio buttons with the same parent exclude each other, so checking one unchecks the
        // other.
        auto* first = new TRadioButton(u"first"_s, &group);
        auto* second = new TRadioButton(u"second"_s, &group);
        first->setGeometry(0, 0, 80, 20);
        second->setGeometry(0, 30, 80, 20);
        // Checked before the spies exist, so this change is not in the counts.
        first->setChecked(true);
        group.show();
        QSignalSpy firstClicks(first, &TRadioButton::Click);
        QSignalSpy secondClicks(second, &TRadioButton::Click);

        QTest::mouseClick(first, Qt::LeftButton);  // already checked: nothing
        QCOMPARE(firstClicks.count(), 0);

        QTest::mouseClick(second, Qt::LeftButton);  // by the user
        QCOMPARE(secondClicks.count(), 1);
        QCOMPARE(firstClicks.count(), 0);  // unchecking runs nothing

        first->setEnabled(false);
        // Click follows the change to checked and not the mouse, so it runs for a change made by
        // code on a disabled button too.
        first->setChecked(true);  // by code, while disabled
        QCOMPARE(firstClicks.count(), 1);
        QVERIFY(!second->isChecked());
        // Still the 1 from the user's click: the second button was unchecked just now, and that
        // must not count.
        QCOMPARE(secondClicks.count(), 1);

        first->setChecked(true);  // checked again: nothing
        QCOMPARE(firstClicks.count(), 1);
    }

    void speedButtonTakesNoFocus() {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* button = new TSpeedButton(u"go!"_s, &window);
        button->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        // The field has the focus before the click, so the last check can tell whether the button
        // took it away.
        edit->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(edit->hasFocus());
    }

    void maskEditHandsOverEveryPlace_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<QString>("expected");
        // The field has four places, and the ones left blank come back as spaces: "640" is handed
        // over as "640 ". In the row with letters, "a" is refused without using up a place, so the
        // 1 lands in the first.
        QTest::newRow("untouched") << QString() << false << u"0   "_s;
        QTest::newRow("three digits from the first place") << u"640"_s << true << u"640 "_s;
        QTest::newRow("four digits") << u"1024"_s << true << u"1024"_s;
        QTest::newRow("emptied") << QString() << true << u"    "_s;
        QTest::newRow("letters are refused") << u"a1b"_s << true << u"1   "_s;
        QTest::newRow("at most four") << u"123456"_s << true << u"1234"_s;
    }
    void maskEditHandsOverEveryPlace() {
        QFETCH(QString, typed);
        QFETCH(bool, clearFirst);
        QFETCH(QString, expected);
        TMaskEdit edit(u"9999;1; "_s, u"0   "_s);
        edit.show();
        if (clearFirst) {
            edit.selectAll();
            QTest::keyClick(&edit, Qt::Key_Delete);
            // Deleting leaves the cursor where it may be; home() puts it on the first place so
            // that the digits fill the field from the left.
            edit.home(false);
        }
        if (!typed.isEmpty()) QTest::keyClicks(&edit, typed);
        // QLineEdit's text() leaves out the blanks of a mask, so the places are read through
        // EditText.
        QCOMPARE(edit.EditText(), expected);
    }

    void maskEditSelectsNothingOnEntry() {
        QWidget window;
        auto* before = new QLineEdit(&window);
        auto* edit = new TMaskEdit(u"9999;1; "_s, u"0   "_s, &window);
        edit->move(0, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        // Entry by Tab is the case that matters, because a plain QLineEdit selects its whole text
        // then and the next key would replace it.
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!edit->hasSelectedText());
    }

    void readOnlyLabeledEditShowsTheStartOfALongText() {
        QWidget parent;
        auto* edit = new TLabeledEdit(u"date & time:"_s, TLabelPosition::Left, &parent);
        edit->setReadOnly(true);
        // At 40 pixels the field is far too narrow for the text set below, so the cursor's place
        // decides which part is seen.
        edit->Place(80, 0, 40, 21);
        edit->setText(u"15 December 2026 03:26:46"_s);
        // QLineEdit's setText moves the cursor to the end, which would show the end of the date;
        // at 0 the start is shown.
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(edit->EditLabel()->text(), u"date & time:"_s);
        // right() is the label's last pixel, so adding 1 gives its edge. With the field at 80 and
        // a gap of 5 the label's last pixel is 74: 74 + 1 + 5 = 80.
        QCOMPARE(edit->EditLabel()->geometry().right() + 1 + 5, 80);
    }

    void maskNotationIsTranslated() {
        // The two notations use the digits the other way round: an optional digit is 9 in the
        // classic mask and 0 in Qt's, a required one the reverse. The middle part, "1", has no
        // counterpart and is dropped; the last part, the blank's character, is kept.
        QCOMPARE(QtInputMask(u"9999;1; "_s), u"0000; "_s);
        QCOMPARE(QtInputMask(u"0099;1;_"_s), u"9900;_"_s);
    }

    void spinEditKeepsItsRangeAndTwoTypedCharacters() {
        // The arguments are the lowest and highest value, the value at the start and the number of
        // characters that can be typed.
        TSpinEdit minutes(1, 10, 1, 2);
        minutes.show();
        QCOMPARE(minutes.text(), u"1"_s);
        minutes.stepUp();
        QCOMPARE(minutes.text(), u"2"_s);
        minutes.setValue(10);
        // At either end a further step is ignored; the value does not wrap round from 10 to 1.
        minutes.stepUp();
        QCOMPARE(minutes.value(), 10);
        minutes.setValue(1);
        minutes.stepDown();
        QCOMPARE(minutes.value(), 1);

        TSpinEdit seconds(0, 59, 0, 2);
        seconds.show();
        // The text is selected so that the first key typed replaces the 0 that is there.
        seconds.selectAll();
        // "059" would be a valid 59: only the limit on typed characters stops the third.
        QTest::keyClicks(&seconds, u"059"_s);
        QCOMPARE(seconds.text(), u"05"_s);
    }

    void memoHandsOverCrLfLineEnds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one line") << u"hello"_s << u"hello"_s;
        QTest::newRow("two lines") << u"one\ntwo"_s << u"one\r\ntwo"_s;
        QTest::newRow("only a line break") << u"\n"_s << u"\r\n"_s;
        // A no-break space must come back as itself and not as an ordinary space.
        QTest::newRow("blank kept as typed") << u"a\u00a0b"_s << u"a\u00a0b"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void memoHandsOverCrLfLineEnds() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TMemo memo;
        memo.show();
        for (const QChar c : typed) {
            if (c == QLatin1Char('\n')) {
                // A line break is entered with the Return key, as a user would, and has to come
                // out as the two characters CR LF.
                QTest::keyClick(&memo, Qt::Key_Return);
            } else {
                QTest::keyClicks(&memo, QString(c));
            }
        }
        QCOMPARE(memo.Text(), expected);
    }

    void memoTakesAnyLineEnd() {
        TMemo memo;
        // One of each kind of line end. CR LF counts as a single break, so the four letters stay
        // on four lines with no empty one between them.
        memo.SetText(u"a\r\nb\rc\nd"_s);
        QCOMPARE(memo.Text(), u"a\r\nb\r\nc\r\nd"_s);
    }

    void classicFilterBecomesQtFilter_data() {
        QTest::addColumn<QString>("classic");
        QTest::addColumn<QString>("qt");
        QTest::newRow("the window's filter")
            << u"HTML (*.html, *.htm)|*.html; *.htm"_s << u"HTML (*.html, *.htm) (*.html *.htm)"_s;
        // The classic form alternates descriptions and patterns, parted by "|". Each pair becomes
        // one Qt filter with the patterns in parentheses, and the filters are joined by ";;".
        // Within a pair the semicolons between patterns turn into spaces.
        QTest::newRow("two entries") << u"Pages|*.htm|All|*"_s << u"Pages (*.htm);;All (*)"_s;
    }
    void classicFilterBecomesQtFilter() {
        QFETCH(QString, classic);
        QFETCH(QString, qt);
        QCOMPARE(QtFileFilter(classic), qt);
    }

    void openDialogHandsItsFilterToTheDesktop() {
        TOpenDialog dialog(nullptr);
        dialog.Filter = u"HTML (*.html, *.htm)|*.html; *.htm"_s;
        // One answer for each call of Execute below: first a file, then no value, which stands for
        // a cancel.
        Desktop->DialogAnswers = {u"/tmp/a.html"_s, std::nullopt};
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName, u"/tmp/a.html"_s);
        QCOMPARE(Desktop->Filters.value(0), u"HTML (*.html, *.htm) (*.html *.htm)"_s);
        // Emptied so that a name appearing after the cancelled call could not be the one left from
        // the first.
        dialog.FileName.clear();
        QVERIFY(!dialog.Execute());
        QVERIFY(dialog.FileName.isEmpty());
    }

    void desktopTargetsBecomeUrls_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("url");
        // A path has no scheme and must become a file URL, with the space in it treated as part of
        // the name. The other two have a scheme and are taken as they are.
        QTest::newRow("a path") << u"/home/me/page one.html"_s << QUrl::fromLocalFile(u"/home/me/page one.html"_s);
        QTest::newRow("mailto") << u"mailto:zor@example.org"_s << QUrl(u"mailto:zor@example.org"_s);
        QTest::newRow("web address") << u"https://zor.example.org/"_s << QUrl(u"https://zor.example.org/"_s);
    }
    void desktopTargetsBecomeUrls() {
        QFETCH(QString, target);
        QFETCH(QUrl, url);
        QCOMPARE(UrlForDesktop(target), url);
    }

    void messageBoxAndErrorReportGoThroughTheDesktop() {
        MessageBox(nullptr, u"enter password!"_s, u"Error!"_s, TMessageIcon::Error);
        ShowErrorReport(u"No space left on device"_s);
        QCOMPARE(Desktop->Messages.size(), 2);
        QCOMPARE(Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(Desktop->Messages.at(0).Text, u"enter password!"_s);
        // The caption of an error report is the application name set in init.
        QCOMPARE(Desktop->Messages.at(1).Caption, u"Zor-html"_s);
        QCOMPARE(Desktop->Messages.at(1).Text, u"No space left on device"_s);
        QVERIFY(Desktop->Messages.at(1).Icon == TMessageIcon::Error);
    }

    void synchronizeRunsTheStepOnTheGuiThreadAndWaits() {
        auto record = std::make_shared<TWorkerRecord>();
        TRecordingThread::NextRecord = record;
        // The worker deletes itself when it has ended. QPointer turns null at that moment, whereas
        // a plain pointer would be left dangling.
        QPointer<TRecordingThread> worker = TThread::Start<TRecordingThread>();
        // Events are not processed here, so the step cannot run yet: once the body has entered
        // Synchronize it must stay there.
        QDeadlineTimer entered(10000);
        while (!record->BodyInsideSynchronize && !entered.hasExpired()) QTest::qSleep(1);
        QVERIFY(record->BodyInsideSynchronize);
        // qSleep does not process events. qWait would, and would let the step run too early for
        // the two checks that follow.
        QTest::qSleep(50);
        QCOMPARE(record->StepsRun.load(), 0);
        QCOMPARE(record->StepsRunWhenSynchronizeReturned.load(), -1);
        // QTRY_VERIFY runs the event loop, and that finally lets the waiting step run on this
        // thread.
        QTRY_VERIFY(worker.isNull());  // ended after one step and released itself
        QCOMPARE(record->StepsRun.load(), 1);
        QVERIFY(record->StepOnGuiThread);
        QVERIFY(record->BodyWaitedForStep);
        QCOMPARE(record->StepsRunWhenSynchronizeReturned.load(), 1);
    }

    void anErrorInAStepIsReportedAndEndsTheWorker() {
        auto record = std::make_shared<TWorkerRecord>();
        // Set before the worker starts, because its first step already reads it.
        record->Raise = true;
        TRecordingThread::NextRecord = record;
        QPointer<TRecordingThread> worker = TThread::Start<TRecordingThread>();
        QTRY_VERIFY(worker.isNull());
        // The step threw before it could call Terminate(), so a count of 1 shows that the error
        // itself kept the body from going round again.
        QCOMPARE(record->StepsRun.load(), 1);
        QCOMPARE(Desktop->Messages.size(), 1);
        // The exception's text reaches the user unchanged, through the same desktop as other
        // messages.
        QCOMPARE(Desktop->Messages.at(0).Text, u"disk on fire"_s);
    }

private:
    // Owned here and lent to the toolkit between init and cleanup. Inside this class the name
    // hides the function toolkit::Desktop().
    std::unique_ptr<TFakeDesktop> Desktop;
};

QTEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
