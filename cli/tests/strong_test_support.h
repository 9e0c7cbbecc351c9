// SPDX-License-Identifier: MIT
#pragma once
// What the tests of strong pages written by zor share: quick runs and the pages' fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zor/strong_page_parser.h"

namespace zor::clitest {

// The fewest iterations zor takes keep these runs quick.
inline const std::vector<std::string> Quick = {"--iterations", "100000"};

// The arguments, then more.
inline std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The page's header fields and sealed text, as restore reads them.
inline TStrongPage ParsedStrong(const std::string& page) {
    TStrongPage parsed;
    std::string message;
    EXPECT_TRUE(ParseStrongPage(page, parsed, message)) << message;
    return parsed;
}

}  // namespace zor::clitest
