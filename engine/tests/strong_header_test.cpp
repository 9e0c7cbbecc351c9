// SPDX-License-Identifier: MIT
// The program's reading of strong page headers, over the table the page's script is tested with
// too (engine/page/tests/header-cases.json): both must take and refuse the same headers.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>

#include "zor/detector.h"
#include "zor/strong_crypto.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_writer.h"

namespace zor {
namespace {

struct THeaderCase {
    std::string_view Header;
    bool Sound;
    std::string_view Why;
};

constexpr THeaderCase HeaderCases[] = {
#include "header_cases.inc"
};

std::string_view Field(std::string_view header, std::size_t index) {
    for (std::size_t k = 0; k < index; ++k) {
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) return {};
        header.remove_prefix(colon + 1);
    }
    return header.substr(0, header.find(':'));
}

// A page around `header` that is whole in every other way: its sealed text carried as the version
// the header names carries it (as version 4 for a version not known), and long enough for the
// length the header gives.
std::string PageAround(std::string_view header) {
    const std::string_view version = Field(header, 1);
    const bool literal = version == "1" || version == "2";
    const std::string_view lengthField = Field(header, 6);
    std::size_t length = 0;
    const auto parsed = std::from_chars(lengthField.data(), lengthField.data() + lengthField.size(), length);
    if (parsed.ec != std::errc() || length > ContentBufferSize) length = 0;
    const std::string bytes(length + 16, '\x5a');
    const std::string sealed = Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::string page = "<!DOCTYPE html>\r\n<html><body>\r\n<script>\r\nvar zorStrong = \"" + std::string(header);
    if (literal) {
        page += "\";\r\nvar zorSealed = \"" + sealed + "\";\r\n";
    } else {
        page +=
            "\";\r\n</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">" + sealed + "</script>\r\n<script>\r\n";
    }
    return page + "</script>\r\n</body>\r\n</html>";
}

class StrongHeaders : public testing::TestWithParam<THeaderCase> {};

TEST_P(StrongHeaders, IsReadAsTheTableSays) {
    const THeaderCase& header = GetParam();
    std::string page = PageAround(header.Header);
    TStrongPage parsed;
    std::string message;
    EXPECT_EQ(ParseStrongPage(page, parsed, message), header.Sound) << header.Why << ": " << message;
    if (header.Sound) {
        EXPECT_EQ(parsed.Header, header.Header);
        EXPECT_EQ(StrongHeader(parsed), header.Header) << "written again as it was";
    } else {
        EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(page.data()), page.size(), {}),
              header.Sound ? TDetectedFormat::Strong : TDetectedFormat::Damaged)
        << header.Why;
}

INSTANTIATE_TEST_SUITE_P(Table, StrongHeaders, testing::ValuesIn(HeaderCases),
                         [](const testing::TestParamInfo<THeaderCase>& row) {
                             return (row.param.Sound ? "Sound" : "Unsound") + std::to_string(row.index);
                         });

}  // namespace
}  // namespace zor
