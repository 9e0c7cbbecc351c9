// SPDX-License-Identifier: MIT
#include "left_behind.h"

#include <filesystem>
#include <system_error>

#include "zor/file_system.h"

namespace zor::cli {

// Counts the names a run left behind by folder, then writes one line for each folder. Note may be
// called many times and adds to Folders; Tell only reads it, so it belongs after the last Note.
void TLeftBehind::Note(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string folder = fs::DirectoryOf(name);
        std::error_code error;
        const std::filesystem::path known = std::filesystem::canonical(std::filesystem::path(folder), error);
        // Two spellings of one folder share an entry; a folder that cannot be resolved is counted
        // under the name it came with.
        if (!error) folder = known.string();
        long pid = 0;
        auto& counts = Folders[folder];
        ++(fs::IsTemporaryName(fs::FileNameOf(name), pid) ? counts.first : counts.second);
    }
}

void TLeftBehind::Tell(TReport& report) const {
    const auto counted = [](std::size_t n, const char* one, const char* more) {
        return std::to_string(n) + " " + (n == 1 ? one : more);
    };
    for (const auto& [folder, counts] : Folders) {
        std::string line = "left in " + folder + ": ";
        if (counts.first > 0) line += counted(counts.first, "temporary", "temporaries");
        if (counts.first > 0 && counts.second > 0) line += ", ";
        if (counts.second > 0) line += counted(counts.second, "backup", "backups");
        report.Note(line + "; the next run there removes the temporaries and takes the backups as its own");
    }
}

}  // namespace zor::cli
