// SPDX-License-Identifier: MIT
#include "zor/random_password.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace zor {
namespace {

TEST(RandomPassword, CharacterSetIsTheSixtyFourInTheirOrder) {
    ASSERT_EQ(RandomPasswordCharacters.size(), 64u);
    EXPECT_EQ(RandomPasswordCharacters[0], '0');
    EXPECT_EQ(RandomPasswordCharacters[10], 'a');
    EXPECT_EQ(RandomPasswordCharacters[36], 'A');
    EXPECT_EQ(RandomPasswordCharacters[62], '/');
    EXPECT_EQ(RandomPasswordCharacters[63], '-');
    EXPECT_EQ(std::set<char>(RandomPasswordCharacters.begin(), RandomPasswordCharacters.end()).size(), 64u);
}

TEST(RandomPassword, ManyPasswordsUseEveryLengthFiveToNineAndEveryCharacterOnly) {
    std::array<int, 10> lengths{};
    std::set<char> seen;
    std::set<std::string> distinct;
    constexpr int Draws = 3000;
    for (int i = 0; i < Draws; ++i) {
        const std::string password = RandomPassword();
        ASSERT_GE(password.size(), 5u) << "length " << password.size();
        ASSERT_LE(password.size(), 9u) << "length " << password.size();
        ++lengths[password.size()];
        for (const char c : password) {
            ASSERT_NE(RandomPasswordCharacters.find(c), std::string_view::npos) << "character code " << int(c);
            seen.insert(c);
        }
        distinct.insert(password);
    }
    for (std::size_t length = 5; length <= 9; ++length) {
        // Each length is drawn with probability 1/5; far below 600 of 3000 means a skewed draw.
        EXPECT_GT(lengths[length], 450) << "length " << length;
    }
    EXPECT_EQ(seen.size(), 64u);
    // Calls made in quick succession must not repeat each other (a clock-only seed at coarse
    // resolution would).
    EXPECT_GT(distinct.size(), static_cast<std::size_t>(Draws - 5));
}

}  // namespace
}  // namespace zor
