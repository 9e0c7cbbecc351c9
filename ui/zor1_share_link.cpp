// SPDX-License-Identifier: MIT
// "Copy share link": the chosen strong page's file:// address with what opens it: its key, or the
// secret of a link slot added to it.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStatusBar>

#include "folder_lock.h"
#include "page_share_link.h"
#include "status_text.h"
#include "toolkit/desktop.h"
#include "toolkit/text.h"
#include "zor/protect_job.h"
#include "zor/share_link.h"
#include "zor1.h"

using namespace Qt::StringLiterals;

void TZor::copyLink1Click() {
    const QString path = PathFile->text();
    if (path.isEmpty()) {
        InfoBar->showMessage(NoLinkText(path, u"choose a strong page first"_s));
        return;
    }
    const std::string nativePath = toolkit::NativePath(path);
    // Read before the password is asked: a version 5 page is written again only if it is still
    // the file read here.
    TLinkPage page;
    std::string problem;
    if (!ReadLinkPage(nativePath, page, problem)) {
        InfoBar->showMessage(NoLinkText(path, toolkit::FromEngineText(problem)));
        return;
    }
    // A page that no password gets a link for is said so before one is asked for.
    zor::TStrongPage parsed;
    if (problem = zor::ShareLinkPageProblem(page.Text, parsed); !problem.empty()) {
        InfoBar->showMessage(NoLinkText(path, toolkit::FromEngineText(problem)));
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
    // A page that takes a link slot is written again: its folder is locked as `zor access` locks it.
    zor::fs::TFolderLocks locks;
    if (const QString busy = parsed.Version >= 5 ? LockFolderOfFile(locks, path) : QString(); !busy.isEmpty()) {
        InfoBar->showMessage(NoLinkText(path, busy));
        return;
    }
    TPageLinkOutcome outcome;
    try {
        // The key derivation may take seconds: the window keeps painting meanwhile.
        RunWhileWorking(DerivingKeyText(), [&] { outcome = PageLinkFragment(nativePath, page, typed); });
    } catch (const std::exception& error) {
        ShowEngineError(u"No share link copied"_s, error);
        return;
    }
    if (!outcome.Done) {
        InfoBar->showMessage(NoLinkText(path, toolkit::FromEngineText(outcome.Problem)));
        return;
    }
    const std::string address = zor::FileAddress(toolkit::NativePath(QFileInfo(path).absoluteFilePath()));
    QGuiApplication::clipboard()->setText(toolkit::FromEngineText(address + "#" + outcome.Fragment));
    if (!outcome.SlotAdded) {
        InfoBar->showMessage(LinkCopiedText(path));
        return;
    }
    // The page was written again: its size and date as they are now.
    if (zor::ProbeFileSize(nativePath, ProbedFileSize)) filesizeold->setText(QString::number(ProbedFileSize));
    ReadChosenFileDate(path);
    InfoBar->showMessage(LinkSlotAddedText(path));
}
