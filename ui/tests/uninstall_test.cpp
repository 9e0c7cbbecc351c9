// SPDX-License-Identifier: MIT
// "restore original" on the uninstall page: a page protected in the window, restored in the window.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include "window_fixture.h"

using namespace Qt::StringLiterals;

class UninstallTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Fixture.Create(u"page.html"_s);
        // The pages here are written with short passwords: "go!" asks first, and is told to write
        // them anyway (the question itself is tested in password_test).
        Fixture.Desktop->AnswerYes = true;
    }
    void cleanup() { Fixture.Destroy(); }

    void restoreGivesBackTheOriginal_data() {
        QTest::addColumn<bool>("onlyCrypt");
        QTest::addColumn<QString>("addOn");
        const QStringList addOns = {
            QString(),           u"fullscreen"_s, u"CommentsCheck"_s, u"rightbuttonCheck"_s, u"textselectCheck"_s,
            u"statusbarCheck"_s, u"timerCheck"_s, u"newwinCheck"_s};
        QTest::addColumn<bool>("strong");
        for (const bool onlyCrypt : {false, true}) {
            for (const QString& addOn : addOns) {
                const QString tag =
                    (onlyCrypt ? u"only crypt, "_s : u"password, "_s) + (addOn.isEmpty() ? u"no add-on"_s : addOn);
                QTest::newRow(tag.toUtf8().constData()) << onlyCrypt << addOn << false;
            }
        }
        // Each strong page costs a key derivation on each side: a few add-ons stand for all.
        for (const QString& addOn : {QString(), u"CommentsCheck"_s, u"newwinCheck"_s}) {
            const QString tag = u"strong, "_s + (addOn.isEmpty() ? u"no add-on"_s : addOn);
            QTest::newRow(tag.toUtf8().constData()) << false << addOn << true;
        }
    }
    void restoreGivesBackTheOriginal() {
        QFETCH(bool, onlyCrypt);
        QFETCH(QString, addOn);
        QFETCH(bool, strong);
        ProtectInTheWindow(onlyCrypt, addOn, u"s\u00e9cret"_s, strong);

        Fixture.Desktop->PasswordAnswers.append(u"s\u00e9cret"_s);
        TWindowFixture::ClickButton(Zor->goun);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Fixture.Desktop->PasswordQuestions, onlyCrypt ? 0 : 1);
        QVERIFY2(Fixture.Desktop->Messages.isEmpty(), qPrintable(Fixture.Desktop->Messages.value(0).Text));
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
        QCOMPARE(Zor->filesizeold->text(), QString::number(OrdinaryPage.size()));
        QVERIFY(Zor->install->isChecked());
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel4));
        QVERIFY(!Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(!Zor->goun->isEnabled());
        QVERIFY(Zor->go->isEnabled());
    }

    // The uninstall page's own box decides, on the page the user sees; "make .BAK" of the
    // options page (hidden while restoring) has no say.
    void restoreKeepsThePageAsItsOwnBoxSays_data() {
        QTest::addColumn<bool>("makeBak");
        QTest::addColumn<bool>("keepPage");
        QTest::newRow("both ticked") << true << true;
        QTest::newRow("only the uninstall page's box ticked") << false << true;
        QTest::newRow("only make .BAK ticked") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void restoreKeepsThePageAsItsOwnBoxSays() {
        QFETCH(bool, makeBak);
        QFETCH(bool, keepPage);
        ProtectInTheWindow(false, QString(), u"secret"_s);
        const QByteArray protectedPage = ReadFile(Fixture.Path);
        if (makeBak) TWindowFixture::ClickCheck(Zor->BAKcheck);  // ticked again, as at start
        QCOMPARE(Zor->BAKcheck->isChecked(), makeBak);
        QVERIFY(Zor->unBAKcheck->isChecked());  // ticked at start
        TWindowFixture::ShowPageOf(Zor->goun);
        QVERIFY(Zor->unBAKcheck->isVisible());  // on the page of "restore original"
        if (!keepPage) TWindowFixture::ClickCheck(Zor->unBAKcheck);
        QCOMPARE(Zor->unBAKcheck->isChecked(), keepPage);
        Fixture.Desktop->PasswordAnswers.append(u"secret"_s);
        TWindowFixture::ClickButton(Zor->goun);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
        QCOMPARE(QFileInfo::exists(Fixture.Path + u".BAK"_s), keepPage);
        if (keepPage) QCOMPARE(ReadFile(Fixture.Path + u".BAK"_s), protectedPage);
        QCOMPARE(QDir(Fixture.Dir->path()).entryList(QDir::Files).size(), keepPage ? 2 : 1);
    }

    void theUninstallPageHoldsItsBoxBesideRestoreOriginal() {
        QCOMPARE(Zor->unBAKcheck->parentWidget(), Zor->Zorpanel5);
        QCOMPARE(Zor->unBAKcheck->text(), u"keep the protected page as .BAK"_s);
        QVERIFY(Zor->unBAKcheck->isChecked());
        // On the line of "restore original", left of it.
        QVERIFY(Zor->unBAKcheck->geometry().right() < Zor->goun->x());
        QVERIFY(Zor->unBAKcheck->y() >= Zor->goun->y());
        QVERIFY(Zor->unBAKcheck->geometry().bottom() <= Zor->goun->geometry().bottom());
    }

    // With the window's defaults (both backup boxes ticked) protecting leaves the original
    // as page.html.BAK, and the restore keeps the protected page beside it under a numbered name.
    void restoreWithDefaultBackupsAfterProtectingWithThem() {
        Fixture.Choose(Fixture.Path);
        QVERIFY(Zor->BAKcheck->isChecked());
        QVERIFY(Zor->unBAKcheck->isChecked());
        for (const QChar c : u"secret"_s)
            QTest::sendKeyEvent(QTest::Click, Zor->pswEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        const QByteArray protectedPage = ReadFile(Fixture.Path);
        Fixture.Choose(Fixture.Path);
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);

        Fixture.Desktop->PasswordAnswers.append(u"secret"_s);
        TWindowFixture::ClickButton(Zor->goun);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY2(Fixture.Desktop->Messages.isEmpty(), qPrintable(Fixture.Desktop->Messages.value(0).Text));
        QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
        QCOMPARE(ReadFile(Fixture.Path + u".BAK"_s), OrdinaryPage);
        QCOMPARE(ReadFile(Fixture.Path + u".1.BAK"_s), protectedPage);
        QCOMPARE(Zor->zorstatedold->text(), u"not stated"_s);
    }

    void wrongPasswordChangesNothing_data() {
        QTest::addColumn<bool>("strong");
        QTest::newRow("classic") << false;
        QTest::newRow("strong") << true;
    }
    void wrongPasswordChangesNothing() {
        QFETCH(bool, strong);
        ProtectInTheWindow(false, QString(), u"secret"_s, strong);
        const QByteArray protectedPage = ReadFile(Fixture.Path);
        QVERIFY(Zor->unBAKcheck->isChecked());  // not even a backup is made
        Fixture.Desktop->PasswordAnswers.append(u"Secret"_s);
        TWindowFixture::ClickButton(Zor->goun);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QVERIFY(Fixture.Desktop->Messages.at(0).Text.contains(u"password"_s));
        QVERIFY(Fixture.Desktop->Messages.at(0).Icon == toolkit::TMessageIcon::Error);
        QCOMPARE(ReadFile(Fixture.Path), protectedPage);
        QVERIFY(!QFileInfo::exists(Fixture.Path + u".BAK"_s));
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);
        QVERIFY(Zor->goun->isEnabled());
    }

    void cancelledPasswordQuestionChangesNothing() {
        ProtectInTheWindow(false, QString(), u"secret"_s);
        const QByteArray protectedPage = ReadFile(Fixture.Path);
        Fixture.Desktop->PasswordAnswers.append(std::nullopt);
        TWindowFixture::ClickButton(Zor->goun);
        QCOMPARE(Fixture.Desktop->PasswordQuestions, 1);
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        QCOMPARE(ReadFile(Fixture.Path), protectedPage);
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);
    }

    void restoreIsOfferedOnlyForAProtectedPage() {
        Fixture.Choose(Fixture.Path);
        QVERIFY(!Zor->goun->isEnabled());
        ProtectInTheWindow(false, QString(), u"secret"_s);
        QVERIFY(Zor->goun->isEnabled());
    }

private:
    // The original at Fixture.Path protected through the window and chosen again, so it shows "stated".
    void ProtectInTheWindow(bool onlyCrypt, const QString& addOn, const QString& password, bool strong = false) {
        Fixture.Choose(Fixture.Path);
        // "strong encryption" is ticked at start; "only crypt" is offered once it is unticked.
        if (Zor->strongCheck->isChecked() != strong) TWindowFixture::ClickCheck(Zor->strongCheck);
        if (onlyCrypt) TWindowFixture::ClickCheck(Zor->cryptCheck);
        QCOMPARE(Zor->strongCheck->isChecked(), strong);
        if (!addOn.isEmpty()) TWindowFixture::ClickCheck(TWindowFixture::Find<QCheckBox>(addOn));
        if (addOn == u"CommentsCheck"_s) Zor->comments->SetText(u"first line\nsecond line"_s);
        if (!onlyCrypt) {
            Zor->pswEdit->clear();
            for (const QChar c : password)
                QTest::sendKeyEvent(QTest::Click, Zor->pswEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        TWindowFixture::ClickCheck(Zor->BAKcheck);  // the page replaces the file, no backup
        QVERIFY(!Zor->BAKcheck->isChecked());
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY2(Fixture.Desktop->Messages.isEmpty(), qPrintable(Fixture.Desktop->Messages.value(0).Text));
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(ReadFile(Fixture.Path) != OrdinaryPage);
        QCOMPARE(ReadFile(Fixture.Path).contains("id=\"zor-header\""), strong);
        Fixture.Choose(Fixture.Path);
        QCOMPARE(Zor->zorstatedold->text(), u"stated"_s);
        QVERIFY(Zor->Zorpc1->TabShown(Zor->Zorpanel5));
        QVERIFY(Zor->goun->isEnabled());
    }

    TPageFixture Fixture;
};

QTEST_MAIN(UninstallTest)
#include "uninstall_test.moc"
