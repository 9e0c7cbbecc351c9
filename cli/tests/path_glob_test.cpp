// SPDX-License-Identifier: MIT
// The patterns of --public and --exclude: one table, and where the system has fnmatch, its
// answer for every pattern it reads the same way (all but `**`).
#ifndef _WIN32
#include <fnmatch.h>
#endif

#include <gtest/gtest.h>

#include <string>

#include "path_glob.h"

namespace zor::cli {
namespace {

struct TGlobCase {
    const char* Pattern;
    const char* Path;
    bool Matches;
};

class PathGlobTest : public ::testing::TestWithParam<TGlobCase> {};

TEST_P(PathGlobTest, MatchesAsTheShellDoesWithinNamesAndDoubleStarAcrossThem) {
    const TGlobCase& test = GetParam();
    ASSERT_EQ(PathGlobProblem(test.Pattern), "");
    EXPECT_EQ(MatchesPathGlob(test.Pattern, test.Path), test.Matches);
#ifndef _WIN32
    if (std::string(test.Pattern).find("**") == std::string::npos) {
        EXPECT_EQ(::fnmatch(test.Pattern, test.Path, FNM_PATHNAME) == 0, test.Matches) << "fnmatch disagrees";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PathGlobTest,
    ::testing::Values(
        // A star stays within a name; a dot at a name's start is no different.
        TGlobCase{"*.css", "style.css", true}, TGlobCase{"*.css", "css/style.css", false},
        TGlobCase{"*", ".htaccess", true}, TGlobCase{"*", "a/b", false}, TGlobCase{"img/*.png", "img/logo.png", true},
        TGlobCase{"img/*.png", "img/sub/logo.png", false}, TGlobCase{"*a*b", "xaxxb", true},
        TGlobCase{"*a*b", "xa/xb", false}, TGlobCase{"docs/*/index.*", "docs/v1/index.html", true},
        TGlobCase{"*.CSS", "a.css", false}, TGlobCase{"a*", "a", true}, TGlobCase{"*/", "a/", true},
        // Two stars cross names; "**/" may stand for no folder.
        TGlobCase{"**/*.css", "style.css", true}, TGlobCase{"**/*.css", "css/style.css", true},
        TGlobCase{"**/*.css", "a/b/c.css", true}, TGlobCase{"**/*.css", "a/b/c.js", false},
        TGlobCase{"css/**", "css/a/b.png", true}, TGlobCase{"css/**", "css", false},
        TGlobCase{"css/**", "other/css/a", false}, TGlobCase{"a/**/b", "a/b", true},
        TGlobCase{"a/**/b", "a/x/y/b", true}, TGlobCase{"a/**/b", "ab", false}, TGlobCase{"a**b", "a/x/b", true},
        TGlobCase{"**", "any/name/at/all", true}, TGlobCase{"**/index.html", "index.html.en", false},
        // One character, and sets: never '/'.
        TGlobCase{"?.txt", "a.txt", true}, TGlobCase{"a?b", "a/b", false}, TGlobCase{"??", "a", false},
        TGlobCase{"[abc].js", "b.js", true}, TGlobCase{"[!abc].js", "b.js", false},
        TGlobCase{"[!abc].js", "d.js", true}, TGlobCase{"[^a].js", "a.js", false}, TGlobCase{"[a-c]x", "bx", true},
        TGlobCase{"[a-c]x", "dx", false}, TGlobCase{"[]]", "]", true}, TGlobCase{"[!]]", "a", true},
        TGlobCase{"[a-]", "-", true}, TGlobCase{"a[/]b", "a/b", false}, TGlobCase{"a[!x]b", "a/b", false},
        // A backslash takes the next character as it is.
        TGlobCase{"\\*.css", "*.css", true}, TGlobCase{"\\*.css", "a.css", false}, TGlobCase{"[\\]]", "]", true},
        TGlobCase{"a\\?", "a?", true}, TGlobCase{"a\\?", "ab", false}));

struct TBadPattern {
    const char* Pattern;
    const char* Problem;
};

class PathGlobProblemTest : public ::testing::TestWithParam<TBadPattern> {};

TEST_P(PathGlobProblemTest, APatternThatIsNoneIsToldWhy) {
    EXPECT_EQ(PathGlobProblem(GetParam().Pattern), GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(Refused, PathGlobProblemTest,
                         ::testing::Values(TBadPattern{"", "an empty pattern matches no file"},
                                           TBadPattern{"img/[ab", "the pattern img/[ab leaves a [ set open"},
                                           TBadPattern{"[]", "the pattern [] leaves a [ set open"},
                                           TBadPattern{"a\\", "the pattern a\\ ends in a lone \\"}));

}  // namespace
}  // namespace zor::cli
