// SPDX-License-Identifier: MIT
// The password: a masked field with "show" beside it, in the window and in its dialogs; a
// passphrase written whole on the strong page; the classic page's limit told, never cut; and
// the question before a page is written with a weak password.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "answer_modal.h"
#include "password_limits.h"
#include "status_text.h"
#include "toolkit/password_dialog.h"
#include "toolkit/password_field.h"
#include "window_fixture.h"
#include "zor/page_writer.h"
#include "zor/password_strength.h"
#include "zor/restore.h"
#include "zor/site_access.h"
#include "zor/strong_key.h"

using namespace Qt::StringLiterals;

namespace {

// 38 characters, strong for both pages.
const QString Passphrase = u"seven wooden ladders lean on a quiet barn"_s.left(38);

// What the engine gets back from the page with `password`: the original, or nothing.
std::optional<QByteArray> Opened(const QByteArray& page, const QString& password) {
    std::string original;
    const zor::TRestoreOutcome outcome = zor::RestoreFromPage(page.toStdString(), password.toStdString(), original);
    if (outcome.Kind != zor::TRestoreKind::Restored) return std::nullopt;
    return QByteArray::fromStdString(original);
}

bool Masked(QLineEdit* field) {
    return field->echoMode() == QLineEdit::Password &&
           QAccessible::queryAccessibleInterface(field)->state().passwordEdit;
}

}  // namespace

class PasswordTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Fixture.Create(u"index.html"_s); }
    void cleanup() {
        toolkit::SetDesktop(Fixture.Desktop.get());
        Fixture.Destroy();
    }

    void theWindowsFieldIsMaskedWithShowBeside() {
        TWindowFixture::TypePassword(u"typed"_s);
        QVERIFY(Masked(Zor->pswEdit));
        QCOMPARE(Zor->pswEdit->accessibleName(), u"password"_s);
        QVERIFY(Zor->pswEdit->displayText() != u"typed"_s);
        QCOMPARE(Zor->pswShow->parentWidget(), Zor->psw);
        QCOMPARE(Zor->pswShow->text(), u"show"_s);
        QVERIFY(Zor->pswShow->x() > Zor->pswEdit->geometry().right());
        TWindowFixture::ClickCheck(Zor->pswShow);
        QCOMPARE(Zor->pswEdit->displayText(), u"typed"_s);
        TWindowFixture::ClickCheck(Zor->pswShow);
        QVERIFY(Masked(Zor->pswEdit));
        QCOMPARE(Zor->pswEdit->text(), u"typed"_s);
    }

    // The questions for a password, as the system desktop shows them, are masked with "show" too.
    void theWindowsDialogsAskForThePasswordMasked_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("restore original") << u"restore original"_s;
        QTest::newRow("Copy share link") << u"Copy share link"_s;
    }
    void theWindowsDialogsAskForThePasswordMasked() {
        QFETCH(QString, action);
        if (action == u"restore original"_s) {
            MakeProtectedPage(Fixture.Path);
        } else {
            zor::TProtectSettings settings;
            settings.Password = "secret";
            settings.Format = zor::TPageFormat::Strong;
            settings.StrongSite = zor::NewSite(zor::DeriveStrongKey("secret", 1000), "password");
            WriteFile(Fixture.Path,
                      QByteArray::fromStdString(zor::ProtectToString(OrdinaryPage.toStdString(), settings)));
        }
        Fixture.Choose(Fixture.Path);
        const QByteArray before = ReadFile(Fixture.Path);
        toolkit::SetDesktop(nullptr);
        bool asked = false;
        bool masked = false;
        bool showBeside = false;
        const auto answering = AnswerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<toolkit::TPasswordDialog*>(window);
            if (dialog == nullptr) return;
            asked = dialog->windowTitle() == action;
            masked = Masked(dialog->Field());
            showBeside = dialog->ShowBox()->isVisible() && !dialog->ShowBox()->isChecked();
        });
        if (action == u"restore original"_s) {
            TWindowFixture::ClickButton(Zor->goun);
        } else {
            Zor->copyLink1->trigger();
        }
        QVERIFY(asked);
        QVERIFY(masked);
        QVERIFY(showBeside);
        QCOMPARE(ReadFile(Fixture.Path), before);  // the question cancelled
    }

    // The strong page's field takes a passphrase, and the page opens with exactly what was typed:
    // not with its first 32 characters.
    void aPassphraseIsWrittenWhole_data() {
        QTest::addColumn<QString>("passphrase");
        QTest::newRow("38 characters") << Passphrase;
        QTest::newRow("non-ASCII past the 32nd") << Passphrase.left(33) + u"\u00fcber\u20ac"_s;
        QTest::newRow("1,024 characters") << QString(Passphrase + u" "_s).repeated(30).left(1024);
    }
    void aPassphraseIsWrittenWhole() {
        QFETCH(QString, passphrase);
        Fixture.Choose(Fixture.Path);
        QVERIFY(Zor->strongCheck->isChecked());
        TWindowFixture::ShowPageOf(Zor->pswEdit);
        Zor->pswEdit->setFocus();
        for (const QChar c : passphrase)
            QTest::sendKeyEvent(QTest::Click, Zor->pswEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(Zor->pswEdit->text(), passphrase);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        QVERIFY(Fixture.Desktop->Questions.isEmpty());
        const QByteArray page = ReadFile(Fixture.Path);
        QVERIFY(page.contains("zor-strong:"));
        QCOMPARE(Opened(page, passphrase), std::optional<QByteArray>(OrdinaryPage));
        QCOMPARE(Opened(page, passphrase.left(32)), std::nullopt);
        QCOMPARE(Opened(page, passphrase.chopped(1)), std::nullopt);
    }

    // The classic page keeps its 32 characters: "go!" refuses more with a message and leaves the
    // file and the typed password as they were.
    void theClassicPageRefusesMoreThan32Characters_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("onlyCrypt");
        QTest::addColumn<bool>("written");
        QTest::newRow("32 characters") << 32 << false << true;
        QTest::newRow("33 characters") << 33 << false << false;
        QTest::newRow("38 characters") << 38 << false << false;
        QTest::newRow("38 characters left in the field for only crypt") << 38 << true << true;
    }
    void theClassicPageRefusesMoreThan32Characters() {
        QFETCH(int, length);
        QFETCH(bool, onlyCrypt);
        QFETCH(bool, written);
        Fixture.Choose(Fixture.Path);
        TWindowFixture::ClickCheck(Zor->strongCheck);
        const QString typed = QString(Passphrase + Passphrase).left(length);
        TWindowFixture::TypePassword(typed);
        if (onlyCrypt) TWindowFixture::ClickCheck(Zor->cryptCheck);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Fixture.Desktop->Questions.isEmpty());
        QCOMPARE(Zor->pswEdit->text(), typed);
        const QByteArray page = ReadFile(Fixture.Path);
        if (written) {
            QVERIFY(Fixture.Desktop->Messages.isEmpty());
            QVERIFY(page != OrdinaryPage);
            if (!onlyCrypt) QCOMPARE(Opened(page, typed), std::optional<QByteArray>(OrdinaryPage));
            return;
        }
        const QString message = ClassicPasswordTooLongText(length);
        QVERIFY(message.contains(u"at most 32 characters"_s));
        QVERIFY(message.contains(u"this one has "_s + QString::number(length)));
        QCOMPARE(Fixture.Desktop->Messages.size(), 1);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Caption, u"Error!"_s);
        QCOMPARE(Fixture.Desktop->Messages.at(0).Text, message);
        QCOMPARE(Zor->InfoBar->currentMessage(), u"index.html not protected: "_s + message);
        QCOMPARE(page, OrdinaryPage);
        QVERIFY(!QFileInfo::exists(Fixture.Path + u".BAK"_s));
        QVERIFY(Zor->go->isEnabled());
    }

    // The hint on the field judges every character typed, not only the first 32.
    void theStrengthEstimateSeesTheWholePassphrase() {
        if (!zor::EstimatedGuessesLog10("sunshine"))
            QSKIP("this build has no password-strength estimate, so it warns of nothing");
        const QString weakStart = QString(32, u'a');
        TWindowFixture::TypePassword(weakStart);
        QVERIFY2(Zor->pswEdit->toolTip().startsWith(u"password strength: weak"_s), qPrintable(Zor->pswEdit->toolTip()));
        QTest::keyClicks(Zor->pswEdit, u" x3/Kp9-ZqR2mWv8"_s);
        QVERIFY2(Zor->pswEdit->toolTip().startsWith(u"password strength: strong"_s),
                 qPrintable(Zor->pswEdit->toolTip()));
    }

    // "go!" with a weak password asks first, in the engine's words, and its default answer writes
    // nothing at all; told to write anyway it writes, and the status bar repeats the warning.
    void aWeakPasswordIsAskedAboutBeforeAnythingIsWritten_data() {
        QTest::addColumn<bool>("strong");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("words");
        // A backup name that is the file itself, left by a run that was interrupted: the job takes it.
        QTest::addColumn<bool>("backupLeft");
        const QString card = u"The password is weak: it could be guessed in less than a second by one graphics card"_s;
        const QString classic = u"The password is weak: about 10^"_s;
        QTest::newRow("strong, the default answer") << true << false << card << false;
        QTest::newRow("strong, written anyway") << true << true << card << false;
        QTest::newRow("classic, the default answer") << false << false << classic << false;
        QTest::newRow("classic, written anyway") << false << true << classic << false;
        QTest::newRow("a backup left as the file, the default answer") << true << false << card << true;
        QTest::newRow("a backup left as the file, written anyway") << true << true << card << true;
    }
    void aWeakPasswordIsAskedAboutBeforeAnythingIsWritten() {
        if (!zor::EstimatedGuessesLog10("sunshine"))
            QSKIP("this build has no password-strength estimate, so it warns of nothing");
        QFETCH(bool, strong);
        QFETCH(bool, accepted);
        QFETCH(QString, words);
        QFETCH(bool, backupLeft);
        if (backupLeft)
            std::filesystem::create_hard_link(Fixture.Path.toStdU16String(),
                                              (Fixture.Path + u".BAK"_s).toStdU16String());
        Fixture.Choose(Fixture.Path);
        if (!strong) TWindowFixture::ClickCheck(Zor->strongCheck);
        TWindowFixture::TypePassword(u"sunshine"_s);
        int saltsDrawn = 0;
        Zor->RandomSource = [&saltsDrawn](std::uint8_t* bytes, std::size_t size) {
            ++saltsDrawn;
            std::fill(bytes, bytes + size, std::uint8_t{7});
        };
        const std::uint32_t stamp = FileStamp(Fixture.Path);
        if (accepted) Fixture.Desktop->YesNoAnswers = {true};
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());

        QCOMPARE(Fixture.Desktop->Questions.size(), 1);
        const QString question = Fixture.Desktop->Questions.at(0).Text;
        QVERIFY2(question.startsWith(words), qPrintable(question));
        QVERIFY2(question.endsWith(u"Write the page with this password anyway?"_s), qPrintable(question));
        const std::string warning = *zor::WeakPasswordWarning(
            "sunshine", strong ? std::optional<std::uint32_t>(zor::StrongDefaultIterations) : std::nullopt);
        QCOMPARE(question, WeakPasswordQuestion(QString::fromStdString(warning)));
        QVERIFY(Fixture.Desktop->Messages.isEmpty());
        if (!accepted) {
            QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
            QCOMPARE(FileStamp(Fixture.Path), stamp);
            QCOMPARE(QFileInfo::exists(Fixture.Path + u".BAK"_s), backupLeft);
            QCOMPARE(saltsDrawn, 0);  // asked before the key is derived, too
            QCOMPARE(Zor->InfoBar->currentMessage(), u"index.html left as it was"_s);
            QVERIFY(Zor->go->isEnabled());
            QVERIFY(Zor->testhtml->isHidden());
            return;
        }
        const QByteArray page = ReadFile(Fixture.Path);
        QCOMPARE(page.contains("zor-strong:"), strong);
        QCOMPARE(Opened(page, u"sunshine"_s), std::optional<QByteArray>(OrdinaryPage));
        QCOMPARE(ReadFile(Fixture.Path + u".BAK"_s), OrdinaryPage);
        QVERIFY(Zor->InfoBar->currentMessage().endsWith(u"; warning: "_s + QString::fromStdString(warning)));
        QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
    }

    // Where nothing would be written the question is not asked: the job's own refusal comes first.
    void noQuestionWhereNothingWeakWouldBeWritten_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");  // empty: written without a question
        QTest::newRow("a strong passphrase") << u"strong"_s << QString();
        QTest::newRow("only crypt") << u"only crypt"_s << QString();
        QTest::newRow("no file chosen") << u"no file"_s << u"file not choose"_s;
        QTest::newRow("no comments to insert") << u"no comments"_s << u"enter comments"_s;
        const QString backupTaken = u"cannot make .BAK file (index.html.BAK already exists)"_s;
        QTest::newRow("backup name taken, strong") << u"backup taken"_s << backupTaken;
        QTest::newRow("backup name taken, classic") << u"backup taken, classic"_s << backupTaken;
    }
    void noQuestionWhereNothingWeakWouldBeWritten() {
        QFETCH(QString, state);
        QFETCH(QString, message);
        if (state != u"no file"_s) Fixture.Choose(Fixture.Path);
        TWindowFixture::TypePassword(state == u"strong"_s ? Passphrase : u"sunshine"_s);
        if (state == u"only crypt"_s) {
            TWindowFixture::ClickCheck(Zor->strongCheck);
            TWindowFixture::ClickCheck(Zor->cryptCheck);
        }
        if (state == u"no comments"_s) {
            TWindowFixture::ClickCheck(Zor->CommentsCheck);
            Zor->comments->clear();
        }
        const QByteArray otherFile = "kept by the user\n";
        if (state.startsWith(u"backup taken"_s)) WriteFile(Fixture.Path + u".BAK"_s, otherFile);
        if (state == u"backup taken, classic"_s) TWindowFixture::ClickCheck(Zor->strongCheck);
        const std::uint32_t stamp = FileStamp(Fixture.Path);
        TWindowFixture::ClickButton(Zor->go);
        QVERIFY(TWindowFixture::WaitForWorkers());
        QVERIFY(Fixture.Desktop->Questions.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(Fixture.Desktop->Messages.isEmpty());
            QCOMPARE(Zor->zorstatednew->text(), u"stated"_s);
        } else {
            QCOMPARE(Fixture.Desktop->Messages.size(), 1);
            QCOMPARE(Fixture.Desktop->Messages.at(0).Text, message);
            QCOMPARE(ReadFile(Fixture.Path), OrdinaryPage);
            QCOMPARE(FileStamp(Fixture.Path), stamp);
        }
        if (state.startsWith(u"backup taken"_s)) QCOMPARE(ReadFile(Fixture.Path + u".BAK"_s), otherFile);
    }

private:
    TPageFixture Fixture;
};

QTEST_MAIN(PasswordTest)
#include "password_test.moc"
