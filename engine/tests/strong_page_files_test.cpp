// SPDX-License-Identifier: MIT
// The strong page's files (engine/page), as the engine embeds them, held to the texts the
// program's writer, parser and detector rely on: an edit of a script cannot orphan the pages.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "classic/page_text.h"
#include "strong/strong_page_files.h"
#include "strong/strong_page_text.h"

namespace zor {
namespace {

using namespace std::string_view_literals;

struct TPageFile {
    std::string_view Name;
    std::string_view Text;
};

constexpr std::array PageFiles = {
    TPageFile{"page.html", page_files::Page},
    TPageFile{"prompt.css", page_files::Style},
    TPageFile{"keys.js", page_files::KeysScript},
    TPageFile{"keys-on-load.js", page_files::KeysOnLoadScript},
    TPageFile{"localise.js", page_files::LocaliseScript},
    TPageFile{"unlock.js", page_files::UnlockScript},
    TPageFile{"sealed.js", page_files::SealedScript},
    TPageFile{"site-worker.js", page_files::SiteWorkerScript},
    TPageFile{"site-files.js", page_files::SiteFilesScript},
};

std::size_t Occurrences(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

bool Holds(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The program finds a page by these texts, and the unlocking counts them: written once by the
// program, they must never stand in the files around them (a second one refuses the page).
TEST(StrongPageFiles, NeverSpellOutWhatThePageIsReadBy) {
    constexpr std::array read = {strong_text::HeaderLineStart, strong_text::SealedVariable, strong_text::SealedBlockId,
                                 strong_text::SealedBlockTag, strong_text::SealedPieceBreak};
    for (const TPageFile& file : PageFiles) {
        for (const std::string_view text : read) EXPECT_FALSE(Holds(file.Text, text)) << file.Name << ": " << text;
        // Nor what a classic page is found by.
        EXPECT_FALSE(Holds(file.Text, page_text::HexBlockStart)) << file.Name;
        for (const std::string_view marker :
             {"var html = "sv, "var zzzz = "sv, "var deci = "sv, "(csum !="sv, "^saveCh;"sv, "charAt"sv, "dechar"sv}) {
            EXPECT_FALSE(Holds(file.Text, marker)) << file.Name << ": " << marker;
        }
        for (const char c : file.Text) EXPECT_TRUE(c > 0 && c < 0x7f) << file.Name << " is ASCII";
    }
}

TEST(StrongPageFiles, TheMarkupHasOnePlaceForTheHeaderAndSealedTextAtTheEndOfAScript) {
    EXPECT_EQ(Occurrences(page_files::Page, "{{sealed}}"), 1U);
    // The header's script ends where the program's sealed text starts, the unlocking's starts where it ends.
    const std::size_t at = page_files::Page.find("{{sealed}}");
    const std::string_view before = page_files::Page.substr(0, at);
    EXPECT_GT(before.rfind("<script>\r\n"), before.rfind("</script>"));
    EXPECT_TRUE(strong_text::SealedBlockEnd.ends_with("<script>\r\n"));
    EXPECT_TRUE(page_files::Page.substr(at).starts_with("{{sealed}}{{unlock}}"));
}

// What the scripts read is there: the names the program writes, the elements of the markup.
TEST(StrongPageFiles, TheScriptsFindWhatTheProgramWrites) {
    const std::string_view unlock = page_files::UnlockScript;
    // The header and, up to version 2, the sealed text, under the names the program writes them.
    EXPECT_TRUE(Holds(strong_text::HeaderLineStart, "zorStrong"));
    EXPECT_TRUE(Holds(unlock, "zorStrong.split('" + std::string(1, strong_text::HeaderSeparator) + "')"));
    EXPECT_TRUE(Holds(strong_text::SealedVariable, "zorSealed"));
    EXPECT_TRUE(Holds(unlock, "zorSealed"));
    EXPECT_TRUE(Holds(unlock, "'" + std::string(strong_text::HeaderMagic) + "'"));
    EXPECT_TRUE(Holds(
        unlock, "(" + std::string(strong_text::RememberOff) + "|" + std::string(strong_text::RememberSession) + "|"));
    // The sealed text's first block by its id.
    EXPECT_TRUE(Holds(strong_text::SealedBlockId, "zor-sealed"));
    EXPECT_TRUE(Holds(unlock, "getElementById('zor-sealed')"));
    // Every other element a script looks for, in the markup.
    for (const TPageFile& file : PageFiles) {
        constexpr std::string_view Lookup = "getElementById('";
        for (std::size_t at = file.Text.find(Lookup); at != std::string_view::npos;
             at = file.Text.find(Lookup, at + 1)) {
            const std::size_t start = at + Lookup.size();
            const std::string id(file.Text.substr(start, file.Text.find('\'', start) - start));
            if (id == "zor-sealed") continue;
            EXPECT_EQ(Occurrences(page_files::Page, "id=\"" + id + "\""), 1U) << file.Name << " looks for " << id;
        }
    }
    // The names the scripts share: each defined once, where the others find it.
    EXPECT_TRUE(Holds(page_files::KeysScript, "function zorOpenKeys("));
    EXPECT_TRUE(Holds(page_files::KeysScript, "var zorKeys = null;"));
    EXPECT_TRUE(Holds(page_files::Page, "function zorWrite(htmN)"));
    EXPECT_TRUE(Holds(unlock, "zorWrite("));
    EXPECT_TRUE(Holds(page_files::Page, "var zorTexts = \""));
    EXPECT_TRUE(Holds(page_files::LocaliseScript, "zorTexts"));
}

}  // namespace
}  // namespace zor
