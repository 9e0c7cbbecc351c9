// SPDX-License-Identifier: MIT
#pragma once
// The files of an output folder (-o DIR) as zor tells its own from the user's: by their content,
// a protected page the detector recognises or a file that starts as a sealed file does. Only
// those are ever replaced or removed without --overwrite.
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "report.h"
#include "run_tally.h"
#include "zor/file_system.h"

namespace zor::cli {

enum class TOutputKind { Page, Sealed, Other };

// What the regular file at `path` holds, read only; a file that cannot be read is Other.
TOutputKind OutputKindOf(const std::string& path);

// Opens the folder `relativeFolder` below the output folder, made where missing (the output
// folder as named, links and all; below it never through a link). False with `error`, which
// tells why the output folder could not be made (a read-only file system) where that left it
// missing.
bool OpenOutputFolder(const std::string& outputFolder, const std::string& relativeFolder, fs::TDescriptor& folder,
                      std::error_code& error);
// Only whether it starts as a sealed file does: a look at its first bytes alone.
bool StartsAsSealedFile(const std::string& path);

// Whether the two files hold the same bytes (both readable).
bool SameBytes(const std::string& path, const std::string& other);

// The name of `folder` below `root` ('/' between names), where it lies inside it; else empty.
std::string FolderBelow(const std::string& root, const std::string& folder);
// Whether `relative` is `folder` or a name below it.
bool IsBelow(const std::string& relative, const std::string& folder);

// --prune: removes from `outputFolder` every page and sealed file whose name below it is not in
// `kept` (the names the site's files have), told one a line, counted in `tally`. Nothing below a
// folder of `sources` that lies inside the output folder is looked at, nor anything but pages
// and sealed files; no link is followed.
void PruneOutputFolder(const std::string& outputFolder, const std::set<std::string>& kept,
                       const std::vector<std::string>& sources, TReport& report, TRunTally& tally);

}  // namespace zor::cli
