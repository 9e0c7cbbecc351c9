// SPDX-License-Identifier: MIT
// Share links and site files: the key in the fragment, the addresses, and the site file's text.
#include <gtest/gtest.h>

#include <numeric>

#include "file_test_support.h"
#include "zor/page_writer.h"
#include "zor/settings.h"
#include "zor/share_link.h"
#include "zor/strong_key_cache.h"
#include "zor/strong_page_parser.h"

namespace zor {
namespace {

using testing::ReadFile;

// The cost of a derivation grows with this count, so a small one keeps the tests quick.
constexpr std::uint32_t TestIterations = 1000;
const std::string SamplePage = "<html><body><p>Hello</p></body></html>";

// Builds a page whose site key sits in a slot made from the password. The same password goes into
// the settings and into the slot's key.
std::string StrongPageOf(std::string_view password) {
    TProtectSettings settings;
    settings.Password = std::string(password);
    settings.Format = TPageFormat::Strong;
    settings.StrongSite = NewSite(DeriveStrongKey(password, TestIterations), "password");
    return ProtectToString(SamplePage, settings);
}

TEST(ShareLink, KeyIsBase64UrlOfTheKeyBytesWithoutPadding) {
    TStrongKeyBytes key{};
    std::iota(key.begin(), key.end(), std::uint8_t{0xe0});  // bytes that give '+' and '/' in plain Base64
    const std::string text = ShareLinkKey(key);
    // The first three bytes, e0 e1 e2, split into the 6-bit values 56, 14, 7 and 34, which print
    // as "4OHi". The 32 bytes make ten full groups and two bytes over, so 43 characters with the
    // final '=' left out.
    EXPECT_EQ(text, "4OHi4-Tl5ufo6err7O3u7_Dx8vP09fb3-Pn6-_z9_v8");
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
}

TEST(ShareLink, AddressesAreEscapedAndJoined) {
    struct TCase {
        std::string Base;
        std::string Path;
        std::string Address;
    };
    // The first two rows expect one slash at the join, whether both sides bring one or neither
    // does. A bare '#' or '?' in a path would start a fragment or a query, so both are escaped.
    // The accented letter is two UTF-8 bytes, each escaped by itself.
    const TCase cases[] = {
        {"https://example.org/site", "a/index.html", "https://example.org/site/a/index.html"},
        {"https://example.org/site/", "/a/index.html", "https://example.org/site/a/index.html"},
        {"https://example.org", "my page#1?.html", "https://example.org/my%20page%231%3F.html"},
        {"https://example.org/", "caf\xc3\xa9.html", "https://example.org/caf%C3%A9.html"},
    };
    for (const TCase& c : cases) EXPECT_EQ(JoinedAddress(c.Base, c.Path), c.Address) << c.Path;
    EXPECT_EQ(FileAddress("/home/ann/my site/index.html"), "file:///home/ann/my%20site/index.html");
    TStrongKeyBytes key{};
    EXPECT_EQ(ShareLink("file:///p.html", key), "file:///p.html#zor-key=" + ShareLinkKey(key));
}

// Pages of versions 1 to 4 get a link with their key; a version 5 page opens through link slots.
TEST(ShareLink, OnlyAStrongPageOfVersions1To4ThePasswordOpensGetsALink) {
    const std::string page = ReadFile(std::string(ZOR_TEST_FIXTURES) + "/strong-4.html");
    // The literal is split because a hex escape takes in every hex digit after it: an 'e' straight
    // after \x9F would become part of the escape.
    const std::string password =
        "kept: Gr\xC3\xBC\xC3\x9F"
        "e 7";
    TStrongKeyCache keys;
    const TShareLinkOutcome right = ShareLinkKeyFor(page, password, keys);
    ASSERT_TRUE(right.Done) << right.Problem;
    TStrongPage parsed;
    std::string message;
    ASSERT_TRUE(ParseStrongPage(page, parsed, message));
    // The expected key is derived anew with the iterations and salt parsed from the page, since
    // the fixture carries its own.
    EXPECT_EQ(right.Key, ShareLinkKey(DeriveStrongKey(password, parsed.Iterations, parsed.Salt).Key));

    const TShareLinkOutcome wrong = ShareLinkKeyFor(page, "wrong horse battery", keys);
    EXPECT_FALSE(wrong.Done);
    EXPECT_EQ(wrong.Problem, "the password does not open the page");

    // The password is the right one here, so the refusal comes from the kind of page.
    const TShareLinkOutcome slots = ShareLinkKeyFor(StrongPageOf("right horse battery"), "right horse battery", keys);
    EXPECT_FALSE(slots.Done);
    EXPECT_NE(slots.Problem.find("zor link --site"), std::string::npos) << slots.Problem;

    TProtectSettings classic;
    classic.Password = "pw";
    for (const std::string& other : {ProtectToString(SamplePage, classic), SamplePage}) {
        const TShareLinkOutcome none = ShareLinkKeyFor(other, "pw", keys);
        EXPECT_FALSE(none.Done);
        EXPECT_NE(none.Problem.find("not a strong page"), std::string::npos) << none.Problem;
    }
}

}  // namespace
}  // namespace zor
