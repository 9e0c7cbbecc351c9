// SPDX-License-Identifier: MIT
#pragma once
// Options every command takes: the paths, -r and -q.
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace zor::cli {

struct TCommonOptions {
    std::vector<std::string> Paths;
    bool Recursive = false;
    bool Quiet = false;
};

void AddCommonOptions(CLI::App& command, TCommonOptions& options);

}  // namespace zor::cli
