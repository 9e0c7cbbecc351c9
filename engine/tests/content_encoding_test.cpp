#include "zor/content_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

namespace zor {
namespace {

// The head and body of a small page around `text`.
std::string Page(std::string_view head, std::string_view body, std::string_view text = "text") {
    return "<html><head>" + std::string(head) + "<title>T</title></head><body>" + std::string(body) + "<p id=\"t\">" +
           std::string(text) + "</p></body></html>";
}

// The charset declarations the page's script used to find for itself in the browser, with what
// it found; the prescan must find the same.
TEST(PrescanCharset, FindsWhatTheBrowsersFind) {
    const struct {
        const char* name;
        std::string head;
        std::string body;
        std::string_view expected;
    } cases[] = {
        {"meta charset", "<meta charset=\"utf-8\">", "", "utf-8"},
        {"http-equiv in upper case, unquoted", "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; Charset=UTF-8\">", "",
         "utf-8"},
        {"no declaration", "", "", ""},
        {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", "",
         "windows-1251"},
        {"meta charset with an alias in single quotes", "<meta charset='cp1251'>", "", "windows-1251"},
        {"iso-8859-1 is windows-1252", "<meta charset=\"iso-8859-1\">", "", "windows-1252"},
        {"inside a comment", "<!-- <meta charset=\"windows-1251\"> --><meta charset=\"utf-8\">", "", "utf-8"},
        {"inside another tag's attribute", "<link rel=\"x\" title=\"<meta charset=windows-1251>\"><meta charset=\"utf-8\">",
         "", "utf-8"},
        {"content without charset= declares nothing",
         "<meta http-equiv=\"Content-Type\" content=\"text/html\"><meta charset=\"windows-1251\">", "", "windows-1251"},
        {"inside a script", "<script>var example = '<meta charset=\"windows-1251\">';</script><meta charset=\"utf-8\">",
         "", "utf-8"},
        {"behind more than 1024 bytes of head",
         "<style>/* " + std::string(1500, '-') + " */</style><script>var s = \"" + std::string(300, 'x') +
             "\";</script><meta charset=\"windows-1251\">",
         "", "windows-1251"},
        {"in the body within 1024 bytes", "", "<p>intro</p><meta charset=\"windows-1251\">", "windows-1251"},
        {"in the body behind 1024 bytes", "", "<p>" + std::string(1120, 'p') + "</p><meta charset=\"windows-1251\">", ""},
        {"an unknown label", "<meta charset=\"x-no-such-charset\">", "", ""},
        {"a declared UTF-16 means UTF-8", "<meta charset=\"utf-16\">", "", "utf-8"},
        {"x-user-defined means windows-1252", "<meta charset=\"x-user-defined\">", "", "windows-1252"},
        {"a replacement label declares nothing", "<meta charset=\"iso-2022-kr\">", "", ""},
        {"content charset without http-equiv", "<meta content=\"text/html; charset=koi8-r\">", "", ""},
        {"http-equiv after the content", "<meta content=\"text/html;charset = 'koi8-r'\" http-equiv=content-type>", "",
         "koi8-r"},
        {"the first charset attribute counts", "<meta charset=\"koi8-r\" charset=\"utf-8\">", "", "koi8-r"},
        {"an unclosed comment hides the rest", "<!-- <p>", "<meta charset=\"koi8-r\">", ""},
        {"an end tag named meta", "</meta charset=\"koi8-r\"><meta charset=\"euc-jp\">", "", "euc-jp"},
        {"in a title", "<title><meta charset=\"koi8-r\"></title><meta charset=\"gbk\">", "", "gbk"},
        {"behind plaintext", "", "<plaintext><meta charset=\"koi8-r\">", ""},
        {"a doctype and a processing instruction first", "<!DOCTYPE html><?xml x?><meta charset=shift_jis>", "",
         "shift_jis"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrescanCharset(Page(c.head, c.body)), c.expected) << c.name;
    }
}

TEST(EncodingForLabel, KnowsTheBrowsersLabelsAndNothingElse) {
    EXPECT_EQ(EncodingForLabel("UTF8"), "utf-8");
    EXPECT_EQ(EncodingForLabel(" \tShift-JIS\n"), "shift_jis");
    EXPECT_EQ(EncodingForLabel("latin1"), "windows-1252");
    EXPECT_EQ(EncodingForLabel("gb2312"), "gbk");
    EXPECT_EQ(EncodingForLabel("unicode"), "utf-16le");
    EXPECT_EQ(EncodingForLabel("x-mac-ukrainian"), "x-mac-cyrillic");
    EXPECT_EQ(EncodingForLabel("hz-gb-2312"), "");
    EXPECT_EQ(EncodingForLabel("utf-7"), "");
    EXPECT_EQ(EncodingForLabel(""), "");
    EXPECT_EQ(PageDeclaredEncoding("utf-16be"), "utf-8");
    EXPECT_EQ(PageDeclaredEncoding("euc-kr"), "euc-kr");
    EXPECT_EQ(Utf16OrderOf("utf-16be"), TUtf16Order::BigEndian);
    EXPECT_EQ(Utf16OrderOf("utf-8"), TUtf16Order::None);
}

// Real text, transcoded from the UTF-8 files beside the tests.
std::string Transcoded(const std::string& textName, const char* encoding) {
    std::ifstream in(std::string(ZOR_TEST_TEXTS) + "/" + textName + ".txt", std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    EXPECT_FALSE(text.empty()) << textName;
    text = Page("", "", text);
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string out(4 * text.size(), '\0');
    char* from = text.data();
    std::size_t fromLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    EXPECT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1)) << errno;
    iconv_close(converter);
    out.resize(out.size() - toLeft);
    return out;
}

TEST(DecideContentEncoding, ByteOrderMarkThenDeclarationThenUtf8ThenDetectionThenWindows1252) {
    const std::string russian = Page("<meta charset=\"koi8-r\">", "", "\xF7\xD3\xC5");
    const struct {
        const char* name;
        std::string bytes;
        std::string_view expected;
    } cases[] = {
        {"UTF-8 byte-order mark over a declaration", "\xEF\xBB\xBF" + russian, "utf-8"},
        {"UTF-16LE byte-order mark", std::string("\xFF\xFE<\0h\0", 6), "utf-16le"},
        {"UTF-16BE byte-order mark", std::string("\xFE\xFF\0<\0h", 6), "utf-16be"},
        {"declared charset over bytes that are valid UTF-8", Page("<meta charset=\"koi8-r\">", "", "\xC3\xA9"),
         "koi8-r"},
        {"declared charset over the detector", russian, "koi8-r"},
        {"undeclared valid UTF-8", Page("", "", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"), "utf-8"},
        {"plain ASCII, as the browsers take it", Page("", ""), "windows-1252"},
        {"empty content", "", "windows-1252"},
        {"a surrogate in UTF-8 form is no UTF-8", Page("", "", "\xED\xA0\x80 Gr\xFC\xDF" "e aus K\xF6ln"),
         "windows-1252"},
        {"undeclared Latin-1", Page("", "", "Gr\xFC\xDF" "e aus K\xF6ln: fa\xE7" "ade, na\xEFve, cr\xE8me br\xFBl\xE9" "e"),
         "windows-1252"},
        {"bytes the detector cannot place", "\x80\x81\x82\x83", "windows-1252"},
        {"an encoding the detector knows and the browsers do not detect (ISO-8859-3)", "abc\xFF", "windows-1252"},
        {"undeclared Shift_JIS", Transcoded("japanese", "SHIFT_JIS"), "shift_jis"},
        {"undeclared EUC-JP", Transcoded("japanese", "EUC-JP"), "euc-jp"},
        {"undeclared GBK", Transcoded("chinese", "GBK"), "gbk"},
        {"undeclared windows-1251", Transcoded("russian", "WINDOWS-1251"), "windows-1251"},
        {"undeclared KOI8-R", Transcoded("russian", "KOI8-R"), "koi8-r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecideContentEncoding(c.bytes), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zor
