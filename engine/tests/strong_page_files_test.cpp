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
    TPageFile{"show.js", page_files::ShowScript},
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
    constexpr std::array read = {strong_text::HeaderLineStart,  strong_text::SealedVariable,
                                 strong_text::SealedBlockId,    strong_text::SealedBlockTag,
                                 strong_text::SealedPieceBreak, strong_text::HeaderBlockId,
                                 strong_text::HeaderBlockStart};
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

// The program writes the header's and the sealed text's data blocks between the prompt and the
// page's last script, outside any script.
TEST(StrongPageFiles, TheMarkupHasOnePlaceForTheHeaderAndSealedTextBeforeTheLastScript) {
    EXPECT_EQ(Occurrences(page_files::Page, "{{sealed}}"), 1U);
    const std::size_t at = page_files::Page.find("{{sealed}}");
    const std::string_view before = page_files::Page.substr(0, at);
    EXPECT_LT(before.rfind("<script"), before.rfind("</script>"));
    EXPECT_TRUE(strong_text::SealedBlockEnd5.ends_with("\r\n"));
    EXPECT_TRUE(page_files::Page.substr(at).starts_with("{{sealed}}<script>\r\n"));
}

// What the scripts read is there: the blocks the program writes, the elements and attributes of the markup.
TEST(StrongPageFiles, TheScriptsFindWhatTheProgramWrites) {
    const std::string_view unlock = page_files::UnlockScript;
    // The header and the sealed text's first block by their ids.
    EXPECT_TRUE(Holds(strong_text::HeaderBlockId, "zor-header"));
    EXPECT_TRUE(Holds(unlock, "getElementById('zor-header')"));
    EXPECT_TRUE(Holds(unlock, ".split('" + std::string(1, strong_text::HeaderSeparator) + "')"));
    EXPECT_TRUE(Holds(strong_text::SealedBlockId, "zor-sealed"));
    EXPECT_TRUE(Holds(unlock, "getElementById('zor-sealed')"));
    EXPECT_TRUE(Holds(unlock, "'" + std::string(strong_text::HeaderMagic) + "'"));
    EXPECT_TRUE(Holds(
        unlock, "(" + std::string(strong_text::RememberOff) + "|" + std::string(strong_text::RememberSession) + "|"));
    // The slots' fields as the writer joins them.
    EXPECT_TRUE(Holds(unlock, ".split('" + std::string(1, strong_text::SlotSeparator) + "')"));
    EXPECT_TRUE(Holds(unlock, ".split('" + std::string(1, strong_text::SlotFieldSeparator) + "')"));
    EXPECT_TRUE(Holds(
        unlock, "/^[" + std::string(strong_text::PasswordSlotKind) + std::string(strong_text::LinkSlotKind) + "]$/"));
    for (const TPageFile& file : PageFiles) {
        // Every element a script looks for, in the markup or written by the program.
        constexpr std::string_view Lookup = "getElementById('";
        for (std::size_t at = file.Text.find(Lookup); at != std::string_view::npos;
             at = file.Text.find(Lookup, at + 1)) {
            const std::size_t start = at + Lookup.size();
            const std::string id(file.Text.substr(start, file.Text.find('\'', start) - start));
            if (id == "zor-sealed" || id == "zor-header") continue;
            EXPECT_EQ(Occurrences(page_files::Page, "id=\"" + id + "\""), 1U) << file.Name << " looks for " << id;
        }
        // Every attribute of the page's options a script reads.
        constexpr std::string_view Attribute = "getAttribute('data-";
        for (std::size_t at = file.Text.find(Attribute); at != std::string_view::npos;
             at = file.Text.find(Attribute, at + 1)) {
            const std::size_t start = at + Attribute.size() - 5;
            const std::string name(file.Text.substr(start, file.Text.find('\'', start) - start));
            if (name.ends_with('-')) continue;  // the texts' attributes, named by their keys
            EXPECT_TRUE(Holds(page_files::Page, " " + name + "=\"")) << file.Name << " reads " << name;
        }
    }
    // The names the scripts share: each defined once, where the others find it.
    EXPECT_TRUE(Holds(page_files::KeysScript, "function zorOpenKeys("));
    EXPECT_TRUE(Holds(page_files::KeysScript, "var zorKeys = null;"));
    EXPECT_TRUE(Holds(page_files::ShowScript, "function zorShow("));
    EXPECT_TRUE(Holds(unlock, "zorShow("));
    EXPECT_TRUE(Holds(page_files::LocaliseScript, "getElementById('zor-texts')"));
}

}  // namespace
}  // namespace zor
