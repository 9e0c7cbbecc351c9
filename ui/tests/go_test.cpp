// SPDX-License-Identifier: MIT
// "go!": the job run on the chosen path and its outcome applied to the window.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until what was waiting in it has run: the call queued here comes after
// every call and event queued before it.
bool RunWhatWasQueued() {
    bool reached = false;
    const QObject scope;  // the call goes with it, should the wait end first
    QTimer::singleShot(0, &scope, [&reached] { reached = true; });
    return QTest::qWaitFor([&reached] { return reached; }, 10000);
}

}  // namespace

class GoTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Fixture.Create(u"page.html"_s);
        // The pages here are written with short passwords: "go!" asks first, and is told to write
        // them anyway (the question itself is tested in password_test).
        Fixture.Desktop->AnswerYes = true;
    }
    void cleanup() { Fixture.Destroy(); }

    void refusalShowsOneErrorBoxAndChangesNothingElse_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emptyComments");
        QTest::addColumn<bool>("backupTaken");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file chosen") << false << u"pw"_s << false << false << u"file not choose"_s;
        QTest::newRow("empty password") << true << QString() << false << false << u"enter password!"_s;
        QTest::newRow("empty comments") << true << u"pw"_s << true << false << u"enter comments"_s;
        QTest::newRow("empty password and comments") << true << QString() << true << false << u"enter password!"_s;
        // The backup's name is in the box: the user has that file to move away.
        QTest::newRow("backup name taken")
            << true << u"pw"_s << false << true << u"cannot make .BAK file (page.html.BAK already exists)"_s;
    }
    void refusalShowsOneErrorBoxAndChangesNothingElse() {
        QFETCH(bool, choose);
        QFETCH(QString, password);
        QFETCH(bool, emptyComments);
        QFETCH(bool, backupTaken);
        QFETCH(QString, message);
        if (backupTaken) WriteFile(Fixture.Path + u".BAK"_s, "an earlier backup");
        if (choose) Fixture.Choose(Fixture.Path);
        if (emptyComments) {
            TWindowFixture::ClickCheck(Zor->CommentsCheck);
            Zor->comments->clear();
        }
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        QTest::keyClicks(Zor->pswEdit, password);
        const int position = Zor->PB->Position();
        const bool groupsShown = !Zor->GB1->isHidden() && !Zor->fileinfoold->isHidden();
        const std::uint32_t date = zor::ChosenFileDate();

        TWindowFixture::ClickButton(Zor->go);
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text, message);
        QVERIFY(Fixture.Desktop->Messages.at(0).Icon == toolkit::TMessageIcon::Error);
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(FinishThread.isNull());
        QVERIFY(RunWhatWasQueued());  // nothing the click left for later changes the window
        QVERIFY(Zor->testhtml->isHidden());
        QVERIFY(Zor->fileinfonew->isHidden());
        QCOMPARE(Zor->PB->Position(), position);
        QCOMPARE(!Zor->GB1->isHidden() && !Zor->fileinfoold->isHidden(), groupsShown);
        QCOMPARE(zor::ChosenFileDate(), date);
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
        if (backupTaken) QCOMPARE(ReadFile(Fixture.Path + u".BAK"_s), QByteArray("an earlier backup"));
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
    }

    void doneShowsSizeStatedAndDateThenTheBarRunsAndTestAppears() {
        Fixture.Choose(Fixture.Path);
        QCOMPARE(Zor->PB->Position(), 100);
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        // Created after the choice, because choosing also moves the bar, up to 100, and those
        // signals would be counted as part of the job.
        QSignalSpy bar(Zor->PB, &QProgressBar::valueChanged);

        TWindowFixture::ClickButton(Zor->go);
        // The handler has returned; the finishing step has not run yet.
        QVERIFY(!Zor->go->isEnabled());
        QVERIFY(!FinishThread.isNull());
        QVERIFY(Zor->testhtml->isHidden());
        QCOMPARE(bar.count(), 0);
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        // The size is read from disk after the click, so the field must hold the size of the
        // rewritten page and not that of the page as chosen.
        QCOMPARE(Zor->filesizenew->text(), QString::number(QFileInfo(Fixture.Path).size()));
        QVERIFY(Zor->fileinfoold->isHidden());
        QVERIFY(!Zor->fileinfonew->isHidden());
        QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
        // "save old date" is unticked here, so the remembered date moves on to the stamp of the
        // rewritten file. keptDateIsShownAndStamped covers the ticked case.
        QCOMPARE(zor::ChosenFileDate(), FileStamp(Fixture.Path));
        QCOMPARE(Zor->datetimenew->text(), DosDateTimeText(FileStamp(Fixture.Path)));
        QVERIFY(Zor->GB1->isHidden());
        QCOMPARE(ReadFile(Fixture.Path + u".BAK"_s), OrdinaryPage);

        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(bar.count(), 100);  // once through the range: 1, 2, ..., 100
        // Signal 0 carries 1 and signal 99 carries 100. The bar stood at 100 before the click, so
        // a reset to 0 that emitted a signal would make 101 of them and fail the count above.
        for (int i = 0; i < bar.count(); ++i) QCOMPARE(bar.at(i).at(0).toInt(), i + 1);
        QCOMPARE(Zor->PB->Step(), 1);
        QVERIFY(!Zor->testhtml->isHidden());
        QVERIFY(!Zor->go->isEnabled());
    }

    void keptDateIsShownAndStamped() {
        // The seconds are even because a DOS time counts in steps of two: 8 survives the round
        // trip, while 7 would not.
        const QDateTime old(QDate(2019, 3, 4), QTime(5, 6, 8));
        {
            // setFileTime needs an open file, and the inner scope closes it again before the page
            // is chosen and rewritten.
            QFile file(Fixture.Path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        Fixture.Choose(Fixture.Path);
        const std::uint32_t chosen = zor::ChosenFileDate();
        TWindowFixture::ClickCheck(Zor->datecheck);
        // "make .BAK" is ticked at the start, so this click turns it off.
        TWindowFixture::ClickCheck(Zor->BAKcheck);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        TWindowFixture::ClickButton(Zor->go);
        QCOMPARE(FileStamp(Fixture.Path), chosen);
        QCOMPARE(Zor->datetimenew->text(), DosDateTimeText(chosen));
        QCOMPARE(Zor->datetimenew->text(), Zor->datetimeold->text());
    }

    void failureAfterTheReadIsReportedAndStillFinishes() {
#ifdef _WIN32
        ZOR_POSIX_ONLY("a file-size limit (RLIMIT_FSIZE) makes the write fail");
#else
        Fixture.Choose(Fixture.Path);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        TWindowFixture::ClickCheck(Zor->BAKcheck);
        // The report is modal: had the handler shown it itself, the finishing step would run
        // inside the handler, in the report's event loop, which here runs until the workers end.
        Fixture.Desktop->WhileShown = [] { QVERIFY(TWindowFixture::WaitForWorkers()); };
        QSignalSpy bar(Zor->PB, &QProgressBar::valueChanged);
        // No file of this process may grow past 100 bytes: writing the page fails.
        TWindowFixture::ClickWithFileSizeLimit(Zor->go, 100);
        // The handler has returned: "go!" disabled, the worker started, its step not yet run.
        QVERIFY(!Zor->go->isEnabled());
        QVERIFY(!FinishThread.isNull());
        QCOMPARE(bar.count(), 0);
        QVERIFY(Zor->testhtml->isHidden());
        QTRY_COMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Zor-html"_s);
        QVERIFY(!Fixture.Desktop->Messages.at(0).Text.isEmpty());
        QVERIFY(Fixture.Desktop->Messages.at(0).Icon == toolkit::TMessageIcon::Error);
        QVERIFY(!Zor->go->isEnabled());
        QVERIFY(Zor->fileinfonew->isHidden());
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(!Zor->testhtml->isHidden());
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
#endif
    }

    void goStaysDisabledUntilTheNextChoice() {
        Fixture.Choose(Fixture.Path);
        QTest::keyClicks(Zor->pswEdit, u"secret"_s);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(!Zor->go->isEnabled());
        // The second page has the same content as the first had, so what re-enables "go!" is the
        // new choice itself. The choice must also hide "test" and empty the password left over
        // from the first job.
        const QString other = Fixture.Dir->filePath(u"other.html"_s);
        WriteFile(other, OrdinaryPage);
        Fixture.Choose(other);
        QVERIFY(Zor->go->isEnabled());
        QVERIFY(Zor->testhtml->isHidden());
        QVERIFY(Zor->pswEdit->text().isEmpty());
    }

private:
    TPageFixture Fixture;
};

// QTEST_MAIN supplies main(). The .moc include after it is needed because the Q_OBJECT class is
// declared in a .cpp file; without it the meta-object code would be missing at link time.
QTEST_MAIN(GoTest)
#include "go_test.moc"
