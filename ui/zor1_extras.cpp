// SPDX-License-Identifier: MIT
// "random", "test", and restoring the original of a protected page ("uninstall").
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

#include "toolkit/desktop.h"
#include "toolkit/message_box.h"
#include "toolkit/text.h"
#include "zor/cipher.h"
#include "zor/random_password.h"
#include "zor/restore.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

void TZor::SpeedButton1Click() { pswEdit->setText(toolkit::FromEngineText(zor::RandomPassword())); }

void TZor::testhtmlClick() { toolkit::Desktop().Open(PathFile->text()); }

void TZor::gounClick() {
    const QString path = PathFile->text();
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly)) {
        toolkit::MessageBox(this, u"not possible open file"_s, u"Error!"_s, toolkit::TMessageIcon::Error);
        return;
    }
    const QByteArray bytes = page.readAll();
    page.close();

    std::string passwordBytes;
    if (!zor::PageIsOnlyCrypt(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        const std::optional<QString> password =
            toolkit::Desktop().AskPassword(this, u"restore original"_s, u"password:"_s);
        if (!password) return;
        passwordBytes = zor::PasswordBytesFromUtf16(password->toStdU16String());
    }

    const zor::TRestoreOutcome outcome =
        zor::RestoreFile(toolkit::NativePath(path), passwordBytes, BAKcheck->isChecked());
    if (outcome.Kind != zor::TRestoreKind::Restored) {
        toolkit::MessageBox(this, toolkit::FromEngineText(outcome.Message), u"Error!"_s, toolkit::TMessageIcon::Error);
        return;
    }
    // The file is an ordinary page again: show it as if it had just been chosen.
    ChooseFile(path);
}
