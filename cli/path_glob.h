// SPDX-License-Identifier: MIT
#pragma once
// Shell patterns on a file's name below the folder given ('/' between names), the same on every
// system: `*` any run of characters within one name, `**` any run across names (`**/` also
// none: `**/*.css` takes style.css and css/style.css), `?` one character other than '/',
// `[abc]`, `[a-z]` and `[!abc]` (or `[^abc]`) one of a set, `\` the next character as it is.
// A pattern matches the whole name; a dot at a name's start is matched like any character.
// Characters are bytes: a UTF-8 character other than ASCII is several of them to `?` and sets.
#include <string>
#include <string_view>

namespace zor::cli {

// Why the pattern is no pattern (empty, a set left open, a `\` at its end), or "".
std::string PathGlobProblem(std::string_view pattern);

// For a pattern PathGlobProblem takes.
bool MatchesPathGlob(std::string_view pattern, std::string_view path);

}  // namespace zor::cli
