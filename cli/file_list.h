// SPDX-License-Identifier: MIT
#pragma once
// The files a command works on, from the paths given: files as they are, folders (with -r)
// as every .html and .htm file below them, walked without following a symbolic link.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zor/file_system.h"

namespace zor::cli {

struct TFileItem {
    std::string Path;      // as given, or the folder joined with the name below it
    std::string Relative;  // the name below the folder given; the file name for a file given
    std::string Problem;   // set when the path cannot be worked on (a folder without -r)
    bool FoundInFolder = false;
    bool SymbolicLink = false;                // found in a folder: a link, left alone
    std::string Root;                         // found in a folder: the folder given
    std::optional<fs::TFileIdentity> Listed;  // found in a folder: the file as the walk saw it
    bool Other = false;                       // found in a folder with the other files: no page, taken as it is
    bool Backup = false;                      // found in a folder with the other files: a page's NAME.BAK, never taken
    bool Temporary = false;  // found in a folder with the other files: named as zor's temporaries are, never taken
};

// A name a walk takes for a page: it ends in .html or .htm, in any case.
bool IsHtmlName(std::string_view name);

// With `otherFiles`, a folder also yields every other regular file below it (and every link);
// those named as the program's temporary files are marked Temporary, to be left out and told.
std::vector<TFileItem> ListFiles(const std::vector<std::string>& paths, bool recursive, bool otherFiles = false);

// Where a file is worked on. A file found in a folder is reached through the handle of its own
// folder, opened below the folder given without following a link, so that nothing renamed or
// swapped on the way afterwards leads out of the tree; the handle stays open as long as this does.
struct TWorkPlace {
    std::string Path;  // the path to hand to the engine
    std::shared_ptr<fs::TDescriptor> Folder;
    std::shared_ptr<fs::TDescriptor> OutputFolder;  // where the page goes, when not in place
    const fs::TFileIdentity* Listed = nullptr;
    // The path as the user knows it, for a path the engine made from Path (a backup's name).
    std::string Shown(const std::string& enginePath, const std::string& userPath) const;
};

// Opens the place of `file`; false with `problem` when its folder cannot be reached inside the tree.
bool OpenWorkPlace(const TFileItem& file, TWorkPlace& place, std::string& problem);

}  // namespace zor::cli
