// SPDX-License-Identifier: MIT
#include "output_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zor/detector.h"
#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/sealed_file.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// Recognises the program's own output, sealed files and protected pages, and looks after the
// folder a copy is written to. IsSealed reads just the header and serves both OutputKindOf and
// StartsAsSealedFile, where a file that cannot be opened or read counts as not ours.
// PruneOutputFolder builds on this: it removes a file only when no kept name, no source folder
// inside the output and no foreign content speaks for leaving it.
bool IsSealed(fs::TFile& file) {
    std::array<std::uint8_t, SealedHeaderSize> head{};
    if (file.ReadAt(head.data(), head.size(), 0) != head.size()) return false;
    TSealedHeader header;
    const TSealedProblem problem = ParseSealedHeader(head.data(), head.size(), header);
    // A header of a newer version still marks a sealed file, even though this program may not be
    // able to open it.
    return problem == TSealedProblem::None || problem == TSealedProblem::NewerVersion;
}

}  // namespace

TOutputKind OutputKindOf(const std::string& path) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    if (!file) return TOutputKind::Other;
    try {
        if (IsSealed(*file)) return TOutputKind::Sealed;
        if (DetectProtectedPageOpenFile(*file) != TDetectedFormat::None) return TOutputKind::Page;
    } catch (const std::system_error&) {
        // Unreadable: nothing tells it is ours.
    }
    return TOutputKind::Other;
}

bool OpenOutputFolder(const std::string& outputFolder, const std::string& relativeFolder, fs::TDescriptor& folder,
                      std::error_code& error) {
    // A failure here is not final, as the folder may be usable all the same; OpenFolderBelow
    // decides.
    std::error_code made;
    stdfs::create_directories(outputFolder, made);
    if (fs::OpenFolderBelow(outputFolder, relativeFolder, true, folder, error)) return true;
    // When the folder is missing because it could not be created, the error from creating it says
    // why, such as a denied permission, where "no such file" would not.
    if (made && error == std::errc::no_such_file_or_directory) error = made;
    return false;
}

bool StartsAsSealedFile(const std::string& path) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    try {
        return file && IsSealed(*file);
    } catch (const std::system_error&) {
        return false;
    }
}

bool SameBytes(const std::string& path, const std::string& other) {
    std::error_code error;
    auto a = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    auto b = fs::TFile::Open(other, fs::TOpenMode::ReadOnlyShared, error);
    if (!a || !b) return false;
    try {
        if (a->Size() != b->Size()) return false;
        // Both buffers must have the same size, as the comparison reads as many bytes from the
        // right one as were read into the left.
        std::vector<char> left(std::size_t{64} * 1024), right(left.size());
        for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(left.size())) {
            const std::size_t n = a->ReadAt(left.data(), left.size(), offset);
            if (b->ReadAt(right.data(), right.size(), offset) != n) return false;
            if (!std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n), right.begin())) return false;
            // A short read is the end. A file of exactly 65536 bytes takes a second round, which
            // reads 0 bytes from both and returns true.
            if (n < left.size()) return true;
        }
    } catch (const std::system_error&) {
        return false;
    }
}

// Empty stands for three cases alike: the folder is the root itself, lies outside it, or a path
// could not be resolved. The root must exist; the end of `folder` need not.
std::string FolderBelow(const std::string& root, const std::string& folder) {
    std::error_code error;
    const stdfs::path rootPath = stdfs::canonical(root, error);
    if (error) return {};
    const stdfs::path folderPath = stdfs::weakly_canonical(folder, error);
    if (error) return {};
    const stdfs::path below = folderPath.lexically_relative(rootPath);
    if (below.empty() || below == "." || *below.begin() == "..") return {};
    return below.generic_string();
}

// The slash check keeps "docs2/a.html" from counting as below "docs", while "docs/a.html" does.
bool IsBelow(const std::string& relative, const std::string& folder) {
    return relative == folder || (relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0 &&
                                  relative[folder.size()] == '/');
}

void PruneOutputFolder(const std::string& outputFolder, const std::set<std::string>& kept,
                       const std::vector<std::string>& sources, TReport& report, TRunTally& tally) {
    // Source folders that lie inside the output folder: their files are the user's own, and the
    // loop below passes them by.
    std::vector<std::string> inside;
    for (const std::string& source : sources) {
        const std::string below = FolderBelow(outputFolder, source);
        if (!below.empty()) inside.push_back(below);
        // The output folder is the site itself: nothing there is the copy's alone.
        std::error_code error;
        // FolderBelow gives an empty text for this case, so it needs a test of its own, made
        // before anything is removed. A source that cannot be compared counts as a different
        // folder.
        if (stdfs::equivalent(source, outputFolder, error)) {
            std::string note = "--prune leaves ";
            note += outputFolder;
            note += " as it is: it is the folder given";
            report.Note(note);
            return;
        }
    }
    // Temporary names are left out of the walk, so pruning never removes them.
    const auto wanted = [](std::string_view name) {
        long pid = 0;
        return !fs::IsTemporaryName(name, pid);
    };
    std::vector<fs::TTreeEntry> entries = fs::WalkTree(outputFolder, wanted);
    std::sort(entries.begin(), entries.end(),
              [](const fs::TTreeEntry& a, const fs::TTreeEntry& b) { return a.Relative < b.Relative; });
    for (const fs::TTreeEntry& entry : entries) {
        if (entry.Kind != fs::TTreeEntryKind::File || kept.count(entry.Relative) > 0) continue;
        if (std::any_of(inside.begin(), inside.end(),
                        [&](const std::string& folder) { return IsBelow(entry.Relative, folder); }))
            continue;
        const std::string shown = fs::JoinedPath(outputFolder, entry.Relative);
        fs::TDescriptor folder;
        std::error_code error;
        if (!fs::OpenFolderBelow(outputFolder, fs::DirectoryOf(entry.Relative), false, folder, error)) {
            report.Problem(shown,
                           "not removed: its folder cannot be reached inside the tree (" + ReasonText(error) + ")");
            continue;
        }
        const std::string path = fs::AnchoredPath(folder, fs::FileNameOf(entry.Relative));
        fs::TFileIdentity now;
        if (!fs::IdentityOfName(path, now, error) || !now.SameFileAs(entry.Identity)) continue;  // gone or swapped
        // Looked at only after the identity matched, so the content judged is that of the file the
        // walk saw. Whatever is neither sealed nor a protected page stays, even if no source
        // stands for it.
        if (OutputKindOf(path) == TOutputKind::Other) continue;
        fs::RemoveName(path);
        // Success is judged by looking the name up again: if it is still there, the file is
        // reported and not counted as removed.
        if (fs::IdentityOfName(path, now, error)) {
            report.Problem(shown, "could not be removed");
            continue;
        }
        tally.CountRemoved();
        report.Done(shown, "removed (no file of the site stands for it any more)");
    }
}

}  // namespace zor::cli
