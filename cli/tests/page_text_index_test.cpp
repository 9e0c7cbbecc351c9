// SPDX-License-Identifier: MIT
// The pages' sentences found again in a file published as it is: a search index, a page left
// public, a script; and not found for what is no page's sentence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_text_index.h"

namespace zor::cli {
namespace {

// Each part serves a case below: a sentence with markup inside it, a character reference that must
// equal é, a script and a comment that are no sentences of the page, and sentences of two, four
// and seven words, too short to be found.
const std::string Page =
    "<!doctype html><html><head><title>Minutes</title><style>p { color: red }</style>"
    "<script>var note = 'the board met on tuesday to agree the new budget for the year';</script></head>"
    "<body><h1>Board minutes</h1>"
    "<p>The <b>board</b> agreed to close the northern office by the end of March.</p>"
    "<p>Caf&#233; staff will move to the harbour building next spring with their team.</p>"
    "<!-- the auditors asked for the full list of accounts before the meeting -->"
    "<p>Short one. Another short sentence here. Seven words are not yet any text.</p>"
    "</body></html>";

struct TPublicCase {
    const char* Name;
    std::string Public;
    bool HoldsPage;
};

class PageTextIndexTest : public ::testing::TestWithParam<TPublicCase> {};

TEST_P(PageTextIndexTest, APublicFileHoldsThePageWhereItHoldsEightWordsOfOneOfItsSentences) {
    TPageTextIndex pages;
    pages.AddPage("site/minutes.html", Page);
    // A second page in the index shows that a scan names the page that holds the words, not every
    // page it knows.
    pages.AddPage("site/other.html", "<p>Nothing of this page is anywhere else at all, not one line.</p>");
    const TPublicCase& test = GetParam();
    // Fed in pieces of every size: what a piece boundary cuts through is read the same.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        // A scan carries what it has read from one piece to the next, so each piece size starts a
        // new one over the same index.
        TPageTextIndex::TScan scan(pages);
        for (std::size_t at = 0; at < test.Public.size(); at += piece)
            scan.Feed(std::string_view(test.Public).substr(at, piece));
        // The whole list is compared, so a page found several times must be named once: the first
        // case shares eleven words in a row, which makes four runs of eight.
        EXPECT_EQ(scan.Pages(),
                  test.HoldsPage ? std::vector<std::string>{"site/minutes.html"} : std::vector<std::string>{});
    }
}

// The false cases sit close to the limit. The two sentences in a row give nine words, but four
// from one and five from the other; the short sentences give eight as 2 + 4 + 2. A script counts
// as text in the public file, though not in the page.
INSTANTIATE_TEST_SUITE_P(
    PublicFiles, PageTextIndexTest,
    ::testing::Values(
        TPublicCase{
            "a search index",
            R"({"pages":[{"url":"minutes.html","text":"Board minutes\nThe board agreed to close the northern office by the end"}]})",
            true},
        TPublicCase{"escapes for the characters",
                    R"(["caf\u00e9 staff will move to the harbour building next spring"])", true},
        TPublicCase{"a page left public, in other markup and case",
                    "<div>THE BOARD <i>AGREED</i> TO CLOSE THE NORTHERN OFFICE BY</div>", true},
        TPublicCase{"within a script", "const s = \"to close the northern office by the end of March\";", true},
        TPublicCase{"seven words of a sentence", "the board agreed to close the northern", false},
        TPublicCase{"words of two sentences in a row", "the end of march caf\u00e9 staff will move to", false},
        TPublicCase{"short sentences run together", "short one another short sentence here seven words", false},
        TPublicCase{"the page's script", "the board met on tuesday to agree the new budget for the year", false},
        TPublicCase{"the page's comment", "the auditors asked for the full list of accounts before the meeting", false},
        TPublicCase{"the words in another order", "office northern the close to agreed board the by the end", false},
        TPublicCase{"nothing", "", false}),
    [](const ::testing::TestParamInfo<TPublicCase>& param) {
        // gtest takes only letters, digits and underscores in a test's name and needs each to be
        // unique, so "the page's script" becomes the_page_s_script.
        std::string name;
        for (const char c : std::string(param.param.Name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace zor::cli
