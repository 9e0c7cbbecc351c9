// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/encoding_labels.h"
#include "zor/publisher.h"

namespace zor {
namespace {

// Appends the add-ons behind `content` in a fresh buffer and returns content and add-ons.
std::string Appended(const TProtectSettings& settings, std::string_view content = "<p>page</p>") {
    auto buffer = std::make_unique<TContentBuffer>();
    std::copy(content.begin(), content.end(), buffer->begin());
    const std::int32_t length = AppendAddOns(*buffer, static_cast<std::int32_t>(content.size()), settings);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a string. A refused append, -1, therefore gets past this line and needs the
    // check below it.
    EXPECT_EQ(length, static_cast<std::int32_t>(content.size() + AddOnsLength(settings)));
    if (length < 0) return {};
    return std::string(buffer->begin(), buffer->begin() + length);
}

// With no content in front, the add-ons start at offset 0, so the tests can cut the result at
// Trailer.size() and compare the rest as a whole.
std::string AddOnsOnly(const TProtectSettings& settings) { return Appended(settings, ""); }

// Comes first in every append, before the scripts of the options. The comment openers in each
// quoting state and the long run of end tags close what the content may have left open, which
// could otherwise swallow the scripts behind them.
const std::string Trailer = std::string(TrailerHead) + std::string(PublisherHomePage) +
                            "\">powered by Zor-html</a></center></font></td></th></table><!-- ><!-- \"><!-- '><!-- -->"
                            "</textarea></form></title></comment></a></div></span></ilayer></layer></iframe>"
                            "</noframes></style></noscript></table></script></applet></font>";

TEST(AddOns, EveryOptionOffAppendsExactlyTheTrailer) {
    const TProtectSettings settings;
    // The two sizes pin the fixed text apart from the address: 92 bytes of head and 229 behind the
    // address make 321.
    EXPECT_EQ(TrailerHead.size(), 92u);
    EXPECT_EQ(Trailer.size(), 321u + PublisherHomePage.size());
    EXPECT_EQ(Appended(settings), "<p>page</p>" + Trailer);
}

// The timer's script in three parts, split where the settings go in: the limit as minutes:seconds
// behind this one, the address behind the next.
const std::string TimerHead = "<script language=\"JavaScript\">var limit=\"";
// The script turns the limit into seconds: "1:0" gives 1*60+0 = 60. Each call takes one off and
// sets a timeout of a second, and the page leaves when 1 is reached, so after 59 timeouts and not
// 60.
const std::string TimerMiddle =
    "\";if (document.images){var parselimit=limit.split(\":\");parselimit=parselimit[0]*60+parselimit[1]*1};"
    "function begintimer(){if (!document.images) return;if (parselimit==1){window.location=\"";
const std::string TimerTail =
    "\"}else{parselimit-=1;curmin=Math.floor(parselimit/60);cursec=parselimit%60;if (curmin!=0){"
    "curtime=curmin+\" min. \"+cursec+\" sec.\"}else{curtime=cursec+\" sec.\";}window.status=curtime;"
    "setTimeout(\"begintimer()\",1000);}}begintimer();</script>";

TEST(AddOns, EachOptionAddsItsPieceOfTheStatedLength) {
    struct Case {
        const char* name;
        void (*set)(TProtectSettings&);
        std::size_t length;
        std::string piece;  // the whole text appended behind the trailer
    };
    const Case cases[] = {
        {"fullscreen", [](TProtectSettings& s) { s.Fullscreen = true; }, 126,
         "<script language=\"JavaScript\">window.moveTo(0,0);window.resizeTo(window.screen.availWidth,"
         "window.screen.availHeight);</script>"},
        {"comments of one byte",
         [](TProtectSettings& s) {
             s.InsertComments = true;
             s.CommentsText = "x";
         },
         37 + 1 + 12, "<script language=\"JavaScript\">alert(\"x\");</script>"},
        {"right button", [](TProtectSettings& s) { s.DisableRightButton = true; }, 93,
         "<script language=\"JavaScript\">document.oncontextmenu = new Function(\"return false\");</script>"},
        {"selection", [](TProtectSettings& s) { s.DisableTextSelection = true; }, 141,
         "<script language=\"JavaScript\">document.onselectstart=new Function(\"return false\");"
         "document.ondragstart=new Function(\"return false\");</script>"},
        {"status bar", [](TProtectSettings& s) { s.DisableStatusBarText = true; }, 139,
         "<script language=\"JavaScript\">var stattext=\"\";function statfnc(){window.status=stattext;"
         "tmp=setTimeout(\"statfnc()\",10);}statfnc();</script>"},
        {"timer 1:0 to u",
         [](TProtectSettings& s) {
             s.ViewTimer = true;
             s.TimerMinutes = "1";
             s.TimerSeconds = "0";
             s.TimerUrl = "u";
         },
         41 + 3 + 187 + 1 + 236, TimerHead + "1:0" + TimerMiddle + "u" + TimerTail},
        {"timer with empty texts",
         [](TProtectSettings& s) {
             s.ViewTimer = true;
             s.TimerMinutes = "";
             s.TimerSeconds = "";
             s.TimerUrl = "";
         },
         41 + 1 + 187 + 236, TimerHead + ":" + TimerMiddle + TimerTail},
    };
    for (const auto& c : cases) {
        TProtectSettings settings;
        c.set(settings);
        const std::string addOns = AddOnsOnly(settings);
        ASSERT_EQ(addOns.size(), Trailer.size() + c.length) << c.name;
        EXPECT_EQ(addOns.substr(0, Trailer.size()), Trailer) << c.name;
        EXPECT_EQ(addOns.substr(Trailer.size()), c.piece) << c.name;
    }
}

TEST(AddOns, AllOptionsComeInTheStatedOrder) {
    TProtectSettings settings;
    settings.Fullscreen = true;
    settings.InsertComments = true;
    settings.CommentsText = "memo";
    settings.DisableRightButton = true;
    settings.DisableTextSelection = true;
    settings.ViewTimer = true;
    const std::string addOns = AddOnsOnly(settings);
    EXPECT_EQ(addOns.size(),
              Trailer.size() + 126 + 37 + 4 + 12 + 93 + 141 + 41 + 3 + 187 + PublisherHomePage.size() + 236);
    const std::vector<std::string_view> order = {"</plaintext>",  "window.moveTo", "alert(\"memo\")",
                                                 "oncontextmenu", "onselectstart", "var limit=\"1:0\""};
    std::size_t previous = 0;
    for (const auto marker : order) {
        const std::size_t at = addOns.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        EXPECT_GE(at, previous) << marker;
        previous = at;
    }
    EXPECT_EQ(addOns.find("stattext"), std::string::npos);
    EXPECT_NE(addOns.find("window.location=\"" + std::string(PublisherHomePage) + "\"}else{"), std::string::npos);
}

TEST(AppendAddOns, NeverWritesPastTheBuffer) {
    TProtectSettings settings;
    settings.InsertComments = true;
    settings.CommentsText = std::string(1000, 'c');
    const auto needed = static_cast<std::int32_t>(AddOnsLength(settings));
    const auto size = static_cast<std::int32_t>(ContentBufferSize);
    const struct {
        std::int32_t length;
        std::int32_t result;
    } cases[] = {
        {size - needed, size},  // fills the buffer to its last byte
        {size - needed + 1, -1}, {size, -1}, {size + 1, -1}, {-1, -1},
    };
    for (const auto& c : cases) {
        auto buffer = std::make_unique<TContentBuffer>();
        buffer->fill(0xAA);
        EXPECT_EQ(AppendAddOns(*buffer, c.length, settings), c.result) << c.length;
        if (c.result < 0) {
            EXPECT_TRUE(std::all_of(buffer->begin(), buffer->end(), [](std::uint8_t b) { return b == 0xAA; }))
                << c.length;
        } else {
            EXPECT_EQ(buffer->back(), '>');
        }
    }
}

TEST(ScriptStringBody, EscapesWhatWouldEndTheStringOrTheScript) {
    // A CR LF pair counts as one line break and a lone CR or LF as one each, so "\r\r\n\n" gives
    // three. The less-than sign becomes \x3C, which the script reads back as the same character
    // while the HTML parser sees neither an end tag nor a comment. Single quotes, tabs and UTF-8
    // bytes pass unchanged.
    const struct {
        std::string text;
        std::string body;
    } cases[] = {
        {"", ""},
        {"plain text, 'single' quotes", "plain text, 'single' quotes"},
        {"a\r\nb", "a\\nb"},
        {"a\nb", "a\\nb"},
        {"a\rb", "a\\nb"},
        {"a\r\n", "a\\n"},
        {"\r\r\n\n", "\\n\\n\\n"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\temp\\new", "C:\\\\temp\\\\new"},
        {"</script><!--", "\\x3C/script>\\x3C!--"},
        {"caf\xC3\xA9\ttab", "caf\xC3\xA9\ttab"},
        {"https://example.org/a?b=\"c\"&d=\\", "https://example.org/a?b=\\\"c\\\"&d=\\\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptStringBody(c.text), c.body) << c.text;
}

TEST(AddOns, CommentsWithQuotesAndScriptEndStayInsideTheAlertString) {
    TProtectSettings settings;
    settings.InsertComments = true;
    settings.CommentsText = "a \"quote\"\r\n</script>C:\\temp\\new\r\n";
    const std::string addOns = AddOnsOnly(settings);
    const std::string expected =
        "<script language=\"JavaScript\">alert(\"" + ScriptStringBody(settings.CommentsText) + "\");</script>";
    EXPECT_EQ(addOns.substr(Trailer.size()), expected);
    EXPECT_EQ(ScriptStringBody(settings.CommentsText), "a \\\"quote\\\"\\n\\x3C/script>C:\\\\temp\\\\new\\n");
}

TEST(AddOns, TimerAddressWithQuotesAndScriptEndStaysInsideItsString) {
    TProtectSettings settings;
    settings.ViewTimer = true;
    settings.TimerUrl = "https://example.org/?q=\"</script>\\";
    const std::string addOns = AddOnsOnly(settings);
    EXPECT_NE(addOns.find("window.location=\"https://example.org/?q=\\\"\\x3C/script>\\\\\"}else{"), std::string::npos);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Behind UTF-16 content the add-ons are the same text in UTF-16 of the content's byte order, so
// that the page's decoder reads them as the text they are.
TEST(AppendAddOns, BehindUtf16ContentTheyAreUtf16InTheContentsByteOrder) {
    TProtectSettings settings;
    settings.InsertComments = true;
    settings.CommentsText =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80 <b>\r\nbad \xFF";
    settings.DisableRightButton = true;
    const std::string eightBit = AddOnsOnly(settings);
    const std::string content("\xFF\xFEh\0i\0", 6);
    for (const auto& [encoding, order] :
         {std::pair{"utf-16le", TUtf16Order::LittleEndian}, std::pair{"utf-16be", TUtf16Order::BigEndian}}) {
        SCOPED_TRACE(encoding);
        auto buffer = std::make_unique<TContentBuffer>();
        std::copy(content.begin(), content.end(), buffer->begin());
        const std::int32_t length =
            AppendAddOns(*buffer, static_cast<std::int32_t>(content.size()), settings, encoding);
        ASSERT_GT(length, 0);
        const std::string appended(buffer->begin() + static_cast<std::ptrdiff_t>(content.size()),
                                   buffer->begin() + length);
        EXPECT_EQ(appended, Utf16Bytes(eightBit, order));
        EXPECT_EQ(std::string(buffer->begin(), buffer->begin() + 6), content);
    }
    // The comments as UTF-16 units: the letters, the emoji as a surrogate pair, the bad byte as U+FFFD.
    const std::string comments = Utf16Bytes(
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80 \xFF",
        TUtf16Order::BigEndian);
    EXPECT_EQ(comments, std::string("\0G\0r\0\xFC\0\xDF\0e\0 \xD8\x3D\xDE\x00\0 \xFF\xFD", 20));
    EXPECT_EQ(Utf16Bytes("ab", TUtf16Order::LittleEndian), std::string("a\0b\0", 4));
}

TEST(AppendAddOns, BehindUtf16ContentTheRoomCountsTheirUtf16Length) {
    TProtectSettings settings;
    // With default settings only the trailer is appended, and each of its ASCII bytes becomes one
    // two-byte unit. Counting the 8-bit length would wrongly let the second case through.
    const auto needed = static_cast<std::int32_t>(2 * AddOnsLength(settings));
    const auto size = static_cast<std::int32_t>(ContentBufferSize);
    for (const auto& [length, result] : {std::pair{size - needed, size}, std::pair{size - needed + 1, -1}}) {
        auto buffer = std::make_unique<TContentBuffer>();
        buffer->fill(0xAA);
        EXPECT_EQ(AppendAddOns(*buffer, length, settings, "utf-16le"), result) << length;
        if (result < 0) {
            EXPECT_EQ(buffer->back(), 0xAA);
        }
    }
}

}  // namespace
}  // namespace zor
