// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zor/cipher.h"

namespace zor {
namespace {

// The page's rebuilt key byte for one seed byte and one character number.
std::uint8_t PageKeyByte(std::uint8_t seed, int number) {
    // The sum is doubled in int, so nothing wraps before the remainder is taken: seed 200 and
    // number 60 give 520, and 520 % 256 = 8.
    return static_cast<std::uint8_t>(((seed + number) * 2) % 256);
}

// Over 32 bytes the values run 3, 10, 17 up to 220, all different, so a key byte built from the
// wrong seed byte shows in a comparison.
TKey SequentialSeed() {
    TKey seed{};
    for (std::size_t k = 0; k < seed.size(); ++k) seed[k] = static_cast<std::uint8_t>(k * 7 + 3);
    return seed;
}

TKey Mixed(std::string_view password, const TKey& seed = SequentialSeed()) {
    TKey key = seed;
    // MixPassword changes the key in place and reads the seed separately. The key starts as a copy
    // of the seed, the state in which DrawKeySeed hands out its pair.
    MixPassword(key, seed, password);
    return key;
}

TEST(CipherAlphabet, HoldsEveryPrintableCharacterOnceAndNothingThatEndsAScript) {
    ASSERT_EQ(CipherAlphabet.size(), 94u);
    // A set drops duplicates, so 94 entries mean 94 different characters. The codes from '!' (33)
    // to '~' (126) number exactly 94, so with the bounds below each must occur once.
    std::set<char> seen(CipherAlphabet.begin(), CipherAlphabet.end());
    EXPECT_EQ(seen.size(), 94u);
    for (const char c : CipherAlphabet) {
        EXPECT_GE(c, '!');
        EXPECT_LE(c, '~');
    }
    EXPECT_NE(CipherAlphabet.find('\\'), std::string_view::npos);
    EXPECT_NE(CipherAlphabet.find('\''), std::string_view::npos);
    // Here the order of the alphabet matters, not just its contents: in HTML "</" can begin the
    // tag that closes a script, and "<!" the comment opener that changes how a script is parsed.
    EXPECT_EQ(CipherAlphabet.find("</"), std::string_view::npos);
    EXPECT_EQ(CipherAlphabet.find("<!"), std::string_view::npos);
}

TEST(CharacterNumber, IsThePositionInTheAlphabet) {
    for (std::size_t j = 0; j < CipherAlphabet.size(); ++j) {
        EXPECT_EQ(CharacterNumber(CipherAlphabet[j]), static_cast<int>(j)) << CipherAlphabet[j];
    }
    EXPECT_EQ(CharacterNumber('b', "abc"), 1);
}

TEST(CharacterNumber, CharactersOutsideTheAlphabetCount55) {
    for (const char c :
         {' ', '\t', '\0', '\r', static_cast<char>(0x80), static_cast<char>(0xE9), static_cast<char>(0xFF)}) {
        EXPECT_EQ(CharacterNumber(c), 55) << static_cast<int>(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(CharacterNumber('z', "abc"), 55);
}

TEST(DrawKeySeed, DrawsEveryValueBelow255AndNever255) {
    std::array<int, 256> counts{};
    // A value is expected about 251 times with a standard deviation near 16, so the limit of 100
    // below is far out of reach of chance.
    for (int draw = 0; draw < 2000; ++draw) {
        const TPageKeys keys = DrawKeySeed();
        EXPECT_EQ(keys.PageKey, keys.KeySeed);
        for (const std::uint8_t byte : keys.KeySeed) ++counts[byte];
    }
    EXPECT_EQ(counts[255], 0);
    // 64,000 draws: every value below 255 appears (about 250 times each).
    for (int value = 0; value < 255; ++value) EXPECT_GT(counts[static_cast<std::size_t>(value)], 100) << value;
}

TEST(DrawKeySeed, TwoJobsGetDifferentSeeds) { EXPECT_NE(DrawKeySeed().KeySeed, DrawKeySeed().KeySeed); }

TEST(MixPassword, EachKeyByteIsTwiceTheSeedPlusTheCharacterNumber) {
    const TKey seed = SequentialSeed();
    struct Case {
        std::string password;
        std::string expectedCharacters;  // the character used for key bytes 0, 1, 2, ...
    };
    // A short password repeats: key byte k takes character k % length, so "abcde" gives byte 31
    // the character at index 1, 'b'. Spaces count 55, so seed byte 3 becomes (3 + 55) * 2 = 116
    // and seed byte 220 becomes 550 % 256 = 38.
    const std::vector<Case> cases = {
        {"a", std::string(32, 'a')},
        {"abcde", "abcdeabcdeabcdeabcdeabcdeabcdeab"},
        {"0123456789abcdefghijklmnopqrstuv", "0123456789abcdefghijklmnopqrstuv"},
        // Characters after the 32nd are never used.
        {"0123456789abcdefghijklmnopqrstuvWXYZ", "0123456789abcdefghijklmnopqrstuv"},
        {"   ", std::string(32, ' ')},
    };
    for (const auto& c : cases) {
        const TKey key = Mixed(c.password, seed);
        for (std::size_t k = 0; k < key.size(); ++k) {
            EXPECT_EQ(key[k], PageKeyByte(seed[k], CharacterNumber(c.expectedCharacters[k])))
                << c.password << " byte " << k;
        }
    }
}

TEST(MixPassword, MatchesThePageForEveryCharacterAndSeedByte) {
    // The loop stops before 255 because DrawKeySeed does not draw that value.
    for (int seedByte = 0; seedByte < 255; ++seedByte) {
        TKey seed{};
        seed.fill(static_cast<std::uint8_t>(seedByte));
        for (std::size_t j = 0; j < CipherAlphabet.size(); ++j) {
            const TKey key = Mixed(std::string(1, CipherAlphabet[j]), seed);
            // One character serves all 32 key bytes and the seed is uniform, so the first key byte
            // stands for the rest.
            ASSERT_EQ(key[0], PageKeyByte(static_cast<std::uint8_t>(seedByte), static_cast<int>(j)));
        }
    }
}

TEST(MixPassword, PasswordsWithTheSameNumbersOpenTheSamePage) {
    const std::string outside = {static_cast<char>(0x80), static_cast<char>(0xE9)};
    const std::string character55(1, CipherAlphabet[55]);
    EXPECT_EQ(Mixed(outside), Mixed(character55));
    EXPECT_EQ(Mixed(" \t"), Mixed(character55));
    // The page treats an empty entry like characters outside the alphabet.
    EXPECT_EQ(Mixed(""), Mixed(character55));
    EXPECT_NE(Mixed("ab"), Mixed("ba"));
}

TEST(ContentChecksum, StatedValues) {
    const std::string abc = "abc";
    EXPECT_EQ(ContentChecksum(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()), 28818);
    EXPECT_EQ(ContentChecksum(nullptr, 0), 0);
}

TEST(ContentChecksum, FirstNegativeAt33026BytesOf255) {
    const std::vector<std::uint8_t> ones(33026, 255);
    EXPECT_GE(ContentChecksum(ones.data(), 33025), 0);
    EXPECT_LT(ContentChecksum(ones.data(), 33026), 0);
}

TEST(EncipherContent, ChainsEachByteToThePlainByteBeforeIt) {
    TKey key{};
    for (std::size_t k = 0; k < key.size(); ++k) key[k] = static_cast<std::uint8_t>(100 + k);
    std::vector<std::uint8_t> plain(70);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // EncipherContent overwrites its buffer, so the plain bytes are kept apart to compute the
    // expected values from.
    std::vector<std::uint8_t> content = plain;
    EncipherContent(content.data(), content.size(), key);

    // The first byte is chained to 0; byte 33 (index 32) uses key byte 0 again.
    EXPECT_EQ(content[0], static_cast<std::uint8_t>(plain[0] - key[0]));
    for (std::size_t i = 1; i < plain.size(); ++i) {
        // The subtraction wraps within a byte. At index 1 the plain bytes are 11 and 48: 48 ^ 11 =
        // 59, minus key byte 101 is -42, stored as 214.
        EXPECT_EQ(content[i], static_cast<std::uint8_t>((plain[i] ^ plain[i - 1]) - key[i % 32])) << i;
    }
}

TEST(EncipherContent, RunOfEqualBytesAfterTheFirstIsMinusTheKey) {
    TKey key{};
    for (std::size_t k = 0; k < key.size(); ++k) key[k] = static_cast<std::uint8_t>(k * 9);
    std::vector<std::uint8_t> content(40, 'x');
    EncipherContent(content.data(), content.size(), key);
    for (std::size_t i = 1; i < content.size(); ++i) {
        // Equal neighbours XOR to 0, which leaves 0 minus the key byte. Where the key byte is 0,
        // as at index 32, 256 is cut to 0 by the cast.
        EXPECT_EQ(content[i], static_cast<std::uint8_t>(256 - key[i % 32])) << i;
    }
}

TEST(EncipherContent, DecipherRestoresRandomContentsAndBothReportItsChecksum) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> passwordLength(1, 40);
    // The lengths 31, 32 and 33 lie around the end of the first round of the key, and 0 checks
    // that empty content passes through both directions.
    for (const std::size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 1000u, 655360u}) {
        std::vector<std::uint8_t> plain(n);
        for (auto& b : plain) b = static_cast<std::uint8_t>(byte(random));
        std::string password(static_cast<std::size_t>(passwordLength(random)), ' ');
        for (auto& c : password) c = static_cast<char>(byte(random));

        TPageKeys keys = DrawKeySeed();
        MixPassword(keys.PageKey, keys.KeySeed, password);
        std::vector<std::uint8_t> content = plain;
        const std::int32_t checksum = EncipherContent(content.data(), n, keys.PageKey);
        EXPECT_EQ(checksum, ContentChecksum(plain.data(), n)) << n;
        // A single byte may encipher to itself, because a key byte is 0 when seed and number add
        // up to 128 or 256. Empty content has nothing that could differ.
        if (n > 1) {
            EXPECT_NE(content, plain) << n;
        }

        // DecipherContent restores the buffer in place and returns the checksum of what it
        // restored, so this call has to come before the comparison with the plain bytes.
        EXPECT_EQ(DecipherContent(content.data(), n, keys.PageKey), checksum) << n;
        EXPECT_EQ(content, plain) << n;
    }
}

TEST(DecipherContent, WrongKeyFailsTheChecksum) {
    const std::string text = "<html><body>The content of a page.</body></html>";
    std::vector<std::uint8_t> content(text.begin(), text.end());
    const TKey seed = SequentialSeed();
    // Both keys come from the same seed, so the password alone makes the difference.
    const std::int32_t checksum = EncipherContent(content.data(), content.size(), Mixed("right", seed));
    EXPECT_NE(DecipherContent(content.data(), content.size(), Mixed("wrong", seed)), checksum);
}

}  // namespace
}  // namespace zor
