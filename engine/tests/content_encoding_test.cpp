// SPDX-License-Identifier: MIT
#include "zor/content_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "encoding_test_page.h"
#include "zor/encoding_labels.h"

namespace zor {
namespace {

using testpage::Page;

TEST(EncodingForLabel, KnowsTheBrowsersLabelsAndNothingElse) {
    // Labels match regardless of case and of surrounding white space, and several labels share one
    // encoding. The result is the lower-case name, or an empty string for a label that is not
    // taken.
    EXPECT_EQ(EncodingForLabel("UTF8"), "utf-8");
    EXPECT_EQ(EncodingForLabel(" \tShift-JIS\n"), "shift_jis");
    EXPECT_EQ(EncodingForLabel("latin1"), "windows-1252");
    EXPECT_EQ(EncodingForLabel("gb2312"), "gbk");
    EXPECT_EQ(EncodingForLabel("unicode"), "utf-16le");
    EXPECT_EQ(EncodingForLabel("x-mac-ukrainian"), "x-mac-cyrillic");
    EXPECT_EQ(EncodingForLabel("hz-gb-2312"), "");
    EXPECT_EQ(EncodingForLabel("utf-7"), "");
    EXPECT_EQ(EncodingForLabel(""), "");
    // A declaration inside the page was readable as ASCII bytes, so the page cannot be UTF-16.
    // Browsers take such a declaration as UTF-8, and other encodings pass through unchanged.
    EXPECT_EQ(PageDeclaredEncoding("utf-16be"), "utf-8");
    EXPECT_EQ(PageDeclaredEncoding("euc-kr"), "euc-kr");
    EXPECT_EQ(Utf16OrderOf("utf-16be"), TUtf16Order::BigEndian);
    EXPECT_EQ(Utf16OrderOf("utf-8"), TUtf16Order::None);
}

std::string ReadText(const std::string& fileName) {
    // Opening at the end makes tellg() give the size. For a file that did not open it gives -1,
    // which max() turns into 0, so the text stays empty and the check below names the file.
    std::ifstream in(std::string(ZOR_TEST_TEXTS) + "/" + fileName, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    EXPECT_FALSE(text.empty()) << fileName;
    return text;
}

// Real text in an encoding, from the files beside the tests (NAME.ENCODING.txt, made from the
// UTF-8 NAME.txt), in a page whose markup is ASCII and so the same in each of these encodings.
std::string Transcoded(const std::string& textName, const char* encoding) {
    return Page("", "", ReadText(textName + "." + encoding + ".txt"));
}

#ifndef _WIN32
// The encoded texts are what iconv makes of the UTF-8 ones (Windows has no iconv to ask).
TEST(EncodedTexts, AreTheUtf8TextsTranscoded) {
    for (const auto& [name, encoding] : {std::pair{"japanese", "shift_jis"},
                                         {"japanese", "euc-jp"},
                                         {"chinese", "gbk"},
                                         {"russian", "windows-1251"},
                                         {"russian", "koi8-r"}}) {
        std::string text = ReadText(std::string(name) + ".txt");
        const iconv_t converter = iconv_open(encoding, "UTF-8");
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open tells its failure by this value
        ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
        std::string out(4 * text.size(), '\0');
        char* from = text.data();
        std::size_t fromLeft = text.size();
        char* to = out.data();
        std::size_t toLeft = out.size();
        EXPECT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1)) << errno;
        iconv_close(converter);
        out.resize(out.size() - toLeft);
        EXPECT_EQ(out, ReadText(std::string(name) + "." + encoding + ".txt")) << name << " " << encoding;
    }
}
#endif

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
        {"a surrogate in UTF-8 form is no UTF-8",
         Page("", "",
              "\xED\xA0\x80 Gr\xFC\xDF"
              "e aus K\xF6ln"),
         "windows-1252"},
        {"undeclared Latin-1",
         Page("", "",
              "Gr\xFC\xDF"
              "e aus K\xF6ln: fa\xE7"
              "ade, na\xEFve, cr\xE8me br\xFBl\xE9"
              "e"),
         "windows-1252"},
        {"bytes the detector cannot place", "\x80\x81\x82\x83", "windows-1252"},
        {"an encoding the detector knows and the browsers do not detect (ISO-8859-3)", "abc\xFF", "windows-1252"},
        {"undeclared Shift_JIS", Transcoded("japanese", "shift_jis"), "shift_jis"},
        {"undeclared EUC-JP", Transcoded("japanese", "euc-jp"), "euc-jp"},
        {"undeclared GBK", Transcoded("chinese", "gbk"), "gbk"},
        {"undeclared windows-1251", Transcoded("russian", "windows-1251"), "windows-1251"},
        {"undeclared KOI8-R", Transcoded("russian", "koi8-r"), "koi8-r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecideContentEncoding(c.bytes), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zor
