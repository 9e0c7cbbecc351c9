// SPDX-License-Identifier: MIT
#include "zor/random_password.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace zor {
namespace {

// The four probes sit at the borders of the runs: digits fill 0 to 9, lower case starts at 10,
// upper case at 10 + 26 = 36, and the two signs take 62 and 63. Other tests turn a character into
// its index, so this order matters to them.
TEST(RandomPassword, CharacterSetIsTheSixtyFourInTheirOrder) {
    ASSERT_EQ(RandomPasswordCharacters.size(), 64u);
    EXPECT_EQ(RandomPasswordCharacters[0], '0');
    EXPECT_EQ(RandomPasswordCharacters[10], 'a');
    EXPECT_EQ(RandomPasswordCharacters[36], 'A');
    EXPECT_EQ(RandomPasswordCharacters[62], '/');
    EXPECT_EQ(RandomPasswordCharacters[63], '-');
    // A set drops duplicates, so 64 entries out of 64 characters means that none is listed twice;
    // a repeated one would be drawn twice as often as the rest.
    EXPECT_EQ(std::set<char>(RandomPasswordCharacters.begin(), RandomPasswordCharacters.end()).size(), 64u);
}

TEST(RandomPassword, ClassicPasswordsUseEveryLengthFiveToNineAndEveryCharacterOnly) {
    // Indexed by the length itself, hence ten slots for lengths up to 9. The assertions in front
    // of the increment keep the index inside the array.
    std::array<int, 10> lengths{};
    std::set<char> seen;
    std::set<std::string> distinct;
    constexpr int Draws = 3000;
    for (int i = 0; i < Draws; ++i) {
        const std::string password = RandomPassword(TPageFormat::Classic);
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
    EXPECT_GT(distinct.size(), static_cast<std::size_t>(Draws - 5));
}

TEST(RandomPassword, StrongPasswordsCarryAtLeastAHundredBitsOfTheSameCharacters) {
    // Each of the 64 characters carries log2(64) = 6 bits, so the smallest length that passes is
    // 17, with 102 bits; 16 would give 96.
    EXPECT_GE(static_cast<double>(StrongRandomPasswordLength) * std::log2(RandomPasswordCharacters.size()), 100.0);
    std::array<int, 64> counts{};
    std::set<std::string> distinct;
    constexpr int Draws = 500;
    for (int i = 0; i < Draws; ++i) {
        const std::string password = RandomPassword(TPageFormat::Strong);
        ASSERT_EQ(password.size(), StrongRandomPasswordLength);
        for (const char c : password) {
            const std::size_t index = RandomPasswordCharacters.find(c);
            ASSERT_NE(index, std::string_view::npos) << "character code " << int(c);
            ++counts[index];
        }
        distinct.insert(password);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Draws));
    // 10,000 characters, about 156 of each; a character far off that means a skewed draw.
    for (std::size_t index = 0; index < counts.size(); ++index) {
        EXPECT_GT(counts[index], 90) << "character " << RandomPasswordCharacters[index];
        EXPECT_LT(counts[index], 230) << "character " << RandomPasswordCharacters[index];
    }
}

TEST(RandomPassword, EveryCharacterComesFromTheSourceAndItsFailureIsPassedOn) {
    for (const TPageFormat format : {TPageFormat::Classic, TPageFormat::Strong}) {
        // Bytes 0, 1, 2, ...: the classic length is 5 + 0; the characters follow the set's order.
        std::uint8_t next = 0;
        // The counter lives outside the lambda, so the byte sequence goes on however
        // RandomPassword splits its requests.
        const std::string password = RandomPassword(format, [&](std::uint8_t* out, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) out[i] = next++;
        });
        // The classic format spends byte 0 on the length, so its five characters start at index 1
        // and give "12345". The strong format draws no length and starts at '0'.
        const std::size_t first = format == TPageFormat::Strong ? 0 : 1;
        EXPECT_EQ(password, std::string(RandomPasswordCharacters.substr(first, password.size())));

        EXPECT_THROW(RandomPassword(format, [](std::uint8_t*, std::size_t) { throw std::runtime_error("no entropy"); }),
                     std::runtime_error);
    }
}

TEST(RandomPassword, BytesBeyondTheLastWholeRangeAreDrawnAgain) {
    // 255 cannot give a uniform length (256 is no multiple of 5), 254 gives 5 + 254 % 5 = 9.
    const std::array<std::uint8_t, 3> bytes{255, 254, 0};
    std::size_t at = 0;
    const std::string password = RandomPassword(TPageFormat::Classic, [&](std::uint8_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out[i] = at < bytes.size() ? bytes[at++] : 1;
    });
    // 255 is rejected, 254 sets the length to 9, 0 gives '0', and the source's endless 1s give the
    // other eight. Had 255 been accepted, 255 % 5 = 0 would have made a password of five
    // characters.
    EXPECT_EQ(password, "011111111");
}

}  // namespace
}  // namespace zor
