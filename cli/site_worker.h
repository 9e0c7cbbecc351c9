// SPDX-License-Identifier: MIT
#pragma once
// The script that opens a site's sealed files in the visitor's browser: a service worker that
// takes the site key from the page that was unlocked and answers the site's requests for its
// other files with their opened bytes (a range at a time). A copy of a site (-r -o) is to write
// it into the output folder's root, under SiteWorkerName, once it exists; until then nothing is
// written here and a sealed file is opened by nothing in the browser.
#include <string>
#include <string_view>

#include "report.h"

namespace zor::cli {

inline constexpr std::string_view SiteWorkerName = "zor-sealed-files.js";

// Called at the end of every copy that sealed a file, after the files are in place.
inline void WriteSiteWorker(const std::string& /*outputFolder*/, TReport& /*report*/) {}

}  // namespace zor::cli
