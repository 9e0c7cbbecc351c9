// SPDX-License-Identifier: MIT
#include "stale_temporaries.h"

#include <system_error>

#include "zor/file_system.h"

namespace zor::cli {

void TStaleTemporaries::SweepBeside(const std::string& path, TReport& report, const std::string& shownPath) {
    std::string target = path;
    if (shownPath.empty()) {
        try {
            target = fs::ResolveSymbolicLinks(path);
        } catch (const std::system_error&) {
            // A loop of links: the job refuses the file, its own folder is swept below.
        }
    }
    const std::string folder = fs::DirectoryOf(target);
    const std::string shownFolder = shownPath.empty() ? folder : fs::DirectoryOf(shownPath);
    if (!Swept.insert(shownFolder).second) return;
    for (const std::string& name : fs::RemoveStaleTemporaries(folder)) {
        report.Note("removed " + shownFolder + name.substr(folder.size()) +
                    ", a temporary file left by an interrupted run");
    }
}

}  // namespace zor::cli
