// SPDX-License-Identifier: MIT
// The status bar tells the outcome of every action in a sentence with the file's name: what a
// choice found, what "go!" and "restore original" did, and why something was not done.
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QTest>

#include "window_fixture.h"
#include "zor/strong_page.h"

using namespace Qt::StringLiterals;

class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Fixes how sizes are grouped, 47820 as "47,820", whatever the machine's own settings are.
        // It is set before the window exists, so everything the window formats uses it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Fixture.Create(u"index.html"_s);
        // The pages here are written with short passwords: "go!" asks first, and is told to write
        // them anyway (the question itself is tested in password_test).
        Fixture.Desktop->AnswerYes = true;
    }
    void cleanup() {
        Fixture.Destroy();
        // The default locale belongs to the whole process, so it is put back to the C locale here.
        QLocale::setDefault(QLocale::c());
    }

    void inspectionTellsSizeAndState_data() {
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<QString>("state");
        QTest::newRow("an ordinary page") << false << u"not protected"_s;
        QTest::newRow("a protected page") << true << u"protected"_s;
    }
    void inspectionTellsSizeAndState() {
        QFETCH(bool, isProtected);
        QFETCH(QString, state);
        if (isProtected) {
            MakeProtectedPage(Fixture.Path);
        } else {
            // Five digits, so that the thousands separator has to appear in the message.
            WriteFile(Fixture.Path, QByteArray(47820, 'x'));
        }
        Fixture.Choose(Fixture.Path);
        // The size is read from disk because the length of a protected page is not known in
        // advance.
        const QString size = QLocale().toString(QFileInfo(Fixture.Path).size());
        QCOMPARE(Zor->InfoBar->currentMessage(), u"index.html: "_s + size + u" bytes, "_s + state);
        // The expectation above is formatted with the same locale class; this literal fixes the
        // actual text for the page of known size.
        if (!isProtected) QCOMPARE(Zor->InfoBar->currentMessage(), u"index.html: 47,820 bytes, not protected"_s);
    }

    // The path field keeps "not possible open file"; the status bar says which file and why.
    void aFileThatCannotBeOpenedIsNamedWithTheReason_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("status");
        QTest::newRow("missing") << u"missing"_s << u"index.html cannot be opened (no such file)"_s;
        QTest::newRow("read-only") << u"read-only"_s << u"index.html cannot be opened (permission denied)"_s;
        QTest::newRow("locked") << u"locked"_s << u"index.html cannot be opened (locked by another program)"_s;
    }
    void aFileThatCannotBeOpenedIsNamedWithTheReason() {
        QFETCH(QString, problem);
        QFETCH(QString, status);
        // Kept in a named variable so that the lock lasts until the test ends. An ignored return
        // value would be destroyed before the file is chosen. The problem is made first here, so
        // it is the choice that fails.
        std::optional<zor::fs::TFile> lock = MakeProblem(problem);
        Fixture.Choose(Fixture.Path);
        QCOMPARE(Zor->PathFile->text(), u"not possible open file"_s);
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        // A failed choice is told in the window only, without a message box.
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
    }

    void aCancelledChoiceKeepsTheStatus() {
        Fixture.Choose(Fixture.Path);
        const QString status = Zor->InfoBar->currentMessage();
        QVERIFY(!status.isEmpty());
        // An empty optional stands for a file dialog closed without a choice.
        Fixture.Choose(std::nullopt);
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
    }

    void protectingTellsWhereTheOriginalIsKept_data() {
        QTest::addColumn<bool>("makeBak");
        QTest::addColumn<QString>("status");
        QTest::newRow("with a backup") << true
                                       << u"index.html protected (strong); the original is kept as index.html.BAK"_s;
        QTest::newRow("without a backup") << false << u"index.html protected (strong); no backup was kept"_s;
    }
    void protectingTellsWhereTheOriginalIsKept() {
        QFETCH(bool, makeBak);
        QFETCH(QString, status);
        Fixture.Choose(Fixture.Path);
        // The box starts ticked, so a single click turns the backup off.
        if (!makeBak) TWindowFixture::ClickCheck(Zor->BAKcheck);
        TWindowFixture::TypePassword(u"x3/Kp9-ZqR2mWv8/Lt4c"_s);
        TWindowFixture::ClickButton(Zor->go);
        // Checked before waiting for the workers and again after, so a later step that overwrote
        // the outcome would be caught.
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Zor->InfoBar->currentMessage(), status);  // the finishing step leaves it
        QCOMPARE(QFileInfo::exists(Fixture.Path + u".BAK"_s), makeBak);
    }

    // Through a symbolic link the original is kept beside the file the link names, so the
    // status bar names that backup with its folder.
    void aBackupBesideALinksTargetIsNamedWithItsFolder() {
        // Skips the test on Windows, where the link made below would not lead to the target in the
        // same way.
        ZOR_POSIX_ONLY("QFile::link makes a shortcut, not a symbolic link, on Windows");
        const QString elsewhere = Fixture.Dir->filePath(u"pages"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        const QString target = elsewhere + u"/real.html"_s;
        WriteFile(target, OrdinaryPage);
        // QFile::link does not replace an existing file, so the page made by the fixture has to go
        // first.
        QFile::remove(Fixture.Path);
        QVERIFY(QFile::link(target, Fixture.Path));
        Fixture.Choose(Fixture.Path);
        TWindowFixture::TypePassword(u"x3/Kp9-ZqR2mWv8/Lt4c"_s);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(ReadFile(target + u".BAK"_s), OrdinaryPage);
        // The page is still called by the link's own name, index.html, while the backup is given
        // with its full path because it lies in another folder.
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"index.html protected (strong); the original is kept as "_s + target + u".BAK"_s);
    }

    // The refusal's own text, as in its message box, and after it why, where the window can tell.
    void aRefusalIsToldWithItsReason_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status");
        // For this problem the test never chooses a file, so the sentence has no file name to
        // begin with.
        QTest::newRow("no file chosen") << u"none"_s << u"pw"_s
                                        << u"Nothing protected: file not choose (no file chosen)"_s;
        QTest::newRow("gone since the choice")
            << u"missing"_s << u"pw"_s << u"index.html not protected: file not choose (no such file)"_s;
        QTest::newRow("read-only since the choice")
            << u"read-only"_s << u"pw"_s << u"index.html not protected: file not choose (permission denied)"_s;
        QTest::newRow("locked by another program")
            << u"locked"_s << u"pw"_s << u"index.html not protected: file not choose (locked by another program)"_s;
        // The empty problem name makes nothing go wrong with the file; only the password is
        // missing.
        QTest::newRow("empty password") << QString() << QString() << u"index.html not protected: enter password!"_s;
        QTest::newRow("backup name taken")
            << u"backup taken"_s << u"pw"_s
            << u"index.html not protected: cannot make .BAK file (index.html.BAK already exists)"_s;
        QTest::newRow("too big") << u"too big"_s << u"pw"_s
                                 << u"index.html not protected: file of big size (the file and its add-ons would "
                                    u"exceed 655,360 bytes)"_s;
        // The limit as a number: 256 x 1024 x 1024 = 268,435,456 bytes.
        QTest::newRow("too big for the strong page")
            << u"too big for the strong page"_s << u"pw"_s
            << u"index.html not protected: file of big size: a strong page holds at most 256 MiB (268,435,456 "
               u"bytes) with its add-ons"_s;
    }
    void aRefusalIsToldWithItsReason() {
        QFETCH(QString, problem);
        QFETCH(QString, password);
        QFETCH(QString, status);
        // The classic page's content buffer; the strong page's limit, in a sparse file.
        if (problem == u"too big"_s) {
            // The file alone already takes up the whole 655,360 bytes, so whatever is added to it
            // goes over.
            WriteFile(Fixture.Path, QByteArray(655360, 'x'));
            // Turns the strong page off, since the smaller limit applies to the classic page only.
            TWindowFixture::ClickCheck(Zor->strongCheck);
        }
        if (problem == u"too big for the strong page"_s) {
            WriteFile(Fixture.Path, QByteArray());
            // One byte over the limit, 268,435,457. Growing the emptied file by resizing avoids
            // writing that much data.
            QVERIFY(QFile::resize(Fixture.Path, static_cast<qint64>(zor::StrongContentLimit) + 1));
        }
        if (problem != u"none"_s) Fixture.Choose(Fixture.Path);
        // Made after the choice, so that the choice succeeds and the refusal comes from "go!".
        // With the two steps swapped, the choice itself would fail with another message.
        std::optional<zor::fs::TFile> lock = MakeProblem(problem);
        // Any existing file at this name is enough for the refusal; its content does not matter.
        if (problem == u"backup taken"_s) WriteFile(Fixture.Path + u".BAK"_s, "an earlier backup");
        TWindowFixture::TypePassword(password);
        TWindowFixture::ClickButton(Zor->go);
        // A count of exactly one also makes the access to the first message below valid.
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);  // the message box stays as it was
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        // Ties the two texts together: the bar's sentence must contain the box's text word for
        // word, and may add the file name and the reason around it.
        QVERIFY(status.contains(Fixture.Desktop->Messages.at(0).Text));
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        QCOMPARE(Zor->InfoBar->toolTip(), status);  // whole, also where the bar is too narrow
    }

    void aFailureIsToldWithTheSystemsText() {
#ifdef _WIN32
        ZOR_POSIX_ONLY("a file-size limit (RLIMIT_FSIZE) makes the write fail");
#else
        Fixture.Choose(Fixture.Path);
        TWindowFixture::TypePassword(u"secret"_s);
        // Turns the backup off, so that none has to be written under the size limit.
        TWindowFixture::ClickCheck(Zor->BAKcheck);
        // No file of this process may grow past 100 bytes: writing the page fails.
        TWindowFixture::ClickWithFileSizeLimit(Zor->go, 100);
        // The failure may arrive only after the click has returned, so this keeps processing
        // events until the message box has been recorded or the time runs out.
        QTRY_COMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"Protecting index.html failed: "_s + Fixture.Desktop->Messages.at(0).Text);
        QVERIFY(TWindowFixture::WaitForWorkers());
        // The same text again once the workers have ended: their finishing must not clear or
        // replace the failure.
        QCOMPARE(Zor->InfoBar->currentMessage(),
                 u"Protecting index.html failed: "_s + Fixture.Desktop->Messages.at(0).Text);
#endif
    }

    void restoringNamesTheBackupItWrote_data() {
        QTest::addColumn<bool>("protectWithBackup");
        QTest::addColumn<bool>("keepPage");
        QTest::addColumn<QString>("status");
        QTest::newRow("NAME.BAK free") << false << true
                                       << u"index.html restored; the protected page is kept as index.html.BAK"_s;
        // Protecting has already used index.html.BAK for the original, so the restore must pick
        // the next name, index.html.1.BAK, and not overwrite it.
        QTest::newRow("NAME.BAK holds the original")
            << true << true << u"index.html restored; the protected page is kept as index.html.1.BAK"_s;
        QTest::newRow("no backup") << true << false << u"index.html restored; no backup was kept"_s;
    }
    void restoringNamesTheBackupItWrote() {
        QFETCH(bool, protectWithBackup);
        QFETCH(bool, keepPage);
        QFETCH(QString, status);
        Fixture.Choose(Fixture.Path);
        if (!protectWithBackup) TWindowFixture::ClickCheck(Zor->BAKcheck);
        TWindowFixture::TypePassword(u"secret"_s);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        // Chosen again so that the window inspects the file as it is now, a protected page, before
        // it is restored.
        Fixture.Choose(Fixture.Path);
        if (!keepPage) TWindowFixture::ClickCheck(Zor->unBAKcheck);
        // Queued before the click, because restoring asks for the password through the desktop and
        // does not take it from the field.
        Fixture.Desktop->PasswordAnswers.append(u"secret"_s);
        TWindowFixture::ClickButton(Zor->goun);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
        // Told once the file has been inspected again, in place of what the inspection found.
        QCOMPARE(Zor->InfoBar->currentMessage(), status);
        // Shows that the inspection after the restore did take place, although its message is not
        // the one left in the bar.
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
    }

    void aRestoreRefusedIsToldWithItsMessage() {
        MakeProtectedPage(Fixture.Path);
        Fixture.Choose(Fixture.Path);
        Fixture.Desktop->PasswordAnswers.append(u"wrong"_s);
        TWindowFixture::ClickButton(Zor->goun);
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        // The reason is taken from the recorded box, so bar and box must agree whatever the
        // wording is.
        QCOMPARE(Zor->InfoBar->currentMessage(), u"index.html not restored: "_s + Fixture.Desktop->Messages.at(0).Text);
    }

    // A screen reader hears what the eye reads: the bar's name is its message (Qt announces a
    // change of name), and its own name again once the message is gone.
    void theMessageIsToldToScreenReaders() {
        Fixture.Choose(Fixture.Path);
        const QString message = Zor->InfoBar->currentMessage();
        QVERIFY(!message.isEmpty());
        QCOMPARE(AccessibleName(Zor->InfoBar), message);
        TWindowFixture::TypePassword(StrongPassphrase);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(AccessibleName(Zor->InfoBar),
                 u"index.html protected (strong); the original is kept as index.html.BAK"_s);
        // With no message left, the accessible name must fall back to the bar's own and the
        // tooltip must be emptied, or both would go on telling an old outcome.
        Zor->InfoBar->clearMessage();
        QCOMPARE(AccessibleName(Zor->InfoBar), u"status"_s);
        QVERIFY(Zor->InfoBar->toolTip().isEmpty());
    }

    // A message longer than the bar is whole in its tooltip and its name.
    void aLongMessageIsWholeInTheTooltipAndTheName() {
        // Ninety letters and ".html" make a name of 95 characters, meant to outgrow the bar.
        const QString path = Fixture.Dir->filePath(QString(90, u'n') + u".html"_s);
        WriteFile(path, OrdinaryPage);
        Fixture.Choose(path);
        const QString message = Zor->InfoBar->currentMessage();
        QVERIFY(message.startsWith(QString(90, u'n') + u".html: "_s));
        // Guards the test itself: if the message did fit, the two checks below would prove nothing
        // about long ones.
        QVERIFY(Zor->InfoBar->fontMetrics().horizontalAdvance(message) > Zor->InfoBar->width());
        QCOMPARE(Zor->InfoBar->toolTip(), message);
        QCOMPARE(AccessibleName(Zor->InfoBar), message);
    }

private:
    // Asks Qt for the text that assistive programs receive. The interface belongs to Qt and must
    // not be deleted here.
    static QString AccessibleName(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }

    // Makes Fixture.Path missing, read-only, or held by "another program" (the lock returned).
    std::optional<zor::fs::TFile> MakeProblem(const QString& problem) {
        if (problem == u"missing"_s) QFile::remove(Fixture.Path);
        if (problem == u"read-only"_s) MakeReadOnly(Fixture.Path);
        // Other names, such as "none", "too big" or an empty one, pass through without touching
        // the file; the calling test sets those cases up itself.
        if (problem != u"locked"_s) return std::nullopt;
        std::error_code error;
        auto lock = zor::fs::TFile::Open(Fixture.Path.toStdString(), zor::fs::TOpenMode::ReadOnlyExclusive, error);
        // Stops the whole run, since without the lock a test would go on to check a problem that
        // does not exist.
        if (!lock) qFatal("cannot lock %s", qPrintable(Fixture.Path));
        return lock;
    }

    // Tests that write no page of their own rely on the one the fixture puts at its path, which
    // the restore test expects to get back as the ordinary page.
    TPageFixture Fixture;
};

QTEST_MAIN(StatusBarTest)
#include "status_bar_test.moc"
