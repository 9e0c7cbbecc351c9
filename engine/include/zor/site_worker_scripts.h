// SPDX-License-Identifier: MIT
#pragma once
// The scripts a protected copy of a site carries at its root for its sealed files: the service
// worker that opens them for the pages, and the sealed file reader it loads (engine/page).
#include <string_view>

namespace zor {

std::string_view SiteWorkerScript();
std::string_view SealedReaderScript();

}  // namespace zor
