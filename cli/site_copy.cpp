// SPDX-License-Identifier: MIT
#include "site_copy.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "zor/file_system.h"
#include "zor/problem.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// How long a run waits for a folder another run works in before it leaves the file, as for pages.
constexpr int FolderLockWaitMilliseconds = 1000;

// The output folder's name below `root`, where it lies inside it; empty otherwise.
std::string OutputBelow(const std::string& root, const std::string& outputFolder) {
    std::error_code error;
    const stdfs::path rootPath = stdfs::canonical(root, error);
    if (error) return {};
    const stdfs::path outputPath = stdfs::weakly_canonical(outputFolder, error);
    if (error) return {};
    const stdfs::path below = outputPath.lexically_relative(rootPath);
    if (below.empty() || below == "." || *below.begin() == "..") return {};
    return below.string();
}

bool IsBelow(const std::string& relative, const std::string& folder) {
    return relative == folder || (relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0 &&
                                  relative[folder.size()] == '/');
}

// The file the site file names, links followed.
bool SiteFileIdentity(const std::string& siteFile, fs::TFileIdentity& identity) {
    std::error_code error;
    try {
        return fs::IdentityOfName(fs::ResolveSymbolicLinks(siteFile), identity, error);
    } catch (const std::system_error&) {
        return false;  // a loop of links: no file there
    }
}

}  // namespace

std::vector<TFileItem> ListSiteFiles(const std::vector<std::string>& paths, bool recursive,
                                     const std::string& outputFolder, const std::string& siteFile) {
    if (outputFolder.empty() || !recursive) return ListFiles(paths, recursive);
    std::vector<TFileItem> files = ListFiles(paths, recursive, true);
    std::vector<std::pair<std::string, std::string>> inside;  // root, the output folder below it
    for (const std::string& path : paths) {
        const std::string below = OutputBelow(path, outputFolder);
        if (!below.empty()) inside.emplace_back(path, below);
    }
    fs::TFileIdentity site;
    const bool haveSite = !siteFile.empty() && SiteFileIdentity(siteFile, site);
    std::erase_if(files, [&](const TFileItem& file) {
        if (haveSite && file.Other && file.Listed && file.Listed->SameFileAs(site)) return true;
        return std::any_of(inside.begin(), inside.end(), [&](const auto& root) {
            return file.Root == root.first && IsBelow(file.Relative, root.second);
        });
    });
    return files;
}

bool CopyIntoFolder(const TFileItem& file, const TWorkPlace& place, const std::string& outputFolder,
                    TOutputFolderState& state, TReport& report, TProtectRun& run, TWorkPlace& output,
                    std::string& shown) {
    const std::string target = fs::JoinedPath(outputFolder, file.Relative);
    shown = target;
    if (!state.OutputsUsed.insert(stdfs::path(target).lexically_normal().string()).second) {
        report.Problem(file.Path, "another file given goes to the same output name " + shown);
        return false;
    }
    std::error_code error;
    if (stdfs::equivalent(target, file.Path, error)) {
        report.Problem(file.Path, "the output would replace the file itself");
        return false;
    }
    auto folder = std::make_shared<fs::TDescriptor>();
    stdfs::create_directories(outputFolder, error);  // the folder named is the user's choice, links and all
    // Made as needed, never through a link: a link on the way is refused.
    if (!fs::OpenFolderBelow(outputFolder, fs::DirectoryOf(file.Relative), true, *folder, error)) {
        report.Problem(file.Path,
                       "cannot write into " + fs::DirectoryOf(target) + " (" + ReasonText(error) + "); left out");
        return false;
    }
    const std::string name = fs::FileNameOf(file.Relative);
    if (!fs::MayReplaceName(*folder, name, error)) {
        report.Problem(file.Path, "the output name " + shown + " is taken (" + ReasonText(error) + "); left out");
        return false;
    }
    const std::string destination = fs::AnchoredPath(*folder, name);
    state.Stale.SweepBeside(destination, report, shown);
    if (!state.Locks.Lock(fs::AnchoredPath(*folder, "."), FolderLockWaitMilliseconds, error)) {
        report.Problem(file.Path, ReasonText(error));
        return false;
    }
    try {
        run.Add(fs::PrepareCopy(place.Path, destination, place.Listed));
    } catch (const std::system_error& failure) {
        const std::error_code cause = failure.code();
        report.Problem(file.Path, cause == fs::MakeError(fs::TFileError::CopyChangedMeanwhile)
                                      ? cause.message()
                                      : "not copied (" + ReasonText(cause) + ")");
        return false;
    }
    output = place;
    output.OutputFolder = std::move(folder);
    return true;
}

}  // namespace zor::cli
