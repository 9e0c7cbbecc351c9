// SPDX-License-Identifier: MIT
#pragma once
// The files a command works on, from the paths given: files as they are, folders (with -r)
// as every .html and .htm file below them.
#include <string>
#include <vector>

namespace zor::cli {

struct TFileItem {
    std::string Path;      // as given, or the folder joined with the name below it
    std::string Relative;  // the name below the folder given; the file name for a file given
    std::string Problem;   // set when the path cannot be worked on (a folder without -r)
    bool FoundInFolder = false;
};

std::vector<TFileItem> ListFiles(const std::vector<std::string>& paths, bool recursive);

}  // namespace zor::cli
