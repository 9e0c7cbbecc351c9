// SPDX-License-Identifier: MIT
#include "site_copy.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "output_files.h"
#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/sealed_file.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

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
    // Without both an output folder and recursion the plain list is returned, and neither filter
    // below applies.
    if (outputFolder.empty() || !recursive) return ListFiles(paths, recursive);
    std::vector<TFileItem> files = ListFiles(paths, recursive, true);
    std::vector<std::pair<std::string, std::string>> inside;  // root, the output folder below it
    for (const std::string& path : paths) {
        // With "site" given and the output in "site/out", the pair is "site" and "out". A folder
        // that does not hold the output gives an empty answer and adds no pair.
        const std::string below = FolderBelow(path, outputFolder);
        if (!below.empty()) inside.emplace_back(path, below);
    }
    // Filled only when haveSite is true, so the filter tests haveSite before it compares.
    fs::TFileIdentity site;
    const bool haveSite = !siteFile.empty() && SiteFileIdentity(siteFile, site);
    std::erase_if(files, [&](const TFileItem& file) {
        // Matched by identity and not by name, so another spelling of the path or a link to the
        // site file still finds it. Pages are not dropped by this test, as it asks for Other.
        if (haveSite && file.Other && file.Listed && file.Listed->SameFileAs(site)) return true;
        // Relative is measured from the file's own root, so the root must match too: "out/a.css"
        // below another folder given is kept.
        return std::any_of(inside.begin(), inside.end(), [&](const auto& root) {
            return file.Root == root.first && IsBelow(file.Relative, root.second);
        });
    });
    return files;
}

// The tests run from the plainest to the comparison of contents, and a report is made only once
// all of them have failed.
bool MayReplaceOutput(const std::string& destination, const std::string& source, bool asItIs, const std::string& shown,
                      bool overwrite, const std::string& path, TReport& report) {
    fs::TFileIdentity existing;
    std::error_code error;
    if (!fs::IdentityOfName(destination, existing, error)) return true;
    if (overwrite || OutputKindOf(destination) != TOutputKind::Other) return true;
    // The same bytes again lose nothing; sealed or protected, they would be lost to whoever has no key.
    if (asItIs && SameBytes(destination, source)) return true;
    report.Problem(path,
                   shown + " is neither a protected page nor a sealed file; left as it is (--overwrite replaces it)");
    return false;
}

namespace {

// The file's bytes sealed under the site's key as they are read; a source that is not the size
// it was is "changed while being copied", as a copy's is.
fs::TPreparedFile PrepareSealedCopy(const TWorkPlace& place, const std::string& destination, const TSiteKeys& site) {
    return fs::PrepareDerivedCopy(place.Path, destination, place.Listed,
                                  [&](int from, std::uint64_t size, TBufferedWriter& out) {
                                      // Lives outside the reading lambda, which captures it by
                                      // reference, so the position carries over from one call to
                                      // the next.
                                      std::int64_t offset = 0;
                                      // SealFile pulls the plain bytes through this. The offset
                                      // moves by what was got, not by what was asked: after a read
                                      // of 1000 bytes at 0 the next starts at 1000, even if `most`
                                      // was larger.
                                      const TSealedRead read = [&](std::uint8_t* into, std::size_t most) {
                                          const std::size_t got = fs::ReadAtOf(from, into, most, offset);
                                          offset += static_cast<std::int64_t>(got);
                                          return got;
                                      };
                                      try {
                                          SealFile(site.SiteKey, site.Access.KeyId, size, read, out);
                                      } catch (const std::system_error& failure) {
                                          // Only this one code is translated, since CopyIntoFolder
                                          // looks for the copy's code to choose its wording; other
                                          // failures pass through unchanged.
                                          if (failure.code() != fs::MakeError(fs::TFileError::ChangedMeanwhile)) throw;
                                          throw std::system_error(fs::MakeError(fs::TFileError::CopyChangedMeanwhile));
                                      }
                                  });
}

}  // namespace

// The order matters: the name is claimed, the folder opened and the replacement allowed before
// anything is swept, locked or written. `output` is set only on success, `shown` in every case.
bool CopyIntoFolder(const TFileItem& file, const TWorkPlace& place, const std::string& outputFolder,
                    TOutputFolderState& state, TReport& report, TProtectRun& run, TWorkPlace& output,
                    std::string& shown, const TSiteKeys* site) {
    const std::string target = fs::JoinedPath(outputFolder, file.Relative);
    shown = target;
    // Normalized first, so "out/a/../b.css" and "out/b.css" count as one name. The insertion is
    // also the claim, and it stays when a later step refuses this file.
    if (!state.OutputsUsed.insert(stdfs::path(target).lexically_normal().string()).second) {
        report.Problem(file.Path, "another file given goes to the same output name " + shown);
        return false;
    }
    std::error_code error;
    // Compares the files themselves, so a target that reaches the source through a link is caught
    // as well. Where no target exists yet the call answers false, and the copy goes on.
    if (stdfs::equivalent(target, file.Path, error)) {
        report.Problem(file.Path, "the output would replace the file itself");
        return false;
    }
    // Shared because it must outlive this call: the destination is named through this open folder,
    // and the copy gets its name only later, when the run commits.
    auto folder = std::make_shared<fs::TDescriptor>();
    // Made as needed, never through a link: a link on the way is refused.
    if (!OpenOutputFolder(outputFolder, fs::DirectoryOf(file.Relative), *folder, error)) {
        report.Problem(file.Path,
                       "cannot write into " + fs::DirectoryOf(target) + " (" + ReasonText(error) + "); left out");
        return false;
    }
    const std::string name = fs::FileNameOf(file.Relative);
    if (!fs::MayReplaceName(*folder, name, error)) {
        report.Problem(file.Path, "the output name " + shown + " is taken (" + ReasonText(error) + "); left out");
        return false;
    }
    // Used for the work on disk only; messages name the file by `shown`, which the user can
    // recognize.
    const std::string destination = fs::AnchoredPath(*folder, name);
    // No site key means a copy as it is, so the allowance for equal bytes is never given to a file
    // about to be sealed.
    if (!MayReplaceOutput(destination, place.Path, site == nullptr, shown, state.Overwrite, file.Path, report))
        return false;
    state.Stale.SweepBeside(destination, report, shown);
    // The lock is kept in the shared state and is not released here, not even when the copy fails
    // below.
    if (!state.Locks.Lock(fs::AnchoredPath(*folder, "."), fs::FolderLockWaitMilliseconds, error)) {
        report.Problem(file.Path, ReasonText(error));
        return false;
    }
    try {
        run.Add(site ? PrepareSealedCopy(place, destination, *site)
                     : fs::PrepareCopy(place.Path, destination, place.Listed));
    } catch (const std::system_error& failure) {
        // The changed-meanwhile message stands as a line of its own; any other cause is put in
        // brackets after "not sealed" or "not copied".
        const std::error_code cause = failure.code();
        report.Problem(file.Path, cause == fs::MakeError(fs::TFileError::CopyChangedMeanwhile)
                                      ? cause.message()
                                      : (site ? "not sealed (" : "not copied (") + ReasonText(cause) + ")");
        return false;
    }
    // Starts from the source's place, so its folder stays held along with the output folder for as
    // long as the caller keeps `output`.
    output = place;
    output.OutputFolder = std::move(folder);
    return true;
}

}  // namespace zor::cli
