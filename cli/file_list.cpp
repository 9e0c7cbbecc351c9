// SPDX-License-Identifier: MIT
#include "file_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "zor/problem.h"

namespace zor::cli {

namespace stdfs = std::filesystem;

// Turns the paths given to a command into a flat list of items, and later opens the place where
// each item is worked on. ListFiles takes a file as it stands and hands a folder to AddFolder,
// which walks it and marks what it finds. OpenWorkPlace then reaches a file the walk saw through a
// handle of its own folder. Shown turns a path made from that handle back into one the user knows.
bool IsHtmlName(std::string_view name) {
    const std::string extension = stdfs::path(name).extension().string();
    std::string lower(extension.size(), '\0');
    std::transform(extension.begin(), extension.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == ".html" || lower == ".htm";
}

namespace {

// NAME.BAK in any case: a page as it was before it was protected (or restored), never published.
bool IsBackupName(std::string_view name) {
    constexpr std::string_view Suffix = ".bak";
    // A name that is only ".bak" has no file before the suffix and is no backup; without this
    // check a shorter name would make the substr position wrap around.
    if (name.size() <= Suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - Suffix.size());
    return std::equal(end.begin(), end.end(), Suffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool IsTemporaryName(std::string_view name) {
    long pid = 0;
    return fs::IsTemporaryName(name, pid);
}

void AddFolder(const std::string& folder, bool otherFiles, std::vector<TFileItem>& items) {
    std::vector<TFileItem> found;
    std::vector<TFileItem> problems;
    const auto wanted = [otherFiles](std::string_view name) { return otherFiles || IsHtmlName(name); };
    for (fs::TTreeEntry& entry : fs::WalkTree(folder, wanted)) {
        TFileItem item;
        // An empty Relative stands for the folder itself, so the item keeps the path as it was
        // given.
        item.Path = entry.Relative.empty() ? folder : fs::JoinedPath(folder, entry.Relative);
        item.Relative = entry.Relative;
        item.Root = folder;
        item.FoundInFolder = true;
        switch (entry.Kind) {
            case fs::TTreeEntryKind::File:
                item.Listed = entry.Identity;
                if (otherFiles && !IsHtmlName(fs::FileNameOf(entry.Relative))) {
                    // The marks exclude one another, the temporary name first: Other is set only
                    // when neither of the first two fits.
                    item.Temporary = IsTemporaryName(fs::FileNameOf(entry.Relative));
                    item.Backup = !item.Temporary && IsBackupName(entry.Relative);
                    item.Other = !item.Backup && !item.Temporary;
                }
                found.push_back(std::move(item));
                break;
            case fs::TTreeEntryKind::SymbolicLink:
                item.SymbolicLink = true;
                found.push_back(std::move(item));
                break;
            case fs::TTreeEntryKind::Unreadable:
                item.FoundInFolder = false;
                item.Problem = "cannot go through the folder: " + entry.Problem;
                problems.push_back(std::move(item));
                break;
        }
    }
    // A stable order, whatever order the folder lists its entries in.
    std::sort(found.begin(), found.end(), [](const TFileItem& a, const TFileItem& b) { return a.Path < b.Path; });
    // Sorting is done per folder given, so the order of the paths on the command line is kept and
    // each folder's problems follow its own files.
    items.insert(items.end(), found.begin(), found.end());
    items.insert(items.end(), problems.begin(), problems.end());
}

}  // namespace

std::vector<TFileItem> ListFiles(const std::vector<std::string>& paths, bool recursive, bool otherFiles) {
    std::vector<TFileItem> items;
    for (const std::string& path : paths) {
        std::error_code error;
        // An error, such as a path that does not exist, also gives false here, so the path is
        // listed as a file and its failure shows when it is opened.
        if (stdfs::is_directory(path, error)) {
            if (recursive) {
                AddFolder(path, otherFiles, items);
            } else {
                // The values fill the fields in the order they are declared, so a field added
                // before Listed shifts them.
                items.push_back({path, {}, "is a folder (use -r to go through it)", false, false, {}, {}});
            }
            continue;
        }
        items.push_back({path, fs::FileNameOf(path), {}, false, false, {}, {}});
    }
    return items;
}

std::string TWorkPlace::Shown(const std::string& enginePath, const std::string& userPath) const {
    if (!Folder) return enginePath;
    const std::string anchor = fs::AnchoredPath(*Folder, "");
    if (enginePath.compare(0, anchor.size(), anchor) != 0) return enginePath;
    // With userPath "site/a.html", the engine's name "a.html.bak" behind the anchor becomes
    // "site/a.html.bak".
    return fs::JoinedPath(fs::DirectoryOf(userPath), enginePath.substr(anchor.size()));
}

bool OpenWorkPlace(const TFileItem& file, TWorkPlace& place, std::string& problem) {
    place = {};
    // A file given by name has no recorded identity: it is worked on by its plain path, and Folder
    // and Listed stay null.
    if (!file.FoundInFolder || !file.Listed) {
        place.Path = file.Path;
        return true;
    }
    auto folder = std::make_shared<fs::TDescriptor>();
    std::error_code error;
    if (!fs::OpenFolderBelow(file.Root, fs::DirectoryOf(file.Relative), false, *folder, error)) {
        problem = "its folder cannot be reached inside the tree (" + ReasonText(error) + ")";
        return false;
    }
    place.Path = fs::AnchoredPath(*folder, fs::FileNameOf(file.Relative));
    place.Folder = std::move(folder);
    // This points into `file`, which must therefore outlive the place and stay where it is in
    // memory.
    place.Listed = &*file.Listed;
    return true;
}

}  // namespace zor::cli
