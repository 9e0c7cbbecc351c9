// SPDX-License-Identifier: MIT
// The window locks the file's folder as `zor` does while it protects or restores: a run of `zor`
// on the same folder at the same moment never costs a page or a backup.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include "window_fixture.h"
#include "zor/restore.h"

using namespace Qt::StringLiterals;

namespace {

// What the file holds now: the original, a page whose password restores the original, or else.
QString Holds(const QString& path) {
    const QByteArray bytes = ReadFile(path);
    if (bytes == OrdinaryPage) return u"original"_s;
    std::string original;
    const zor::TRestoreOutcome outcome =
        zor::RestoreFromPage(bytes.toStdString(), StrongPassphrase.toStdString(), original);
    if (outcome.Kind == zor::TRestoreKind::Restored && QByteArray::fromStdString(original) == OrdinaryPage)
        return u"page"_s;
    return u"something else"_s;
}

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

}  // namespace

class FolderLockTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Fixture.Create(u"index.html"_s);
        Fixture.Desktop->AnswerYes = true;
        PasswordFile = Fixture.Dir->filePath(u"password.txt"_s);
        WriteFile(PasswordFile, StrongPassphrase.toUtf8() + '\n');
    }
    void cleanup() { Fixture.Destroy(); }

    // Another run holds the folder (as `zor` would): the window waits as zor does, then leaves
    // the file as it is and says why; once the other run has ended, the same click works.
    void aFolderInUseIsLeftAsItIs_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("go!") << false;
        QTest::newRow("restore original") << true;
    }
    void aFolderInUseIsLeftAsItIs() {
        QFETCH(bool, restore);
        if (restore) Protect();
        Fixture.Choose(Fixture.Path);
        const QStringList files = FilesIn(Fixture.Dir->path());
        const QByteArray before = ReadFile(Fixture.Path);
        {
            zor::fs::TFolderLocks otherRun;
            std::error_code error;
            QVERIFY(otherRun.Lock(Fixture.Dir->path().toStdString(), 0, error));
            QElapsedTimer waited;
            waited.start();
            Click(restore);
            QVERIFY(waited.elapsed() >= zor::fs::FolderLockWaitMilliseconds);
            QVERIFY(TWindowFixture::WaitForWorkers());
            QCOMPARE(ReadFile(Fixture.Path), before);
            QCOMPARE(FilesIn(Fixture.Dir->path()), files);
            QCOMPARE(Fixture.Desktop->Messages.size(), 1);
            QCOMPARE(Fixture.Desktop->Messages.at(0).Text, u"in use by another zor run"_s);
            QCOMPARE(Zor->InfoBar->currentMessage(), restore
                                                         ? u"index.html not restored: in use by another zor run"_s
                                                         : u"index.html not protected: in use by another zor run"_s);
        }
        Click(restore);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Holds(Fixture.Path), restore ? u"original"_s : u"page"_s);
        // The window let the folder go again as soon as it was done.
        zor::fs::TFolderLocks afterwards;
        std::error_code error;
        QVERIFY(afterwards.Lock(Fixture.Dir->path().toStdString(), 0, error));
    }

    // The window and `zor` on one file at the same moment, round after round, each starting a
    // little before or after the other: one of them protects (or restores) it and the other is
    // refused, and the original and the page are each kept once.
    void theWindowAndZorAtOnceLoseNothing() {
        QRandomGenerator random(20270104);
        for (int round = 0; round < 60; ++round) {
            const QString tag = u"round %1"_s.arg(round);
            QFile::remove(Fixture.Path + u".BAK"_s);
            QFile::remove(Fixture.Path + u".1.BAK"_s);
            QFile::remove(Fixture.Path + u".2.BAK"_s);
            WriteFile(Fixture.Path, OrdinaryPage);

            // Both protect: one page, its original kept as index.html.BAK, one of the two told "protected".
            Fixture.Choose(Fixture.Path);
            const bool zorProtected = AtOnceWithZor({u"protect"_s, u"--classic"_s}, false, random.bounded(6000U));
            const bool windowProtected = Zor->InfoBar->currentMessage().startsWith(u"index.html protected"_s);
            QVERIFY2(zorProtected != windowProtected, qPrintable(tag + u": "_s + Zor->InfoBar->currentMessage()));
            QVERIFY2(Holds(Fixture.Path) == u"page"_s, qPrintable(tag));
            QVERIFY2(ReadFile(Fixture.Path + u".BAK"_s) == OrdinaryPage, qPrintable(tag));
            const QByteArray page = ReadFile(Fixture.Path);

            // Both restore: the original back, the page kept once as index.html.1.BAK, the first backup kept.
            Fixture.Choose(Fixture.Path);
            Fixture.Desktop->Messages.clear();
            Fixture.Desktop->PasswordAnswers = {StrongPassphrase};
            const bool zorRestored = AtOnceWithZor({u"restore"_s}, true, random.bounded(6000U));
            const bool windowRestored = Zor->InfoBar->currentMessage().startsWith(u"index.html restored"_s);
            QVERIFY2(zorRestored != windowRestored, qPrintable(tag + u": "_s + Zor->InfoBar->currentMessage()));
            QVERIFY2(Holds(Fixture.Path) == u"original"_s, qPrintable(tag));
            QVERIFY2(ReadFile(Fixture.Path + u".BAK"_s) == OrdinaryPage, qPrintable(tag));
            QVERIFY2(ReadFile(Fixture.Path + u".1.BAK"_s) == page, qPrintable(tag));
            QCOMPARE(FilesIn(Fixture.Dir->path()),
                     (QStringList{u"index.html"_s, u"index.html.1.BAK"_s, u"index.html.BAK"_s, u"password.txt"_s}));
            Fixture.Desktop->Messages.clear();
        }
    }

private:
    // The window's "go!" with the classic page, or its "restore original".
    void Click(bool restore) {
        if (restore) {
            Fixture.Desktop->PasswordAnswers = {StrongPassphrase};
            TWindowFixture::ClickButton(Zor->goun);
            return;
        }
        if (Zor->strongCheck->isChecked()) TWindowFixture::ClickCheck(Zor->strongCheck);
        TWindowFixture::TypePassword(StrongPassphrase);
        TWindowFixture::ClickButton(Zor->go);
    }

    void Protect() {
        Fixture.Choose(Fixture.Path);
        Click(false);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QFile::remove(Fixture.Path + u".BAK"_s);
        Fixture.Desktop->Messages.clear();
        QCOMPARE(Holds(Fixture.Path), u"page"_s);
    }

    // Runs `zor ARGUMENTS --password-file FILE index.html` and, `delayMicroseconds` after it was
    // started, the window's click; true when zor says it did its work on the file.
    bool AtOnceWithZor(QStringList arguments, bool restore, quint32 delayMicroseconds) {
        if (!restore) {
            if (Zor->strongCheck->isChecked()) TWindowFixture::ClickCheck(Zor->strongCheck);
            TWindowFixture::TypePassword(StrongPassphrase);
        }
        QProcess zor;
        zor.setWorkingDirectory(Fixture.Dir->path());
        arguments << u"--password-file"_s << PasswordFile << u"index.html"_s;
        zor.start(QStringLiteral(ZOR_CLI), arguments);
        if (!zor.waitForStarted()) qFatal("cannot start zor");
        QThread::usleep(delayMicroseconds);
        if (restore) {
            Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel5);
            QTest::mouseClick(Zor->goun, Qt::LeftButton);
        } else {
            Zor->Zorpc1->setCurrentWidget(Zor->Zorpanel4);
            QTest::mouseClick(Zor->go, Qt::LeftButton);
        }
        if (!TWindowFixture::WaitForWorkers()) qFatal("the window's workers did not end");
        // The window's event loop may have seen it end already.
        if (zor.state() != QProcess::NotRunning && !zor.waitForFinished(20000)) qFatal("zor did not end");
        const QString told = QString::fromUtf8(zor.readAllStandardOutput());
        return told.contains(restore ? u"index.html: restored"_s : u"index.html: protected"_s);
    }

    TPageFixture Fixture;
    QString PasswordFile;
};

QTEST_MAIN(FolderLockTest)
#include "folder_lock_test.moc"
