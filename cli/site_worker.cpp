// SPDX-License-Identifier: MIT
#include "site_worker.h"

#include <algorithm>
#include <system_error>

#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/site_worker_scripts.h"

namespace zor::cli {

namespace {

// The first line of each script as written: how a later run knows the file for its own.
constexpr std::string_view WrittenMark =
    "// Written by zor protect for the site's sealed files; its next run replaces it.\n";

// Every name but SiteWorkerName gives the reader script, so callers pass only names from
// SiteScriptNames.
std::string_view ScriptOf(std::string_view name) {
    return name == SiteWorkerName ? SiteWorkerScript() : SealedReaderScript();
}

// Whether the file at `path` is one of the program's scripts (it starts with the mark).
bool WrittenByUs(const std::string& path) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    if (!file) return false;
    try {
        // Compares exactly as many bytes as the mark has, from offset 0. A shorter file reads
        // fewer and is no match, and one that cannot be opened or read counts as somebody else's,
        // so it is not replaced without being asked.
        std::string head(WrittenMark.size(), '\0');
        return file->ReadAt(head.data(), head.size(), 0) == head.size() && head == WrittenMark;
    } catch (const std::system_error&) {
        return false;
    }
}

// Compares the whole relative path, so only a file at the root matches: "zor-worker.js" does,
// "docs/zor-worker.js" does not.
bool IsScriptName(std::string_view relative) {
    return std::find(SiteScriptNames.begin(), SiteScriptNames.end(), relative) != SiteScriptNames.end();
}

}  // namespace

// The name is checked before WrittenByUs, so that only files with a script's name are opened.
bool IsWrittenSiteScript(const TFileItem& file) {
    return file.FoundInFolder && IsScriptName(file.Relative) && WrittenByUs(file.Path);
}

bool SiteScriptNamesFree(const std::vector<TFileItem>& files, const TCopyRules& rules, TReport& report) {
    bool free = true;
    for (const TFileItem& file : files) {
        // An excluded file is not copied, so its name cannot clash with the script at the output's
        // root.
        if (!file.FoundInFolder || !IsScriptName(file.Relative) || rules.Excludes(file.Relative)) continue;
        if (WrittenByUs(file.Path)) continue;
        report.Problem(file.Path, "a copy of the site writes its own " + file.Relative +
                                      " at its root, for the sealed files; rename this file or --exclude it");
        // The loop goes on after a clash, so that the user sees each one in a single run.
        free = false;
    }
    if (!free) report.Note("nothing was written");
    return free;
}

// Both scripts are prepared first and renamed by one Commit at the end. A refusal or failure while
// preparing returns before it, so one script is not put in place when the other is already known
// to fail.
void WriteSiteWorker(const std::string& outputFolder, bool overwrite, TReport& report) {
    fs::TDescriptor folder;
    std::error_code error;
    if (!fs::OpenFolderBelow(outputFolder, {}, false, folder, error)) {
        report.Problem(outputFolder, "the scripts that open the sealed files cannot be written (" + ReasonText(error) +
                                         "); the sealed files do not open in a browser");
        return;
    }
    fs::TReplacementBatch batch;
    std::vector<std::string> shown;
    try {
        for (const std::string_view name : SiteScriptNames) {
            const std::string target = fs::AnchoredPath(folder, std::string(name));
            // Added before the checks, so that shown.back() names the script at hand in the
            // messages, and shown[i] later belongs to errors[i].
            shown.push_back(fs::JoinedPath(outputFolder, std::string(name)));
            fs::TFileIdentity existing;
            if (!fs::MayReplaceName(folder, std::string(name), error)) {
                report.Problem(shown.back(), "cannot be written (" + ReasonText(error) +
                                                 "); the sealed files do not open in a browser");
                return;
            }
            // A name not in use passes, since IdentityOfName finds nothing there. An existing file
            // passes when it carries the mark, or without that look when `overwrite` is set.
            if (!overwrite && fs::IdentityOfName(target, existing, error) && !WrittenByUs(target)) {
                report.Problem(shown.back(),
                               "not a file zor wrote; left as it is (--overwrite replaces it), and "
                               "the sealed files do not open in a browser");
                return;
            }
            batch.Add(fs::PrepareReplacement(target, {}, [&](TBufferedWriter& out) {
                // The mark has to come first: WrittenByUs looks for it at offset 0, and a later
                // run would otherwise take the script for a foreign file.
                out.Write(WrittenMark);
                out.Write(ScriptOf(name));
            }));
        }
    } catch (const std::system_error& failure) {
        report.Problem(shown.back(), "cannot be written (" + ReasonText(failure.code()) +
                                         "); the sealed files do not open in a browser");
        return;
    }
    const std::vector<std::error_code> errors = batch.Commit();
    // Each script is told by its own result, as one rename can fail where the other succeeds.
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (errors[i]) {
            report.Problem(shown[i], "cannot be written (" + ReasonText(errors[i]) +
                                         "); the sealed files do not open in a browser");
        } else {
            report.Done(shown[i], "written (opens the sealed files in the browser)");
        }
    }
}

}  // namespace zor::cli
