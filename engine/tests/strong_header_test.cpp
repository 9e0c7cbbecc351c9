// SPDX-License-Identifier: MIT
// The program's reading of strong page headers, over the table the page's script is tested with
// too (engine/page/tests/header-cases.json): both must take and refuse the same headers.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>

#include "strong_page_markup.h"
#include "zor/content_buffer.h"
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
    std::size_t SlotTimes;  // the header's last field stands that many times; 0 as written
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

// The header a case stands for: as written, or with its last field repeated.
std::string HeaderOf(const THeaderCase& row) {
    if (row.SlotTimes == 0) return std::string(row.Header);
    const std::size_t colon = row.Header.rfind(':');
    const std::string_view slot = row.Header.substr(colon + 1);
    std::string header(row.Header.substr(0, colon + 1));
    for (std::size_t k = 0; k < row.SlotTimes; ++k) {
        if (k > 0) header += ',';
        header += slot;
    }
    return header;
}

// The length a header gives, when a page can hold that much (else 0).
std::size_t PageLength(std::string_view header) {
    const std::string_view lengthField = Field(header, 6);
    std::size_t length = 0;
    const auto parsed = std::from_chars(lengthField.data(), lengthField.data() + lengthField.size(), length);
    return parsed.ec != std::errc() || length > ContentBufferSize ? 0 : length;
}

// A page around `header` that is whole in every other way: its header and sealed text carried as
// the version the header names carries them (as version 4 for a version not known, as 5 for one
// from 5 on), and the sealed text long enough for the length the header gives.
std::string PageAround(std::string_view header) {
    const std::string_view version = Field(header, 1);
    const bool literal = version == "1" || version == "2";
    const bool headerBlock = version.size() == 1 && version >= "5";
    const std::string bytes(PageLength(header) + 16, '\x5a');
    const std::string sealed = Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (headerBlock) {
        return std::string(LeastPagePrompt) + "<script type=\"text/plain\" id=\"zor-header\">" + std::string(header) +
               "</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">" + sealed + "</script>\r\n" +
               std::string(LeastPageEnd);
    }
    std::string page = std::string(LeastPagePrompt) + "<script>\r\nvar zorStrong = \"" + std::string(header);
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
    const THeaderCase& row = GetParam();
    const std::string header = HeaderOf(row);
    std::string page = PageAround(header);
    TStrongPage parsed;
    std::string message;
    // A length no page holds is sound in a header, and then the sealed text is too short for it.
    const bool whole = row.Sound && (PageLength(header) > 0 || Field(header, 6) == "0" || Field(header, 1) == "1");
    EXPECT_EQ(ParseStrongPage(page, parsed, message), whole) << row.Why << ": " << message;
    if (row.Sound && !whole) {
        EXPECT_EQ(message, "the page's sealed content is shorter than its header says (the page is damaged)");
    } else if (row.Sound) {
        EXPECT_EQ(parsed.Header, header);
        EXPECT_EQ(StrongHeader(parsed), header) << "written again as it was";
    } else {
        EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(page.data()), page.size(), {}),
              row.Sound ? TDetectedFormat::Strong : TDetectedFormat::Damaged)
        << row.Why;
}

INSTANTIATE_TEST_SUITE_P(Table, StrongHeaders, testing::ValuesIn(HeaderCases),
                         [](const testing::TestParamInfo<THeaderCase>& row) {
                             return (row.param.Sound ? "Sound" : "Unsound") + std::to_string(row.index);
                         });

}  // namespace
}  // namespace zor
