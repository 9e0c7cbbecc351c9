// SPDX-License-Identifier: MIT
// The owner's icon of a strong page: taken by what its bytes are, refused when it is no image a
// browser shows as an icon or larger than a page should carry, and inlined into the page's head.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "strong/strong_prompt.h"
#include "zor/page_icon.h"
#include "zor/settings.h"

namespace zor {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct TIconCase {
    const char* Name;
    std::string_view Bytes;
    std::string_view Type;  // "" refused
};

const TIconCase IconCases[] = {
    {"Png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
    {"Ico", "\0\0\1\0\1\0\x10\x10"sv, "image/x-icon"},
    {"Gif87", "GIF87a\1\0\1\0"sv, "image/gif"},
    {"Gif89", "GIF89a\1\0\1\0"sv, "image/gif"},
    {"Webp", "RIFF\x1A\0\0\0WEBPVP8L"sv, "image/webp"},
    {"Svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "image/svg+xml"},
    {"SvgAfterItsProlog",
     "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\r\n<svg\n"
     "viewBox=\"0 0 1 1\"></svg>",
     "image/svg+xml"},
    // Names a browser takes by their ending are not what the bytes are.
    {"Empty", "", ""},
    {"Text", "an icon", ""},
    {"Html", "<!DOCTYPE html><html><svg></svg></html>", ""},
    {"SvgInName", "<svgfont/>", ""},
    {"UnclosedProlog", "<?xml version=\"1.0\" <svg/>", ""},
    {"IcoWithoutImages", "\0\0\1\0\0\0"sv, ""},
    {"Cursor", "\0\0\2\0\1\0"sv, ""},
    {"TruncatedPng", "\x89PNG\r\n"sv, ""},
    {"RiffOfAnotherKind", "RIFF\x1A\0\0\0WAVEfmt "sv, ""},
    {"Jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"sv, ""},
    {"Pdf", "%PDF-1.4\n", ""},
};

class PageIcon : public testing::TestWithParam<TIconCase> {};

TEST_P(PageIcon, IsTakenByItsBytes) {
    const TIconCase& row = GetParam();
    EXPECT_EQ(PageIconMediaType(row.Bytes), row.Type);
    EXPECT_EQ(PageIconProblem(row.Bytes).empty(), !row.Type.empty()) << PageIconProblem(row.Bytes);
    if (row.Type.empty()) {
        EXPECT_THROW(static_cast<void>(PageIconUrl(row.Bytes)), std::invalid_argument);
    } else {
        EXPECT_TRUE(PageIconUrl(row.Bytes).starts_with("data:" + std::string(row.Type) + ";base64,"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PageIcon, testing::ValuesIn(IconCases),
                         [](const testing::TestParamInfo<TIconCase>& row) { return row.param.Name; });

TEST(PageIconSize, IsAtMostTheLimit) {
    std::string icon = "GIF89a";
    icon.resize(PageIconMaxBytes, 'x');
    EXPECT_EQ(PageIconProblem(icon), "");
    icon.push_back('x');
    EXPECT_EQ(PageIconProblem(icon), "is 65537 bytes; an icon is at most 64 KiB");
}

// The page's head links the icon's bytes, else an empty icon: never an address on the server.
TEST(PageIconInThePage, IsItsDataUrlElseAnEmptyOne) {
    TProtectSettings settings;
    settings.Format = TPageFormat::Strong;
    EXPECT_NE(StrongPageStart(settings, "<p>x</p>", "utf-8").find("<link rel=\"icon\" href=\"data:,\">\r\n"),
              std::string::npos);
    settings.PromptIcon = "GIF89a\1\0\1\0"s;
    EXPECT_NE(StrongPageStart(settings, "<p>x</p>", "utf-8")
                  .find("<link rel=\"icon\" href=\"data:image/gif;base64,R0lGODlhAQABAA==\">\r\n"),
              std::string::npos);
    settings.PromptIcon = "GIF90a";
    EXPECT_THROW(static_cast<void>(StrongPageStart(settings, "<p>x</p>", "utf-8")), std::invalid_argument);
}

}  // namespace
}  // namespace zor
