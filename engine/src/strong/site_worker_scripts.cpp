// SPDX-License-Identifier: MIT
#include "zor/site_worker_scripts.h"

#include "strong/strong_page_files.h"

namespace zor {

// Hands out the site worker and sealed reader scripts as views, without building strings of them.
std::string_view SiteWorkerScript() { return page_files::SiteWorkerScript; }
std::string_view SealedReaderScript() { return page_files::SealedScript; }

}  // namespace zor
