// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zor/cipher.h"
#include "zor/password.h"

namespace zor {
namespace {

const char Unit = static_cast<char>(0x80);  // what every non-ASCII UTF-16 unit becomes

// The utf8 and utf16 fields spell the same text in two encodings, and both conversions are held to
// the one expected string, so a row also proves that they agree with each other.
struct PasswordCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    std::string expected;
};

// The table is built on the first call and then shared, so callers get a reference that stays
// valid for the whole run.
const std::vector<PasswordCase>& PasswordCases() {
    static const std::vector<PasswordCase> cases = {
        {"ascii", "Secret 1!\\'\"", u"Secret 1!\\'\"", "Secret 1!\\'\""},
        {"empty", "", u"", ""},
        {"latin accents", "p\xC3\xA4ssw\xC3\xB6rd", u"p\u00E4ssw\u00F6rd",
         std::string("p") + Unit + "ssw" + Unit + "rd"},
        {"cyrillic", "\xD0\xBF\xD0\xB0", u"\u043F\u0430", std::string(2, Unit)},
        {"cjk", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C", std::string(2, Unit)},
        // A character outside the BMP is two UTF-16 units.
        {"emoji",
         "a\xF0\x9F\x98\x80"
         "b",
         u"a\U0001F600b", std::string("a") + Unit + Unit + "b"},
        {"del and u+0080", "\x7F\xC2\x80", u"\u007F\u0080", std::string("\x7F") + Unit},
    };
    return cases;
}

TEST(PasswordBytes, OneBytePerUtf16UnitAsciiAsItself) {
    for (const auto& c : PasswordCases()) {
        EXPECT_EQ(PasswordBytesFromUtf8(c.utf8), c.expected) << c.name;
        EXPECT_EQ(PasswordBytesFromUtf16(c.utf16), c.expected) << c.name;
    }
}

// Only the length is checked here: "a", a stray 0x80 and "b" make 3 units, and a three-byte
// sequence cut after two bytes makes 2, not 1.
TEST(PasswordBytes, InvalidUtf8BytesCountOneUnitEach) {
    const struct {
        std::string utf8;
        std::size_t units;
    } cases[] = {
        {"\xFF", 1},
        {"a\x80"
         "b",
         3},
        {"\xE6\x97", 2},          // cut short
        {"\xC0\xAF", 2},          // overlong
        {"\xED\xA0\x80", 3},      // an encoded surrogate
        {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        const std::string bytes = PasswordBytesFromUtf8(c.utf8);
        EXPECT_EQ(bytes.size(), c.units) << c.utf8;
    }
}

TEST(PasswordBytes, NonAsciiUnitsCount55InEveryAlphabet) {
    for (const auto& c : PasswordCases()) {
        const std::string bytes = PasswordBytesFromUtf8(c.utf8);
        for (const char b : bytes) {
            // ASCII bytes are passed over, since their numbers depend on the character. The two
            // letters after the loop have low bytes 0x41 and 0x61, so plain truncation would turn
            // them into "A" and "a".
            if (static_cast<unsigned char>(b) >= 0x80) {
                EXPECT_EQ(CharacterNumber(b), 55) << c.name;
            }
        }
    }
    // Units above the byte range must not fold onto ASCII characters of the alphabet.
    EXPECT_EQ(PasswordBytesFromUtf16(u"\u0141\u0161"), std::string(2, Unit));
}

}  // namespace
}  // namespace zor
