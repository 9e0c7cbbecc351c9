// SPDX-License-Identifier: MIT
#include "stale_temporaries.h"

#include <system_error>

#include "zor/file_system.h"

namespace zor::cli {

void TStaleTemporaries::SweepBeside(const std::string& path, TReport& report) {
    std::string target = path;
    try {
        target = fs::ResolveSymbolicLinks(path);
    } catch (const std::system_error&) {
        // A loop of links: the job refuses the file, its own folder is swept below.
    }
    const std::string folder = fs::DirectoryOf(target);
    if (!Swept.insert(folder).second) return;
    for (const std::string& name : fs::RemoveStaleTemporaries(folder)) {
        report.Note("removed " + name + ", a temporary file left by an interrupted run");
    }
}

}  // namespace zor::cli
