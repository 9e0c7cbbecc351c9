// SPDX-License-Identifier: MIT
// Pages written by an earlier release, kept in fixtures/: every build must recognise them and
// give back their original byte for byte, also after the kind of change a page meets on its
// way (line ends turned from CR LF into LF) or from a later release (another prompt wording).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "file_test_support.h"
#include "zor/detector.h"
#include "zor/page_parser.h"
#include "zor/restore.h"
#include "zor/strong_page_parser.h"

namespace zor {
namespace {

using testing::ReadFile;
using testing::TTempFolder;
using testing::WriteFile;

std::string Fixture(std::string_view name) {
    return ReadFile(std::string(ZOR_TEST_FIXTURES) + "/" + std::string(name));
}

struct TKeptPage {
    const char* File;
    const char* Password;
    TDetectedFormat Format;
    std::uint32_t Version;  // a strong page's header version; 0 for the classic page
};

// Every format a release has written, with the passwords the fixtures were written with
// (fixtures/README.md).
constexpr TKeptPage KeptPages[] = {
    {"strong.html", "kept: Grüße 7", TDetectedFormat::Strong, 1},
    {"strong-2.html", "kept: Grüße 7", TDetectedFormat::Strong, 2},
    {"strong-3.html", "kept: Grüße 7", TDetectedFormat::Strong, 3},
    {"strong-4.html", "kept: Grüße 7", TDetectedFormat::Strong, 4},
    {"strong-5.html", "kept: Grüße 7", TDetectedFormat::Strong, 5},
    {"classic.html", "Kept-Classic-7", TDetectedFormat::Classic, 0},
};

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct TChange {
    const char* Name;
    std::function<std::string(const std::string&)> Apply;
};

const TChange Changes[] = {
    {"as written", [](const std::string& page) { return page; }},
    {"CR LF turned into LF", [](const std::string& page) { return Replaced(page, "\r\n", "\n"); }},
    // A later release words its prompt otherwise (and in other languages).
    {"another prompt wording",
     [](const std::string& page) {
         std::string changed = Replaced(page, "wrong password", "Falsches Passwort");
         changed = Replaced(changed, "Enter Password:", "Passwort eingeben:");
         return Replaced(changed, "Open page", "Seite \\u00f6ffnen");
     }},
};

TEST(KeptPages, AreRecognisedAndRestoredByteForByte) {
    const std::string original = Fixture("original.html");
    for (const TKeptPage& kept : KeptPages) {
        for (const TChange& change : Changes) {
            SCOPED_TRACE(std::string(kept.File) + ", " + change.Name);
            std::string page = change.Apply(Fixture(kept.File));
            if (std::string_view(change.Name) != "as written") {
                ASSERT_NE(page, Fixture(kept.File));
            }
            std::string scanned = page;
            EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(scanned.data()), scanned.size(), {}),
                      kept.Format);
            TStrongPage parsed;
            std::string message;
            EXPECT_EQ(ParseStrongPage(page, parsed, message), kept.Version > 0) << message;
            EXPECT_EQ(parsed.Version, kept.Version);
            if (kept.Version == 0) {
                TParsedPage classic;
                EXPECT_TRUE(ParseProtectedPage(page, classic, message)) << message;
            }
            std::string restored;
            const TRestoreOutcome outcome = RestoreFromPage(page, kept.Password, restored);
            ASSERT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
            EXPECT_EQ(restored, original);
            EXPECT_EQ(RestoreFromPage(page, "not the password", restored).Kind, TRestoreKind::WrongPassword);
        }
    }
}

// A page of the user's that quotes a kept strong page, or holds it with more beside it, is no
// protected page: the detector finds none, neither in memory nor through the scan of a large
// file's head and tail, and a restore gives nothing back.
TEST(KeptPages, QuotedOrJoinedToMoreTheyMakeNoPage) {
    const std::string filler(ScanBufferSize, 'x');
    const std::pair<const char*, std::function<std::string(const std::string&)>> quotings[] = {
        {"in a comment", [](const std::string& page) { return "<!DOCTYPE html>\r\n<html><body><!--" + page + "-->"; }},
        {"in a text area",
         [](const std::string& page) { return "<!DOCTYPE html>\r\n<html><body><textarea>" + page + "</textarea>"; }},
        {"in a script of the user's, with the page's markup before it",
         [](const std::string& page) {
             const std::size_t end = page.find("</main>") + 9;
             return page.substr(0, end) + "<script>\r\nvar quoted = `" + page.substr(end) + "`;\r\n</script>";
         }},
        {"after the user's content", [](const std::string& page) { return "<p>notes</p>\r\n" + page; }},
        {"two pages", [](const std::string& page) { return page + page; }},
        {"content after the page", [](const std::string& page) { return page + "<p>notes</p>"; }},
        {"a comment after the page", [](const std::string& page) { return page + "<!-- notes -->"; }},
        {"a large page quoting it at its end",
         [&filler](const std::string& page) { return "<!DOCTYPE html>\r\n<p>" + filler + "</p><!--" + page + "-->"; }},
        {"a large page quoting it at its start",
         [&filler](const std::string& page) { return "<!DOCTYPE html>\r\n<!--" + page + "--><p>" + filler + "</p>"; }},
    };
    const TTempFolder folder;
    for (const TKeptPage& kept : KeptPages) {
        if (kept.Version == 0) continue;
        for (const auto& [name, quote] : quotings) {
            SCOPED_TRACE(std::string(kept.File) + ", " + name);
            std::string text = quote(Fixture(kept.File));
            EXPECT_FALSE(IsStrongPageText(text));
            const std::string path = folder.Path("quoting.html");
            WriteFile(path, text);
            EXPECT_EQ(DetectProtectedPageFile(path, static_cast<std::int64_t>(text.size()), {}, {}),
                      TDetectedFormat::None);
            EXPECT_EQ(DetectProtectedPage(reinterpret_cast<std::uint8_t*>(text.data()), text.size(), {}),
                      TDetectedFormat::None);
            std::string restored;
            EXPECT_EQ(RestoreFromPage(quote(Fixture(kept.File)), kept.Password, restored).Kind, TRestoreKind::NotAPage);
            EXPECT_TRUE(restored.empty());
        }
    }
}

}  // namespace
}  // namespace zor
