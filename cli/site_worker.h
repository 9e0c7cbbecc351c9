// SPDX-License-Identifier: MIT
#pragma once
// The scripts that open a site's sealed files in the visitor's browser: a service worker that
// takes the site key from the page that was unlocked and answers the site's requests for its
// other files with their opened bytes (a range at a time), and the sealed file reader it loads.
// A copy of a site (-r -o) that sealed a file has both at its output folder's root, where the
// pages register the worker; they are the program's own, replaced by each run, never sealed.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "copy_rules.h"
#include "file_list.h"
#include "report.h"

namespace zor::cli {

inline constexpr std::string_view SiteWorkerName = "zor-worker.js";
inline constexpr std::string_view SiteReaderName = "zor-sealed.js";
inline constexpr std::array SiteScriptNames = {SiteWorkerName, SiteReaderName};

// Whether `file`, found in a folder given, is one of those scripts as the program wrote them (a
// copy of a copy): left out, as the copy gets its own.
bool IsWrittenSiteScript(const TFileItem& file);

// Whether no file the copy takes (by `rules`) stands at the site's root under a name of the
// copy's scripts, but those the program wrote; each one that does is told.
bool SiteScriptNamesFree(const std::vector<TFileItem>& files, const TCopyRules& rules, TReport& report);

// Writes both scripts into `outputFolder`, together, beside and renamed into place. A file of
// those names there that the program did not write is left as it is and told, unless `overwrite`.
void WriteSiteWorker(const std::string& outputFolder, bool overwrite, TReport& report);

}  // namespace zor::cli
