// SPDX-License-Identifier: MIT
#pragma once
// What a copy of a site (-r -o) makes of each file by its name below the folder given: left out
// (--exclude), copied as it is (--public, files other than pages), else a page protected or a
// file sealed under the site's key.
#include <string>
#include <string_view>
#include <vector>

namespace zor::cli {

struct TCopyRules {
    std::vector<std::string> Public;
    std::vector<std::string> Exclude;

    bool Excludes(std::string_view relative) const;
    bool MakesPublic(std::string_view relative) const;
};

}  // namespace zor::cli
