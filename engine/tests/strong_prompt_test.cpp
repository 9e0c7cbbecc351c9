// SPDX-License-Identifier: MIT
// The strong page's options as its head element carries them for the page's fixed scripts: the
// remember mode, the encoding the opened content is decoded with, the new window's features and
// the framing, each as the settings and the content say.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "strong/strong_prompt.h"
#include "zor/content_encoding.h"
#include "zor/settings.h"

namespace zor {
namespace {

using namespace std::string_view_literals;

struct TOptionsCase {
    const char* Name;
    TRememberMode Remember = TRememberMode::Session;
    std::uint32_t Days = 30;
    bool NewWindow = false;
    bool AllowFraming = false;
    std::string_view Content = "<p>\xC3\xA9</p>";
    const char* Head = "";  // the head element's start tag, as the page carries it
};

class StrongPageOptions : public testing::TestWithParam<TOptionsCase> {};

const TOptionsCase OptionsCases[] = {
    {"Session", TRememberMode::Session, 30, false, false, "<p>\xC3\xA9</p>",
     R"(<head data-remember="session" data-encoding="utf-8">)"},
    {"Off", TRememberMode::Off, 30, false, false, "<p>\xC3\xA9</p>",
     R"(<head data-remember="off" data-encoding="utf-8">)"},
    {"Days", TRememberMode::Days, 7, false, false, "<p>\xC3\xA9</p>",
     R"(<head data-remember="7" data-encoding="utf-8">)"},
    {"FramingAllowed", TRememberMode::Session, 30, false, true, "<p>\xC3\xA9</p>",
     R"(<head data-remember="session" data-encoding="utf-8" data-framing="allow">)"},
    // The features as the classic page's window has them, as an attribute's text.
    {"NewWindow", TRememberMode::Off, 30, true, false, "<p>\xC3\xA9</p>",
     R"(<head data-remember="off" data-encoding="utf-8" data-new-window="width&#x3D;0   ,height&#x3D;0   ,)"
     R"(toolbar&#x3D;No,location&#x3D;No,status&#x3D;No,menubar&#x3D;No,scrollbars&#x3D;No,resizable&#x3D;No">)"},
    // The page declares UTF-8 and decodes the content as what it is.
    {"Utf16Content", TRememberMode::Session, 30, false, false, "\xFF\xFE<\0p\0>\0"sv,
     R"(<head data-remember="session" data-encoding="utf-16le">)"},
    {"DeclaredEncoding", TRememberMode::Session, 30, false, false, R"(<meta charset="Shift_JIS"><p>x</p>)",
     R"(<head data-remember="session" data-encoding="shift_jis">)"},
};

TEST_P(StrongPageOptions, StandInTheHeadElement) {
    const TOptionsCase& row = GetParam();
    TProtectSettings settings;
    settings.Format = TPageFormat::Strong;
    settings.Remember = row.Remember;
    settings.RememberDays = row.Days;
    settings.NewWindow = row.NewWindow;
    settings.AllowFraming = row.AllowFraming;
    const std::string page = StrongPageStart(settings, row.Content, DecideContentEncoding(row.Content));
    EXPECT_NE(page.find(std::string(row.Head) + "\r\n"), std::string::npos) << page.substr(0, 400);
    const bool utf16 = row.Content.starts_with("\xFF\xFE"sv);
    const std::string declared = row.Content.find("Shift_JIS") != std::string_view::npos ? "shift_jis" : "utf-8";
    EXPECT_NE(page.find("<meta charset=\"" + declared + "\">"), std::string::npos) << (utf16 ? "UTF-16" : "");
    // The writer that still hands over what the page declares gets the same page.
    EXPECT_EQ(StrongPrompt(settings, row.Content, declared), page);
}

INSTANTIATE_TEST_SUITE_P(Table, StrongPageOptions, testing::ValuesIn(OptionsCases),
                         [](const testing::TestParamInfo<TOptionsCase>& row) { return row.param.Name; });

}  // namespace
}  // namespace zor
