// SPDX-License-Identifier: MIT
// The hashes a site's policy allows the strong page's scripts by: every inline script of a page
// written with any options is among them, and each of them is a script some page carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zor/content_buffer.h"
#include "zor/page_writer.h"
#include "zor/sha256.h"
#include "zor/site_access.h"
#include "zor/strong_crypto.h"
#include "zor/strong_key.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_scripts.h"

namespace zor {
namespace {

using namespace std::string_view_literals;

// A content security policy names an inline script by the Base64 of its SHA-256 digest, and these
// tests compare such names from two sides. InlineScriptHashes takes them from a page's text, and
// StrongPageScriptHashes gives the fixed list. The digest and the reading of script elements are
// checked first on small inputs, as the later comparisons rest on both. One test then looks up
// each page's scripts in the list, and the last looks up the list in the scripts gathered from
// several pages.
std::string Base64Of(const TSha256Digest& digest) { return Base64Encode(digest.data(), digest.size()); }

// Covers no input, a short one, and a million bytes. The last fills exactly 15,625 blocks of 64
// bytes, so its padding needs a block of its own.
TEST(Sha256, GivesTheKnownDigests) {
    EXPECT_EQ(Base64Of(Sha256("")), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(Base64Of(Sha256("abc")), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    EXPECT_EQ(Base64Of(Sha256(std::string(1000000, 'a'))), "zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA=");
}

// CR LF and a lone CR both count as LF, as an HTML parser turns them before a script is hashed.
// The text/plain element is left out because browsers do not run it, while an empty script counts.
// Three elements thus give two hashes, in page order.
TEST(InlineScriptHashes, HashTheTextAsTheBrowserParsesIt) {
    const std::string page = "<script>\r\na\r\nb\rc</script><script type=\"text/plain\">x</script><script></script>";
    const std::vector<std::string> expected = {Base64Of(Sha256("\na\nb\nc")), Base64Of(Sha256(""))};
    EXPECT_EQ(InlineScriptHashes(page), expected);
}

struct TPageOptions {
    // Becomes the test's name, so it may hold letters, digits and underscores only.
    const char* Name;
    TRememberMode Remember = TRememberMode::Session;
    bool NewWindow = false;
    bool AllowFraming = false;
    const char* Language = "";
    const char* OwnWords = "";
    // A view with its length, since the UTF-16 row has zero bytes at which a plain C string would
    // end.
    std::string_view Content = "<p>x</p>";
};

class StrongPageScripts : public testing::TestWithParam<TPageOptions> {};

// Pages with each of the options that change what the page carries.
const TPageOptions Options[] = {
    {"Defaults"},
    {"KeepsNothing", TRememberMode::Off},
    {"RemembersForDays", TRememberMode::Days},
    {"InANewWindow", TRememberMode::Session, true},
    {"AllowsFraming", TRememberMode::Session, false, true},
    {"InOneLanguage", TRememberMode::Session, false, false, "ar"},
    {"WithTheOwnersWords", TRememberMode::Days, true, true, "de", "Mein <b>Text</b>"},
    {"WithContentInUtf16", TRememberMode::Session, false, false, "", "", "\xFF\xFE<\0p\0>\0"sv},
    {"WithContentThatStatesItsLanguage", TRememberMode::Off, true, false, "", "",
     "<html lang=\"ja\"><script>alert(1)</script></html>"},
};

TEST_P(StrongPageScripts, CarriesOnlyScriptsTheHashesAllow) {
    const TPageOptions& options = GetParam();
    TProtectSettings settings;
    settings.Format = TPageFormat::Strong;
    settings.StrongSite = NewSite(DeriveStrongKey("pw", 1000), "password");
    settings.Remember = options.Remember;
    settings.NewWindow = options.NewWindow;
    settings.AllowFraming = options.AllowFraming;
    settings.PromptLanguage = options.Language;
    // One text fills all three prompts. A row with markup in it shows that the owner's words do
    // not reach a script and change its hash.
    settings.PromptTitle = settings.PromptInstructions = settings.PromptButton = options.OwnWords;
    const std::string page = ProtectToString(options.Content, settings);

    const std::vector<std::string> allowed = StrongPageScriptHashes();
    const std::vector<std::string> carried = InlineScriptHashes(page);
    // Without this, a page in which no script was found would pass the loop below unchecked.
    EXPECT_FALSE(carried.empty());
    for (const std::string& hash : carried) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), hash), allowed.end()) << hash;
    }
    // Nor does the page run anything a policy of hashes blocks: no handlers in its markup, no
    // script addresses.
    const std::string prompt = page.substr(0, page.find("id=\"zor-header\""));
    // The search stops at the header, so the sealed text and the unlocking script are not judged.
    // The leading space makes a handler match as an attribute and not as the end of a longer word.
    for (const char* handler : {" onload=", " onclick=", " onsubmit=", " onerror=", "javascript:"}) {
        EXPECT_EQ(prompt.find(handler), std::string::npos) << handler;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StrongPageScripts, testing::ValuesIn(Options),
                         [](const testing::TestParamInfo<TPageOptions>& row) { return row.param.Name; });

TEST(StrongPageScriptHashes, NameOnlyScriptsAPageCarries) {
    TProtectSettings settings;
    settings.Format = TPageFormat::Strong;
    settings.StrongSite = NewSite(DeriveStrongKey("pw", 1000), "password");
    std::set<std::string> carried;
    // The remember choice changes what the page carries, so the scripts of all three modes are
    // gathered.
    for (const TRememberMode mode : {TRememberMode::Off, TRememberMode::Session, TRememberMode::Days}) {
        settings.Remember = mode;
        for (const std::string& hash : InlineScriptHashes(ProtectToString("<p>x</p>", settings))) carried.insert(hash);
    }
    // The add-ons' scripts stand in the content, which the page shows: their hashes as opened.
    const auto addOns = [&](bool statusText) {
        TProtectSettings withAddOns = settings;
        withAddOns.Fullscreen = withAddOns.InsertComments = withAddOns.DisableRightButton = true;
        withAddOns.DisableTextSelection = true;
        // Quotes, markup and a line break would alter a script's text if they were written into
        // it. The hashes match only while such words stay outside the scripts.
        withAddOns.CommentsText = "a \"comment\" <b>\r\nof two lines</b>";
        // The status text and the timer are never on together, so it takes both calls below to
        // gather the scripts of each.
        withAddOns.DisableStatusBarText = statusText;
        withAddOns.ViewTimer = !statusText;
        withAddOns.TimerUrl = "https://example.org/?a=1&b=\"2\"";
        const std::string page = ProtectToString("<p>x</p>", withAddOns);
        TStrongPage parsed;
        std::string message;
        // A failed ASSERT leaves only this lambda, and the test goes on. The hashes not gathered
        // are then reported as missing too.
        ASSERT_TRUE(ParseStrongPage(page, parsed, message)) << message;
        TStrongContent plain;
        std::size_t n = 0;
        ASSERT_TRUE(OpenStrongPage(parsed, withAddOns.StrongSite->SiteKey, plain, n));
        // Only the first n bytes are the opened content, so the buffer's own size is not used.
        const std::string content(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
        std::string scripts = content;
        // The fullscreen script keeps the language attribute of the classic page's.
        for (std::size_t at = scripts.find("<script language=\"JavaScript\">"); at != std::string::npos;
             at = scripts.find("<script language=\"JavaScript\">")) {
            // A hash covers the text between the tags, so a plain tag in this copy does not change
            // it. Each replacement removes one match, which ends the loop.
            scripts.replace(at, std::string_view("<script language=\"JavaScript\">").size(), "<script>");
        }
        for (const std::string& hash : InlineScriptHashes(scripts)) carried.insert(hash);
    };
    addOns(false);
    addOns(true);
    // A hash left in the list after its script was changed or dropped fails here.
    for (const std::string& hash : StrongPageScriptHashes()) EXPECT_TRUE(carried.contains(hash)) << hash;
}

}  // namespace
}  // namespace zor
