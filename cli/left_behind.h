// SPDX-License-Identifier: MIT
#pragma once
// What a run made for files it then left as they were, and could not remove again (a folder that
// stopped taking changes): counted by folder, told in one line per folder at the run's end.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "report.h"

namespace zor::cli {

class TLeftBehind {
public:
    // Names as the engine made them, while the folders they are in are still open (a name below
    // /proc/self/fd is told by the folder it stands for).
    void Note(const std::vector<std::string>& names);
    // "left in FOLDER: 3 temporaries, 3 backups; the next run there removes the temporaries and
    // takes the backups as its own", for each folder.
    void Tell(TReport& report) const;

private:
    std::map<std::string, std::pair<std::size_t, std::size_t>> Folders;  // temporaries, backups
};

}  // namespace zor::cli
