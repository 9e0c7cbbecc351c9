// SPDX-License-Identifier: MIT
// "random", "test", and restoring the original of a protected page ("uninstall").
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>

#include "status_text.h"
#include "toolkit/desktop.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"
#include "zor/cipher.h"
#include "zor/protect_job.h"
#include "zor/random_password.h"
#include "zor/restore.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

void TZor::SpeedButton1Click() { pswEdit->setText(toolkit::FromEngineText(zor::RandomPassword())); }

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
    const zor::TRestoreOutcome outcome =
        zor::RestoreFile(toolkit::NativePath(path), typedPassword, unBAKcheck->isChecked());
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
