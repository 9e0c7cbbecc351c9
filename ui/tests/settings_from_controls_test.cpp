// SPDX-License-Identifier: MIT
// The record of one job as "go!" reads it from the controls.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "window_fixture.h"
#include "zor/password.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the main window's controls with simulated clicks and keystrokes, then checks the settings
// record that ProtectSettingsFromControls builds from them. A table pairs check box names with
// pointers to the record's flags, so one data-driven test can toggle a box and compare the whole
// flag set. The window is created before a test function or data row and destroyed after it, so
// the tests start from untouched controls and may leave them in any state. A record is a snapshot:
// it has to be read again after a click for the change to show.
struct TFlagControl {
    const char16_t* Name;
    bool zor::TProtectSettings::*Field;
};

// Each check box and the flag it feeds.
const TFlagControl FlagControls[] = {
    {u"cryptCheck", &zor::TProtectSettings::OnlyCrypt},
    {u"newwinCheck", &zor::TProtectSettings::NewWindow},
    {u"toolbar", &zor::TProtectSettings::ShowToolbar},
    {u"location", &zor::TProtectSettings::ShowLocation},
    {u"status", &zor::TProtectSettings::ShowStatus},
    {u"menubar", &zor::TProtectSettings::ShowMenubar},
    {u"scrollbars", &zor::TProtectSettings::ShowScrollbars},
    {u"resizable", &zor::TProtectSettings::AllowResize},
    {u"fullscreen", &zor::TProtectSettings::Fullscreen},
    {u"CommentsCheck", &zor::TProtectSettings::InsertComments},
    {u"rightbuttonCheck", &zor::TProtectSettings::DisableRightButton},
    {u"textselectCheck", &zor::TProtectSettings::DisableTextSelection},
    {u"statusbarCheck", &zor::TProtectSettings::DisableStatusBarText},
    {u"timerCheck", &zor::TProtectSettings::ViewTimer},
    {u"BAKcheck", &zor::TProtectSettings::MakeBak},
    {u"datecheck", &zor::TProtectSettings::KeepDateTime},
};

// Replaces the content of an edit by keystrokes. A line edit is emptied first, so an empty text
// leaves it blank. A spin box only has its content selected, so the first typed character replaces
// it, while an empty text would leave the old value standing.
void TypeInto(QWidget* edit, const QString& text) {
    TWindowFixture::ShowPageOf(edit);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        // Typing has to begin at the first place; "640" is expected to arrive as "640 ", with the
        // blank behind it.
        line->home(false);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit)) {
        spin->selectAll();
    }
    // Goes by UTF-16 unit, so a character outside the basic plane would arrive as two key events.
    for (const QChar c : text) {
        // The test's key table knows ASCII only; other characters arrive as typed text.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace

class SettingsFromControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row too, not just around each test function.
    void init() { Fixture.Create(); }
    void cleanup() { Fixture.Destroy(); }

    void untouchedControlsGiveTheDefaults() {
        const zor::TProtectSettings s = Zor->ProtectSettingsFromControls();
        const zor::TProtectSettings defaults;
        QVERIFY(s.Password.empty());
        for (const TFlagControl& control : FlagControls) QCOMPARE(s.*control.Field, defaults.*control.Field);
        QCOMPARE(s.WindowWidth, std::string("0   "));
        QCOMPARE(s.WindowHeight, std::string("0   "));
        QCOMPARE(s.TimerMinutes, std::string("1"));
        QCOMPARE(s.TimerSeconds, std::string("0"));
        QCOMPARE(s.TimerUrl, std::string(zor::PublisherHomePage));
        QVERIFY(s.MakeBak);
        QVERIFY(s.Format == zor::TPageFormat::Strong);  // "strong encryption" is ticked at start
        QVERIFY(!s.StrongSite);
    }

    // The box starts ticked, so the first click unticks it and gives Classic, and the second
    // brings Strong back.
    void strongEncryptionChoosesTheStrongPage() {
        TWindowFixture::ClickCheck(Zor->strongCheck);
        QVERIFY(Zor->ProtectSettingsFromControls().Format == zor::TPageFormat::Classic);
        TWindowFixture::ClickCheck(Zor->strongCheck);
        QVERIFY(Zor->ProtectSettingsFromControls().Format == zor::TPageFormat::Strong);
    }

    void eachCheckBoxFeedsItsFlag_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(std::size(FlagControls)); ++i)
            QTest::newRow(QString::fromUtf16(FlagControls[i].Name).toLatin1().constData()) << i;
    }
    void eachCheckBoxFeedsItsFlag() {
        QFETCH(int, index);
        const TFlagControl& control = FlagControls[index];
        auto* box = TWindowFixture::Find<QCheckBox>(QString::fromUtf16(control.Name));
        // The group holding the box may be hidden: show it as its rule would.
        if (Zor->newwin->isAncestorOf(box)) TWindowFixture::ClickCheck(Zor->newwinCheck);
        // "only crypt" is offered once "strong encryption" is unticked.
        if (box == Zor->cryptCheck) TWindowFixture::ClickCheck(Zor->strongCheck);
        const bool before = Zor->ProtectSettingsFromControls().*control.Field;
        TWindowFixture::ClickCheck(box);
        const zor::TProtectSettings after = Zor->ProtectSettingsFromControls();
        QCOMPARE(after.*control.Field, !before);
        // No other flag follows it.
        for (const TFlagControl& other : FlagControls) {
            if (&other == &control ||
                (Zor->newwin->isAncestorOf(box) && other.Field == &zor::TProtectSettings::NewWindow))
                continue;
            QCOMPARE(after.*other.Field, zor::TProtectSettings{}.*other.Field);
        }
    }

    void sizesReachTheEngineAsFourPlaces_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("expectedWidth");
        QTest::addColumn<QString>("expectedHeight");
        QTest::newRow("three digits from the first place") << u"640"_s << u"480"_s << u"640 "_s << u"480 "_s;
        QTest::newRow("four digits") << u"1024"_s << u"7"_s << u"1024"_s << u"7   "_s;
        // An emptied field still yields four blanks, not an empty string.
        QTest::newRow("emptied") << QString() << QString() << u"    "_s << u"    "_s;
    }
    void sizesReachTheEngineAsFourPlaces() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, expectedWidth);
        QFETCH(QString, expectedHeight);
        TWindowFixture::ClickCheck(Zor->newwinCheck);
        TypeInto(Zor->Width, width);
        TypeInto(Zor->Height, height);
        const zor::TProtectSettings s = Zor->ProtectSettingsFromControls();
        QCOMPARE(QString::fromStdString(s.WindowWidth), expectedWidth);
        QCOMPARE(QString::fromStdString(s.WindowHeight), expectedHeight);
    }

    // Ticking the timer makes the record drop DisableStatusBarText although the status bar box
    // keeps its tick; unticking the timer brings the flag back without another click on that box.
    void statusBarBoxCountsOnlyWhileEnabled() {
        TWindowFixture::ClickCheck(Zor->statusbarCheck);
        QVERIFY(Zor->ProtectSettingsFromControls().DisableStatusBarText);
        TWindowFixture::ClickCheck(Zor->timerCheck);
        zor::TProtectSettings s = Zor->ProtectSettingsFromControls();
        QVERIFY(Zor->statusbarCheck->isChecked());
        QVERIFY(!s.DisableStatusBarText);
        QVERIFY(s.ViewTimer);
        TWindowFixture::ClickCheck(Zor->timerCheck);
        s = Zor->ProtectSettingsFromControls();
        QVERIFY(s.DisableStatusBarText);
        QVERIFY(!s.ViewTimer);
    }

    void passwordReachesTheEngineAsThePageNumbersIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << u"secret"_s << QByteArray("secret");
        QTest::newRow("blanks only") << u"   "_s << QByteArray("   ");
        // A passphrase whole, never cut at the classic page's 32 characters; cut only past the field's room.
        QTest::newRow("forty typed") << QString(40, u'x') << QByteArray(40, 'x');
        QTest::newRow("1,025 typed, 1,024 taken") << QString(1025, u'x') << QByteArray(1024, 'x');
        QTest::newRow("non-ASCII: one byte per UTF-16 unit")
            << u"p\u00e4ss\u20ac"_s << QByteArray::fromStdString(zor::PasswordBytesFromUtf16(u"p\u00e4ss\u20ac"));
    }
    void passwordReachesTheEngineAsThePageNumbersIt() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        TypeInto(Zor->pswEdit, typed);
        const std::string password = Zor->ProtectSettingsFromControls().Password;
        QCOMPARE(QByteArray::fromStdString(password), expected);
        QCOMPARE(static_cast<int>(password.size()), std::min<int>(1024, static_cast<int>(typed.size())));
    }

    void textsReachTheEngineAsTyped() {
        TWindowFixture::ClickCheck(Zor->timerCheck);
        TypeInto(Zor->mintime, u"5"_s);
        TypeInto(Zor->sectime, u"30"_s);
        TypeInto(Zor->http, u"https://example.com/after"_s);
        TWindowFixture::ClickCheck(Zor->CommentsCheck);
        // The comparison below is with the whole text, so nothing may remain from before the
        // typing.
        Zor->comments->clear();
        // TypeInto clears only line edits and spin boxes, so the page is shown and the text typed
        // directly here.
        TWindowFixture::ShowPageOf(Zor->comments);
        QTest::keyClicks(Zor->comments, u"line one"_s);
        QTest::keyClick(Zor->comments, Qt::Key_Return);
        QTest::keyClicks(Zor->comments, u"line two"_s);
        const zor::TProtectSettings s = Zor->ProtectSettingsFromControls();
        QCOMPARE(s.TimerMinutes, std::string("5"));
        QCOMPARE(s.TimerSeconds, std::string("30"));
        QCOMPARE(s.TimerUrl, std::string("https://example.com/after"));
        // The Return key's line break reaches the record as CR LF.
        QCOMPARE(s.CommentsText, std::string("line one\r\nline two"));
        QVERIFY(s.InsertComments);
    }

    void onlyCryptWithAnEmptyPasswordGivesACompleteRecord() {
        // Strong encryption is unticked first, since cryptCheck is only offered then.
        TWindowFixture::ClickCheck(Zor->strongCheck);
        TWindowFixture::ClickCheck(Zor->cryptCheck);
        const zor::TProtectSettings s = Zor->ProtectSettingsFromControls();
        QVERIFY(s.OnlyCrypt);
        QVERIFY(s.Password.empty());
    }

private:
    TWindowFixture Fixture;
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(SettingsFromControlsTest)
#include "settings_from_controls_test.moc"
