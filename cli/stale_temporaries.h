// SPDX-License-Identifier: MIT
#pragma once
// Temporary files of ours that a killed run left behind: removed from each folder a run writes
// into, once per folder, and told on standard error.
#include <set>
#include <string>

#include "report.h"

namespace zor::cli {

class TStaleTemporaries {
public:
    // Sweeps the folder that holds `path` (the file a link at `path` points to), if not done yet.
    // `shownPath`, where given, is how the user names `path` (which then is no link itself).
    void SweepBeside(const std::string& path, TReport& report, const std::string& shownPath = {});

private:
    std::set<std::string> Swept;
};

}  // namespace zor::cli
