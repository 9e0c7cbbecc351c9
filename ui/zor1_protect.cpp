// SPDX-License-Identifier: MIT
// "go!": the option controls into a settings record, the job, and its outcome on the window;
// then the finishing step of the bar.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

#include "folder_lock.h"
#include "password_limits.h"
#include "status_text.h"
#include "toolkit/desktop.h"
#include "toolkit/message_box.h"
#include "toolkit/off_thread.h"
#include "toolkit/text.h"
#include "zor/file_system.h"
#include "zor/password.h"
#include "zor/password_strength.h"
#include "zor/protect_job.h"
#include "zor/site_access.h"
#include "zor/strong_page_writer.h"
#include "zor1.h"
#include "zor_threads.h"

using namespace Qt::StringLiterals;

zor::TProtectSettings TZor::ProtectSettingsFromControls() const {
    using toolkit::EngineText;
    zor::TProtectSettings settings;
    // The page numbers the password by UTF-16 units; non-ASCII units get their own byte.
    settings.Password = zor::PasswordBytesFromUtf16(pswEdit->text().toStdU16String());
    settings.OnlyCrypt = cryptCheck->isChecked();
    settings.NewWindow = newwinCheck->isChecked();
    settings.WindowWidth = EngineText(Width->EditText());
    settings.WindowHeight = EngineText(Height->EditText());
    settings.ShowToolbar = toolbar->isChecked();
    settings.ShowLocation = location->isChecked();
    settings.ShowStatus = status->isChecked();
    settings.ShowMenubar = menubar->isChecked();
    settings.ShowScrollbars = scrollbars->isChecked();
    settings.AllowResize = resizable->isChecked();
    settings.Fullscreen = fullscreen->isChecked();
    settings.InsertComments = CommentsCheck->isChecked();
    settings.CommentsText = EngineText(comments->Text());
    settings.DisableRightButton = rightbuttonCheck->isChecked();
    settings.DisableTextSelection = textselectCheck->isChecked();
    // A box ticked before the timer was turned on keeps its tick but does not count.
    settings.DisableStatusBarText = statusbarCheck->isChecked() && statusbarCheck->isEnabled();
    settings.ViewTimer = timerCheck->isChecked();
    settings.TimerMinutes = EngineText(mintime->text());
    settings.TimerSeconds = EngineText(sectime->text());
    settings.TimerUrl = EngineText(http->text());
    settings.MakeBak = BAKcheck->isChecked();
    settings.KeepDateTime = datecheck->isChecked();
    settings.Format = strongCheck->isChecked() ? zor::TPageFormat::Strong : zor::TPageFormat::Classic;
    return settings;
}

namespace {

// Why the job refused, where the window can tell: the file, its backup name, or its size.
QString RefusalReason(const QString& path, const std::string& message) {
    if (message == zor::TextFileNotChosen || message == zor::TextCannotOpen) return OpenProblem(path);
    if (message == zor::TextCannotMakeBak) return BackupProblem(path);
    if (message == zor::TextBigSize) return TooBigReason();
    return {};
}

// The file the job's backup name is made from: a symbolic link's target, as the job does.
QString BackupPathOf(const QString& path) {
    try {
        return QFile::decodeName(QByteArray::fromStdString(zor::fs::ResolveSymbolicLinks(toolkit::NativePath(path)))) +
               u".BAK"_s;
    } catch (const std::system_error&) {
        return path + u".BAK"_s;
    }
}

// The job's backup name held by another file, so the job would refuse; a name that is already
// the file itself (left by a run that was interrupted) the job takes. Only to spare a question:
// the job checks the name again when it makes the backup.
bool BackupNameTaken(const QString& path, const zor::TProtectSettings& settings) {
    if (!settings.MakeBak) return false;
    try {
        const std::string target = zor::fs::ResolveSymbolicLinks(toolkit::NativePath(path));
        zor::fs::TFileIdentity backup, file;
        std::error_code error;
        if (!zor::fs::IdentityOfName(target + ".BAK", backup, error)) return false;
        return !zor::fs::IdentityOfName(target, file, error) || !backup.SameFileAs(file);
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

bool TZor::ConfirmUnusualName(const QString& path) {
    if (LooksLikeHtmlPage(path) || !QFileInfo(path).isFile() || path == ConfirmedUnusualName) return true;
    if (!toolkit::Desktop().AskYesNo(this, u"Zor-html"_s, NotHtmlQuestion(path))) return false;
    ConfirmedUnusualName = path;
    return true;
}

void TZor::goClick() {
    const QString path = PathFile->text();
    // Only a chosen file has a name worth telling; the path field may hold a message instead.
    const QString shownPath = QFileInfo(path).isAbsolute() ? path : QString();
    if (!ConfirmUnusualName(path)) {
        InfoBar->showMessage(LeftAsItWasText(path));
        return;
    }
    zor::TProtectSettings settings = ProtectSettingsFromControls();
    const bool strong = zor::UsesStrongPage(settings);
    const std::string typed = pswEdit->text().toStdString();
    // The field takes a passphrase; the classic page refuses one longer than its own limit
    // rather than keeping a part of it.
    if (!strong && !settings.OnlyCrypt && pswEdit->text().size() > ClassicPasswordMaxLength) {
        const QString message = ClassicPasswordTooLongText(pswEdit->text().size());
        toolkit::MessageBox(this, message, u"Error!"_s, toolkit::TMessageIcon::Error);
        InfoBar->showMessage(NotProtectedText(shownPath, message, QString()));
        return;
    }
    const std::optional<std::string> weak =
        settings.OnlyCrypt
            ? std::nullopt
            : zor::WeakPasswordWarning(
                  typed, strong ? std::optional<std::uint32_t>(zor::StrongDefaultIterations) : std::nullopt);
    // Asked before anything is written, and only where the job would write: a job that refuses
    // says why without the question first.
    std::int64_t size = 0;
    if (weak && zor::SettingsRefusal(settings) == nullptr && zor::ProbeFileSize(toolkit::NativePath(path), size) &&
        !BackupNameTaken(path, settings) &&
        !toolkit::Desktop().AskYesNo(this, u"Zor-html"_s, WeakPasswordQuestion(QString::fromStdString(*weak)))) {
        InfoBar->showMessage(LeftAsItWasText(path));
        return;
    }
    // One derivation per "go!", from the password's text as UTF-8; an empty one the job refuses.
    std::optional<zor::TStrongKey> strongKey;
    zor::ProtectOutcome outcome;
    std::uint32_t chosenDate = zor::ChosenFileDate();
    try {
        if (strong && !typed.empty()) {
            zor::TStrongSalt salt{};
            (RandomSource ? RandomSource : zor::TRandomSource(zor::StrongRandomBytes))(salt.data(), salt.size());
            RunWhileWorking(DerivingKeyText(),
                            [&] { strongKey = zor::DeriveStrongKey(typed, zor::StrongDefaultIterations, salt); });
            settings.StrongSite = zor::NewSite(*strongKey, "password");
        }
        // Held until the page is in place, as `zor protect` holds it: a run of it on the same
        // folder meanwhile neither takes the backup's name nor replaces the page half-way.
        zor::fs::TFolderLocks locks;
        if (const QString busy = shownPath.isEmpty() ? QString() : LockFolderOfFile(locks, path); !busy.isEmpty()) {
            toolkit::MessageBox(this, busy, u"Error!"_s, toolkit::TMessageIcon::Error);
            InfoBar->showMessage(NotProtectedText(shownPath, busy, QString()));
            return;
        }
        outcome = zor::ProtectFile(toolkit::NativePath(path), settings, chosenDate);
    } catch (const std::exception& error) {
        ShowEngineError(shownPath.isEmpty() ? u"Nothing protected"_s : ShownFileName(path) + u" not protected"_s,
                        error);
        return;
    }
    zor::SetChosenFileDate(chosenDate);

    const QString message = toolkit::FromEngineText(outcome.Message);
    if (outcome.Kind == zor::TOutcomeKind::Refused) {
        const QString reason = RefusalReason(shownPath, outcome.Message);
        // A backup's name taken is named in the box too: the user has that file to move or remove.
        const bool backupTaken = outcome.Message == zor::TextCannotMakeBak && !reason.isEmpty();
        toolkit::MessageBox(this, backupTaken ? WithReason(message, reason) : message, u"Error!"_s,
                            toolkit::TMessageIcon::Error);
        InfoBar->showMessage(NotProtectedText(shownPath, message, reason));
    }
    if (outcome.ContentRead) {
        go->setEnabled(false);
        FinishThread = toolkit::TThread::Start<TZorThread2>();
    }
    if (outcome.Kind == zor::TOutcomeKind::Failed) {
        // The failure ends the handler; the report comes from the event loop afterwards, since a
        // modal report shown here would run the finishing step inside this handler.
        QTimer::singleShot(0, this, [message] { toolkit::ShowErrorReport(message); });
        InfoBar->showMessage(ProtectFailedText(shownPath, message));
    } else if (outcome.Kind == zor::TOutcomeKind::Done) {
        filesizenew->setText(QString::number(outcome.NewSize));
        fileinfoold->hide();
        fileinfonew->show();
        zorstatednew->setText(u"stated"_s);
        datetimenew->setText(DosDateTimeText(zor::ChosenFileDate()));
        GB1->hide();
        QString told = ProtectedText(path, settings.MakeBak ? BackupPathOf(path) : QString(), strong);
        if (weak) told += u"; warning: "_s + QString::fromStdString(*weak);
        InfoBar->showMessage(told);
    }
}

void TZor::RunWhileWorking(const QString& what, const std::function<void()>& work) {
    const QString before = InfoBar->currentMessage();
    InfoBar->showMessage(what);
    // No input meanwhile: a second "go!" or a new file would find the first one's work half done.
    setEnabled(false);
    WorkingNow = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    struct TRestore {
        TZor* Window;
        QString Message;
        ~TRestore() {
            QApplication::restoreOverrideCursor();
            Window->WorkingNow = false;
            Window->setEnabled(true);
            Window->InfoBar->showMessage(Message);
        }
    } restore{this, before};
    toolkit::RunOffThread(work);
}

void TZor::ShowEngineError(const QString& what, const std::exception& error) {
    const QString text = EngineErrorText(what, QString::fromLocal8Bit(error.what()));
    toolkit::MessageBox(this, text, u"Error!"_s, toolkit::TMessageIcon::Error);
    InfoBar->showMessage(text);
}

void TZor::FinishProgress() {
    PB->SetStep(1);
    // From the full bar the hundred steps start it over and run it once through its range.
    for (int i = 0; i < 100; ++i) PB->StepIt();
    testhtml->show();
    if (FinishThread) FinishThread->Terminate();
}
