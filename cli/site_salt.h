// SPDX-License-Identifier: MIT
#pragma once
// Where a run's strong pages get their salt and iteration count, so that the pages of one site,
// protected in one run or in several, unlock each other: a site file named with --site, else
// the strong pages already in the folder the run writes into, else a fresh salt.
#include <optional>
#include <string>
#include <vector>

#include "file_list.h"
#include "zor/site_file.h"
#include "zor/strong_page.h"

namespace zor::cli {

// Reads the site file at `path`, or, where there is none, makes one with a fresh salt and
// `iterations` (durably, as pages are written). False with `problem` for a file that is no site
// file or cannot be read or written; nothing is written then.
bool LoadOrCreateSiteFile(const std::string& path, std::uint32_t iterations, TSiteFile& site, bool& created,
                          std::string& problem);

struct TSitePage {
    std::string Path;  // as the user knows it
    TStrongPage Page;
};

// The first strong page among the pages a run writes over (in place: the files listed) or into
// (the output folder's pages), read without following a link out of the tree.
std::optional<TSitePage> FindSitePage(const std::vector<TFileItem>& files, const std::string& outputFolder);

}  // namespace zor::cli
