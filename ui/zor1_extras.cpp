// SPDX-License-Identifier: MIT
// "random", "test", and restoring the original of a protected page ("uninstall").
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <cstdint>
#include <optional>

#include "folder_lock.h"
#include "status_text.h"
#include "toolkit/desktop.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"
#include "zor/cipher.h"
#include "zor/page_parser.h"
#include "zor/password_strength.h"
#include "zor/protect_job.h"
#include "zor/random_password.h"
#include "zor/restore.h"
#include "zor/strong_key.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

void TZor::SpeedButton1Click() {
    // The strong page's password is long enough that no search finds it; the classic page's
    // cipher gives nothing more for a longer one.
    const zor::TPageFormat format =
        strongCheck->isChecked() && !cryptCheck->isChecked() ? zor::TPageFormat::Strong : zor::TPageFormat::Classic;
    try {
        pswEdit->setText(toolkit::FromEngineText(zor::RandomPassword(format, RandomSource)));
    } catch (const std::exception& error) {
        ShowEngineError(u"No password made"_s, error);
    }
}

void TZor::pswEditChange() {
    // A hint on the field itself: the page's layout has no room for another control. Weak or
    // strong as the warning after "go!" judges it, for the page to be written.
    const QString text = pswEdit->text();
    const bool strong = strongCheck->isChecked() && !cryptCheck->isChecked();
    const std::optional<std::uint32_t> iterations =
        strong ? std::optional<std::uint32_t>(zor::StrongDefaultIterations) : std::nullopt;
    pswEdit->setToolTip(text.isEmpty() ? QString()
                                       : u"password strength: "_s + QString::fromStdString(zor::PasswordStrengthHint(
                                                                        text.toStdString(), iterations)));
}

void TZor::testhtmlClick() { toolkit::OpenWithDesktop(this, PathFile->text()); }

void TZor::gounClick() {
    const QString path = PathFile->text();
    // Read as `zor restore` reads it: a regular file of a page's size at most, refused otherwise.
    std::string bytes;
    zor::TRestoreOutcome refusal;
    if (!zor::ReadPageFile(toolkit::NativePath(path), bytes, refusal)) {
        const QString message = toolkit::FromEngineText(refusal.Message);
        toolkit::MessageBox(this, message, u"Error!"_s, toolkit::TMessageIcon::Error);
        const QString reason = refusal.Message == zor::TextCannotOpen ? OpenProblem(path) : QString();
        InfoBar->showMessage(NotRestoredText(path, message, reason));
        return;
    }

    // The password as typed, in UTF-8: a strong page's key takes its bytes, a classic page numbers them.
    std::string typedPassword;
    if (!zor::PageIsOnlyCrypt(bytes)) {
        const std::optional<QString> password =
            toolkit::Desktop().AskPassword(this, u"restore original"_s, u"password:"_s);
        if (!password) return;
        typedPassword = password->toStdString();
    }

    bytes.clear();
    // Held until the original is in place, as `zor restore` holds it.
    zor::fs::TFolderLocks locks;
    if (const QString busy = LockFolderOfFile(locks, path); !busy.isEmpty()) {
        toolkit::MessageBox(this, busy, u"Error!"_s, toolkit::TMessageIcon::Error);
        InfoBar->showMessage(NotRestoredText(path, busy, QString()));
        return;
    }
    zor::TRestoreOutcome outcome;
    try {
        // A strong page's key derivation may take seconds: the window keeps painting meanwhile.
        RunWhileWorking(RestoringText(path),
                        [&, nativePath = toolkit::NativePath(path), keepBak = unBAKcheck->isChecked()] {
                            outcome = zor::RestoreFile(nativePath, typedPassword, keepBak);
                        });
    } catch (const std::exception& error) {
        ShowEngineError(ShownFileName(path) + u" not restored"_s, error);
        return;
    }
    locks.ReleaseAll();
    if (outcome.Kind != zor::TRestoreKind::Restored) {
        const QString message = toolkit::FromEngineText(outcome.Message);
        toolkit::MessageBox(this, message, u"Error!"_s, toolkit::TMessageIcon::Error);
        const QString reason = outcome.Message == zor::TextCannotOpen ? OpenProblem(path) : QString();
        InfoBar->showMessage(NotRestoredText(path, message, reason));
        return;
    }
    // The file is an ordinary page again: show it as if it had just been chosen, and once the
    // inspection has run, tell what the restore did.
    PendingStatus = RestoredText(path, QFile::decodeName(QByteArray::fromStdString(outcome.BackupPath)));
    ChooseFile(path);
}
