// SPDX-License-Identifier: MIT
// "Copy share link": the chosen strong page's file:// address with the key that opens it.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStatusBar>

#include "status_text.h"
#include "toolkit/desktop.h"
#include "toolkit/text.h"
#include "zor/restore.h"
#include "zor/share_link.h"
#include "zor/strong_key_cache.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

void TZor::copyLink1Click() {
    const QString path = PathFile->text();
    if (path.isEmpty()) {
        InfoBar->showMessage(NoLinkText(path, u"choose a strong page first"_s));
        return;
    }
    // Only read: a regular file of a page's size at most, read-only ones too.
    std::string page;
    zor::TRestoreOutcome refusal;
    if (!zor::ReadPageToLook(toolkit::NativePath(path), page, refusal)) {
        InfoBar->showMessage(NoLinkText(path, toolkit::FromEngineText(refusal.Message)));
        return;
    }
    // The password typed for "go!", else asked for as "restore original" asks.
    std::string typed = pswEdit->text().toStdString();
    if (typed.empty()) {
        const std::optional<QString> password =
            toolkit::Desktop().AskPassword(this, u"Copy share link"_s, u"password:"_s);
        if (!password || password->isEmpty()) return;
        typed = password->toStdString();
    }
    zor::TShareLinkOutcome outcome;
    try {
        // The key derivation may take seconds: the window keeps painting meanwhile.
        RunWhileWorking(DerivingKeyText(), [&] {
            zor::TStrongKeyCache keys;
            outcome = zor::ShareLinkKeyFor(page, typed, keys);
        });
    } catch (const std::exception& error) {
        ShowEngineError(u"No share link copied"_s, error);
        return;
    }
    if (!outcome.Done) {
        InfoBar->showMessage(NoLinkText(path, toolkit::FromEngineText(outcome.Problem)));
        return;
    }
    const std::string address = zor::FileAddress(toolkit::NativePath(QFileInfo(path).absoluteFilePath()));
    QGuiApplication::clipboard()->setText(toolkit::FromEngineText(address + "#zor-key=" + outcome.Key));
    InfoBar->showMessage(LinkCopiedText(path));
}
