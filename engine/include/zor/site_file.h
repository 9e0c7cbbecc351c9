// SPDX-License-Identifier: MIT
#pragma once
// A site file: the salt and iteration count that every strong page of one site shares, so that
// pages protected in separate runs unlock each other. It holds no secret and is meant to be kept
// beside the site's sources. Its text, lines of "key=value":
//   # comment lines and blank lines
//   salt=BASE64 (16 bytes)
//   iterations=N
#include <cstdint>
#include <string>
#include <string_view>

#include "zor/site_access.h"
#include "zor/strong_key.h"

namespace zor {

struct TSiteFile {
    // Salt and iterations; key id and slots (with their labels) from files written with slots.
    TSiteAccess Access;
};

// Longer than any site file this program writes; a longer file is no site file.
inline constexpr std::size_t SiteFileMaxSize = 4096;

// Reads the text strictly: each key once, nothing unknown, the iteration count in the range a
// strong page allows. False with `problem` (in words for the user) otherwise.
bool ParseSiteFile(std::string_view text, TSiteFile& site, std::string& problem);

std::string SiteFileText(const TSiteFile& site);

// A new site: a fresh random salt and the given iteration count.
TSiteFile NewSiteFile(std::uint32_t iterations);

}  // namespace zor
