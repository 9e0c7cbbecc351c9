// SPDX-License-Identifier: MIT
#include "site_salt.h"

#include <filesystem>
#include <system_error>

#include "page_on_disk.h"
#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/restore.h"
#include "zor/strong_page_parser.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// A strong page at `path` (a path the engine opens), read whole; a file that cannot be read is none.
std::optional<TStrongPage> StrongPageAt(const std::string& path) {
    // The format is asked first, so that a page of another kind is dropped before the read and
    // parse below. A system error counts as no strong page, which lets a search go on with the
    // next file.
    try {
        if (ProtectedPageFormatOnDisk(path) != TDetectedFormat::Strong) return std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::string text;
    TRestoreOutcome refusal;
    if (!ReadPageToLook(path, text, refusal)) return std::nullopt;
    TStrongPage page;
    std::string message;
    if (!ParseStrongPage(text, page, message)) return std::nullopt;
    return page;
}

// Returns the first match in the order of the walk. A folder that does not exist yet gives
// nothing, as does one without strong pages.
std::optional<TSitePage> FindInOutputFolder(const std::string& outputFolder) {
    std::error_code error;
    if (!stdfs::is_directory(outputFolder, error)) return std::nullopt;
    for (const fs::TTreeEntry& entry : fs::WalkTree(outputFolder, IsHtmlName)) {
        if (entry.Kind != fs::TTreeEntryKind::File) continue;
        // Must stay open while StrongPageAt runs, since the anchored path is reached through this
        // descriptor. The path handed back is built from outputFolder instead, for the user to
        // read.
        fs::TDescriptor folder;
        if (!fs::OpenFolderBelow(outputFolder, fs::DirectoryOf(entry.Relative), false, folder, error)) continue;
        if (auto page = StrongPageAt(fs::AnchoredPath(folder, fs::FileNameOf(entry.Relative)))) {
            return TSitePage{fs::JoinedPath(outputFolder, entry.Relative), std::move(*page)};
        }
    }
    return std::nullopt;
}

}  // namespace

bool LoadOrCreateSiteFile(const std::string& path, std::uint32_t iterations, TSiteFile& site, bool& created,
                          std::string& problem) {
    created = false;
    std::string text;
    TRestoreOutcome refusal;
    if (ReadPageToLook(path, text, refusal)) {
        if (ParseSiteFile(text, site, problem)) return true;
        // A file that exists but does not parse is never replaced by a new site.
        problem = path + " is not a site file (" + problem + ")";
        return false;
    }
    // Only a missing file leads on to a new one. With any other cause, such as denied access, the
    // file may well hold a site, and writing a fresh salt over it would cut off the pages made
    // with the old one.
    if (refusal.Cause != std::errc::no_such_file_or_directory) {
        problem = ProblemText("cannot read the site file " + path, refusal.Cause);
        return false;
    }
    // `site` is filled before the write, so after a failed write it holds a site that is on no
    // disk; callers must go by the result.
    site = NewSiteFile(iterations);
    try {
        const std::string content = SiteFileText(site);
        fs::ReplaceFileContents(path, [&](TBufferedWriter& out) { out.Write(content); });
    } catch (const std::system_error& failure) {
        problem = ProblemText("cannot write the site file " + path, failure.code());
        return false;
    }
    created = true;
    return true;
}

// A given output folder decides alone: when it holds no strong page the listed files are not
// looked at, and the result is empty.
std::optional<TSitePage> FindSitePage(const std::vector<TFileItem>& files, const std::string& outputFolder) {
    if (!outputFolder.empty()) return FindInOutputFolder(outputFolder);
    for (const TFileItem& file : files) {
        // Links, backups, other non-page entries and files already found faulty are passed over
        // silently here, as this is only a search for a page to take the site from.
        if (file.SymbolicLink || file.Other || file.Backup || !file.Problem.empty()) continue;
        TWorkPlace place;
        std::string problem;
        if (!OpenWorkPlace(file, place, problem)) continue;
        if (auto page = StrongPageAt(place.Path)) return TSitePage{file.Path, std::move(*page)};
    }
    return std::nullopt;
}

}  // namespace zor::cli
