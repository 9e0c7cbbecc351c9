// SPDX-License-Identifier: MIT
#include "copy_rules.h"

#include <algorithm>

#include "path_glob.h"

namespace zor::cli {

namespace {

// One matching pattern is enough, whatever its place in the list; an empty list matches nothing,
// so without patterns no file is excluded or made public.
bool AnyMatches(const std::vector<std::string>& patterns, std::string_view relative) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return MatchesPathGlob(pattern, relative); });
}

}  // namespace

bool TCopyRules::Excludes(std::string_view relative) const { return AnyMatches(Exclude, relative); }

bool TCopyRules::MakesPublic(std::string_view relative) const { return AnyMatches(Public, relative); }

}  // namespace zor::cli
