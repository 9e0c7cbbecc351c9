// SPDX-License-Identifier: MIT
// The strong page first: "strong encryption" ticked at start and remembered, the format in the
// status bar, "random" per format, a failing random source, the strength hint and warning, and
// the key derivation off the window's thread.
#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "window_fixture.h"
#include "zor/password_strength.h"
#include "zor/random_password.h"
#include "zor/site_access.h"
#include "zor/strong_key.h"

using namespace Qt::StringLiterals;

namespace {

// Twenty characters that the "strong for both" row expects to be judged strong for either format.
// theStatusBarNamesTheFormat compares the whole status text and the number of messages, and a weak
// password would add a warning and a question, so a replacement has to pass for both formats.
const QString StrongPassword = u"x3/Kp9-ZqR2mWv8/Lt4c"_s;

// Stands in for the window's RandomSource and throws before it writes a byte. The exception's text
// is compared word for word at the end of the two error messages.
void FailingSource(std::uint8_t*, std::size_t) { throw std::runtime_error("the random source failed"); }

}  // namespace

// Qt Test runs init and cleanup around each slot and each data row, so the slots work on a window
// made for them. They count on "strong encryption" being ticked when they begin: the classic rows
// click the box once to untick it, and the strong rows leave it alone.
class StrongFirstTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Fixture.Create(u"index.html"_s); }
    void cleanup() { Fixture.Destroy(); }

    void strongEncryptionIsTickedAtStartAndRemembered() {
        QVERIFY(Zor->strongCheck->isChecked());
        QVERIFY(!Zor->cryptCheck->isEnabled());
        QVERIFY(Zor->ProtectSettingsFromControls().Format == zor::TPageFormat::Strong);
        // ClickCheck toggles the box, so starting from ticked the three clicks give false, true,
        // false. Both states are therefore carried into a new window, and a change back to ticked
        // is covered as well.
        for (const bool strong : {false, true, false}) {
            TWindowFixture::ClickCheck(Zor->strongCheck);
            QCOMPARE(Zor->strongCheck->isChecked(), strong);
            // The next run of the program: a new window with what this one remembered.
            Fixture.WaitForWorkers();
            // The workers have been waited for just before, so none is still busy with the window
            // that is deleted here. The new window goes into the same Zor that the checks below
            // read.
            delete Zor;
            Zor = new TZor;
            Zor->show();
            // Nothing has clicked this box since the window was made, so its state can come only
            // from what was remembered.
            QCOMPARE(Zor->strongCheck->isChecked(), strong);
            // Unticked, "only crypt" is offered again.
            QCOMPARE(Zor->cryptCheck->isEnabled(), !strong);
        }
    }

    void theStatusBarNamesTheFormat_data() {
        QTest::addColumn<bool>("strong");
        QTest::addColumn<QString>("status");
        QTest::newRow("strong") << true << u"index.html protected (strong); the original is kept as index.html.BAK"_s;
        QTest::newRow("classic") << false
                                 << u"index.html protected (classic); the original is kept as index.html.BAK"_s;
    }
    void theStatusBarNamesTheFormat() {
        QFETCH(bool, strong);
        QFETCH(QString, status);
        Fixture.Choose(Fixture.Path);
        // The box is ticked from the start, so only the classic row has to click it.
        if (!strong) TWindowFixture::ClickCheck(Zor->strongCheck);
        TWindowFixture::TypePassword(StrongPassword);
        TWindowFixture::ClickButton(Zor->go);
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        // Success is told in the status bar alone; a message box would mean an error.
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        // The written page itself is checked for the strong format's marker, so a status text that
        // names the wrong format cannot pass by itself.
        QCOMPARE(ReadFile(Fixture.Path).contains("zor-strong:"), strong);
    }

    // The middle row is the one where the two formats part: the same password is expected to be
    // weak for the strong page and strong for the classic one. Without it, a hint that ignored the
    // format would pass.
    void aWeakPasswordIsHintedWhileTypedAsThePageToBeWrittenJudgesIt_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("strongHint");
        QTest::addColumn<QString>("classicHint");
        QTest::newRow("weak for both") << u"sunshine"_s << u"weak"_s << u"weak"_s;
        // Beyond 10^10 guesses, but within a year of a hundred graphics cards at 600,000 iterations.
        QTest::newRow("weak for the strong page") << u"blue car table"_s << u"weak"_s << u"strong"_s;
        QTest::newRow("strong for both") << StrongPassword << u"strong"_s << u"strong"_s;
    }
    void aWeakPasswordIsHintedWhileTypedAsThePageToBeWrittenJudgesIt() {
        // The result is used only to learn whether an estimate can be had. A build without one
        // gives no judgement to compare, so the test is skipped and does not fail.
        if (!zor::EstimatedGuessesLog10("sunshine"))
            QSKIP("this build has no password-strength estimate, so it warns of nothing");
        QFETCH(QString, password);
        QFETCH(QString, strongHint);
        QFETCH(QString, classicHint);
        // Compares the start of the tooltip as far as "10^", so the exponent may change without
        // breaking the test. A text that starts otherwise comes back whole, and the failing
        // QCOMPARE then prints what was really hinted.
        const auto hinted = [](const QString& judged) {
            const QString hint = Zor->pswEdit->toolTip();
            return hint.startsWith(u"password strength: "_s + judged + u": about 10^"_s) ? QString() : hint;
        };
        TWindowFixture::TypePassword(password);
        QCOMPARE(hinted(strongHint), QString());
        // Unticking "strong encryption" judges the same password again, for the classic page.
        TWindowFixture::ClickCheck(Zor->strongCheck);
        QCOMPARE(hinted(classicHint), QString());
        TWindowFixture::ClickCheck(Zor->strongCheck);
        QCOMPARE(hinted(strongHint), QString());
        // With nothing typed there is nothing to judge, so the old hint has to go and not stay
        // behind for an empty field.
        Zor->pswEdit->clear();
        QVERIFY(Zor->pswEdit->toolTip().isEmpty());
    }

    void aWeakPasswordIsWarnedOfAfterGo() {
        if (!zor::EstimatedGuessesLog10("sunshine"))
            QSKIP("this build has no password-strength estimate, so it warns of nothing");
        Fixture.Choose(Fixture.Path);
        TWindowFixture::TypePassword(u"sunshine"_s);
        // The answer has to be queued before the click, because the question comes up while "go!"
        // is being handled.
        Fixture.Desktop->YesNoAnswers = {true};  // asked before, and told to write it anyway
        TWindowFixture::ClickButton(Zor->go);
        QCOMPARE(Fixture.Desktop->Questions.size(), 1);
        const QString status = Zor->InfoBar->currentMessage();
        // The text is compared in full, figures included. About 10 guesses at 600,000 iterations
        // each come to some 6,000,000 iterations, which is why the time is given as less than a
        // second.
        QCOMPARE(status,
                 u"index.html protected (strong); the original is kept as index.html.BAK; warning: the password "
                 "is weak: it could be guessed in less than a second by one graphics card (about 10^1 guesses, "
                 "600,000 iterations each)"_s);
        QVERIFY(Fixture.Desktop->Messages.isEmpty());  // a warning, not a refusal: the page is written
        QVERIFY(ReadFile(Fixture.Path).contains("zor-strong:"));
    }

    void randomGivesALongPasswordForTheStrongPageOnly_data() {
        QTest::addColumn<bool>("strong");
        QTest::addColumn<int>("shortest");
        QTest::addColumn<int>("longest");
        // Shortest and longest are the same here, so the strong page's password has one fixed
        // length. The classic row allows the five lengths from 5 to 9.
        QTest::newRow("strong") << true << int(zor::StrongRandomPasswordLength) << int(zor::StrongRandomPasswordLength);
        QTest::newRow("classic") << false << 5 << 9;
    }
    void randomGivesALongPasswordForTheStrongPageOnly() {
        QFETCH(bool, strong);
        QFETCH(int, shortest);
        QFETCH(int, longest);
        // Checks the constant behind the strong row: lowering StrongRandomPasswordLength below 20
        // fails here, although the row itself would follow the new value.
        QVERIFY(shortest >= 20 || !strong);
        if (!strong) TWindowFixture::ClickCheck(Zor->strongCheck);
        // The presses below go to the button directly and not through ClickButton, so its page is
        // brought to the front first.
        TWindowFixture::ShowPageOf(Zor->SpeedButton1);
        QSet<qsizetype> lengths;
        for (int press = 0; press < 200; ++press) {
            QTest::mouseClick(Zor->SpeedButton1, Qt::LeftButton);
            const QString password = Zor->pswEdit->text();
            QVERIFY2(password.size() >= shortest && password.size() <= longest, qPrintable(password));
            // npos means that no character lies outside the permitted set.
            QCOMPARE(password.toStdString().find_first_not_of(zor::RandomPasswordCharacters), std::string::npos);
            lengths.insert(password.size());
        }
        // Each length in the range must have turned up: 9 - 5 + 1 = 5 for classic, 1 for strong.
        // If the five lengths are equally likely, the chance that 200 presses miss a given one is
        // 0.8^200, about 4 in 10^20, so the test does not fail by chance.
        QCOMPARE(lengths.size(), longest - shortest + 1);
    }

    void aFailingRandomSourceShowsErrorAndChangesNothing() {
        Fixture.Choose(Fixture.Path);
        // The source is a member of the window, so both the "random" button and "go!" below meet
        // the failure.
        Zor->RandomSource = FailingSource;
        TWindowFixture::TypePassword(StrongPassword);

        TWindowFixture::ClickButton(Zor->SpeedButton1);
        // The typed password survives: the field must not be emptied or half filled before the
        // random bytes are there.
        QCOMPARE(Zor->pswEdit->text(), StrongPassword);
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text, u"No password made: the random source failed"_s);

        // "go!" draws the strong key's salt from the same source.
        TWindowFixture::ClickButton(Zor->go);
        // The desktop's list keeps growing, so the second error is at index 1 and a size of 2
        // shows that "go!" raised exactly one more.
        QCOMPARE(Fixture.Desktop->Messages.size(), 2);
        QCOMPARE(Fixture.Desktop->Messages.at(1).Caption, u"Error!"_s);
        QCOMPARE(Fixture.Desktop->Messages.at(1).Text, u"index.html not protected: the random source failed"_s);
        // The salt is needed before anything is written, so the page keeps its contents and no
        // .BAK appears beside it.
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
        QVERIFY(!QFileInfo::exists(Fixture.Path + u".BAK"_s));
        // After the failure the window must be usable again: the button and the window are enabled
        // and no worker is left running.
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(Zor->isEnabled());
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Zor->testhtml->isHidden());
        QCOMPARE(Zor->InfoBar->currentMessage(), u"index.html not protected: the random source failed"_s);
    }

    // A page asking for the most iterations the engine takes: the restore derives for seconds,
    // and meanwhile the window runs its event loop, says it is working and takes no input.
    void aLongDerivationRunsOffTheWindowsThread() {
        zor::TStrongKey key;
        key.Iterations = zor::StrongMaximumIterations;  // the key itself is not derived: any will do
        zor::TProtectSettings settings;
        settings.Password = "secret";
        settings.Format = zor::TPageFormat::Strong;
        settings.StrongSite = zor::NewSite(key, "password");
        // The page is written by the engine directly and without a .BAK, so the window has had no
        // part in it before Choose.
        settings.MakeBak = false;
        std::uint32_t date = 0;
        QVERIFY(zor::ProtectFile(Fixture.Path.toStdString(), settings, date).Kind == zor::TOutcomeKind::Done);
        const QByteArray page = ReadFile(Fixture.Path);
        Fixture.Choose(Fixture.Path);
        // The restore button is enabled only if the window has recognised the chosen page as a
        // protected one; otherwise the click below would do nothing.
        QVERIFY(Zor->goun->isEnabled());

        int ticks = 0;
        bool workingSeen = false;
        // The timer belongs to the window's thread, so it can tick only while that thread runs its
        // event loop. A derivation on the same thread would hold the ticks back, and workingSeen
        // would stay false.
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            // All three signs have to hold in the same tick: the work is running, the window is
            // disabled and the status bar says so.
            if (Zor->Working() && !Zor->isEnabled() &&
                Zor->InfoBar->currentMessage() == u"Working: restoring index.html\u2026"_s) {
                workingSeen = true;
                // Closing the window while it works leaves it open until the work has ended.
                Zor->close();
            }
        });
        tick.start();
        // A wrong password is found out only after the key has been derived, so the long
        // derivation runs in full and the page must still stay as it was.
        Fixture.Desktop->PasswordAnswers.append(u"not the password"_s);
        // The checks below count on ClickButton coming back only after the restore has ended.
        TWindowFixture::ClickButton(Zor->goun);
        tick.stop();

        QVERIFY(workingSeen);
        QVERIFY(ticks > 1);
        // close() was called during the work, perhaps on many ticks, and the window must still be
        // there afterwards to show the error.
        QVERIFY(Zor->isVisible());
        QVERIFY(Zor->isEnabled());
        QVERIFY(!Zor->Working());
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(ReadFile(Fixture.Path), page);
    }

private:
    // One fixture for the whole run; init and cleanup renew what it holds.
    TPageFixture Fixture;
};

QTEST_MAIN(StrongFirstTest)
#include "strong_first_test.moc"
