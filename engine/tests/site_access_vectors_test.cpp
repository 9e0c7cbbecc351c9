// SPDX-License-Identifier: MIT
// The known answers the page's scripts open with WebCrypto (engine/page/tests/site-access-vectors.json):
// the engine reads the same site, opens its key through either slot and the content with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "file_test_support.h"
#include "strong_page_markup.h"
#include "zor/content_buffer.h"
#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_key.h"
#include "zor/strong_page_parser.h"

namespace zor {
namespace {

// The value of "name" in the file, which holds one flat object of strings and numbers without
// quotes or backslashes inside them.
std::string Value(const std::string& json, std::string_view name) {
    // The quotes in the search text keep "password" from matching "passwordSlotKey", and its one
    // space after the colon must stand in the file too. A name that is not found gives an empty
    // string, not a failure.
    const std::string key = "\"" + std::string(name) + "\": ";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    if (json[start] == '"') return json.substr(start + 1, json.find('"', start + 1) - start - 1);
    // A number ends at the first comma, line break or closing brace and comes back as text, which
    // is why the iterations are compared through std::to_string.
    return json.substr(start, json.find_first_of(",\n}", start) - start);
}

std::string Hex(const TStrongKeyBytes& key) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : key) {
        // High four bits first, so the byte 0xAF gives "af", in the lower case the file's keys are
        // compared in.
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

TEST(SiteAccessVectors, OpenInTheEngineAsThePageMustOpenThem) {
    const std::string json = testing::ReadFile(ZOR_SITE_ACCESS_VECTORS);
    const std::string header = Value(json, "header");
    // The header as a page carries it, with the sealed text after it.
    const std::string page = std::string(LeastPagePrompt) + "<script type=\"text/plain\" id=\"zor-header\">" + header +
                             "</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">" + Value(json, "sealed") +
                             "</script>\r\n" + std::string(LeastPageEnd);
    TStrongPage parsed;
    std::string message;
    ASSERT_TRUE(ParseStrongPage(page, parsed, message)) << message;
    EXPECT_EQ(std::to_string(parsed.Iterations), Value(json, "iterations"));
    // Asserted, not just expected, because the next lines index both slots.
    ASSERT_EQ(parsed.Slots.size(), 2U);
    EXPECT_EQ(parsed.Slots[0].Kind, TSlotKind::Password);
    EXPECT_EQ(parsed.Slots[1].Kind, TSlotKind::Link);

    // The salt and iterations come from the parsed header, so a misread header shows here as a
    // wrong key.
    const TStrongKey passwordKey = DeriveStrongKey(Value(json, "password"), parsed.Iterations, parsed.Salt);
    EXPECT_EQ(Hex(passwordKey.Key), Value(json, "passwordSlotKey"));
    TLinkSecret secret{};
    ASSERT_TRUE(ReadLinkFragment(Value(json, "linkFragment"), secret));
    const TStrongKeyBytes linkKey = LinkSlotKey(secret, parsed.Salt);
    EXPECT_EQ(Hex(linkKey), Value(json, "linkSlotKey"));

    const TSiteAccess access = AccessOf(parsed);
    // Each slot has its own key, but both must give the same site key, and that key alone opens
    // the content.
    for (const auto& [kind, key] :
         {std::pair{TSlotKind::Password, passwordKey.Key}, std::pair{TSlotKind::Link, linkKey}}) {
        const std::optional<TStrongKeyBytes> siteKey = OpenSiteKey(access, kind, key);
        ASSERT_TRUE(siteKey);
        EXPECT_EQ(Hex(*siteKey), Value(json, "siteKey"));
        TStrongContent plain;
        std::size_t n = 0;
        ASSERT_TRUE(OpenStrongPage(parsed, *siteKey, plain, n));
        // Only the first n bytes of the buffer are compared, as n is the content's length that
        // opening reports.
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n)), Value(json, "content"));
    }
}

TEST(LinkFragment, ReadsBackWhatItWritesAndNothingElse) {
    TLinkSecret secret{};
    // The bytes run from F0 to FF, so the text holds both "-" and "_", the two characters that
    // differ from standard Base64.
    for (std::size_t k = 0; k < secret.size(); ++k) secret[k] = static_cast<std::uint8_t>(0xF0 + k);
    const std::string fragment = LinkFragment(secret);
    EXPECT_EQ(fragment, "zor-link=8PHy8_T19vf4-fr7_P3-_w");
    EXPECT_EQ(LinkSlotShareLink("https://example.org/a.html", secret), "https://example.org/a.html#" + fragment);
    TLinkSecret read{};
    ASSERT_TRUE(ReadLinkFragment(fragment, read));
    EXPECT_EQ(read, secret);
    // In order: another name, a character too many, one too few, the standard alphabet, a set
    // spare bit, padding, and nothing at all. The 22 characters carry 132 bits for 128 bits of
    // secret, so the last has four spare bits: "w" (110000) leaves them zero, while "x" (110001)
    // does not.
    for (const std::string& wrong :
         {std::string("zor-key=8PHy8_T19vf4-fr7_P3-_w"), fragment + "A", fragment.substr(0, fragment.size() - 1),
          std::string("zor-link=8PHy8/T19vf4+fr7/P3+/w"), std::string("zor-link=8PHy8_T19vf4-fr7_P3-_x"),
          std::string("zor-link=8PHy8_T19vf4-fr7_P3-=="), std::string()}) {
        EXPECT_FALSE(ReadLinkFragment(wrong, read)) << wrong;
    }
}

}  // namespace
}  // namespace zor
