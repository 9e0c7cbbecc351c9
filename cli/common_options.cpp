// SPDX-License-Identifier: MIT
#include "common_options.h"

namespace zor::cli {

// Binds the shared arguments straight to the fields of the caller's struct, which must therefore
// stay alive and in place until parsing ends.
void AddCommonOptions(CLI::App& command, TCommonOptions& options) {
    command.add_option("PATH", options.Paths, "Files, or folders with -r")->required();
    command.add_flag("-r,--recursive", options.Recursive, "Go through folders: every .html and .htm file below them");
    command.add_flag("-q,--quiet", options.Quiet, "Print nothing for files that went well");
}

}  // namespace zor::cli
