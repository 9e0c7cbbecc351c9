// SPDX-License-Identifier: MIT
// A user's page that quotes a strong page (one an earlier release wrote, engine/tests/fixtures)
// is the user's page: check does not state it, protect and a copy protect it, restore leaves it
// as it is. Only the page itself, whole, is a protected page.
#include <fstream>
#include <sstream>

#include "cli_fixture.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

using QuotingPagesTest = CliTest;

std::string Fixture(const std::string& name) {
    std::ifstream in(FsPath(std::string(ZOR_TEST_FIXTURES) + "/" + name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The header's element up to the end of the unlocking script: what a page of the user's copies
// into a script of its own.
std::string HeaderToUnlocking(const std::string& page) {
    std::size_t start = page.find("<script type=\"text/plain\" id=\"zor-header\">");
    if (start == std::string::npos) start = page.rfind("<script>", page.find("var zorStrong = \""));
    const std::size_t end = page.rfind("</script>") + 9;
    return page.substr(start, end - start);
}

struct TQuoting {
    const char* Name;
    std::string (*Quote)(const std::string& page);
};

const TQuoting Quotings[] = {
    {"in a comment",
     [](const std::string& page) {
         return "<!DOCTYPE html>\r\n<html><body><p>How the page looks:</p>\r\n<!--\r\n" + page +
                "\r\n-->\r\n</body>\r\n</html>";
     }},
    {"in a text area",
     [](const std::string& page) {
         return "<!DOCTYPE html>\r\n<html><body><form><textarea name=\"page\">" + page +
                "</textarea></form></body>\r\n</html>";
     }},
    {"in a script of the user's",
     [](const std::string& page) {
         return "<!DOCTYPE html>\r\n<html><head><title>Notes</title>\r\n" + HeaderToUnlocking(page) +
                "\r\n</head><body><main><p>My notes</p></main>\r\n</body>\r\n</html>";
     }},
    {"after the user's content", [](const std::string& page) { return "<p>My notes</p>\r\n" + page; }},
    {"two pages one after the other", [](const std::string& page) { return page + page; }},
    {"content after the page", [](const std::string& page) { return page + "\r\n<p>My notes</p>\r\n"; }},
};

constexpr const char* KeptPages[] = {"strong.html", "strong-2.html", "strong-3.html", "strong-4.html", "strong-5.html"};

// Every quoting page in one folder, so that each command runs once over all of them.
TEST_F(QuotingPagesTest, AreTheUsersPagesForCheckProtectCopyAndRestore) {
    std::vector<std::pair<std::string, std::string>> pages;  // name, bytes
    for (const char* kept : KeptPages) {
        const std::string page = Fixture(kept);
        ASSERT_FALSE(page.empty()) << kept;
        for (std::size_t k = 0; k < std::size(Quotings); ++k) {
            const std::string name =
                std::string(kept).substr(0, std::string(kept).find('.')) + "-" + std::to_string(k) + ".html";
            pages.emplace_back(name, Quotings[k].Quote(page));
            Write("site/" + name, pages.back().second);
        }
    }
    const auto trace = [&](const std::string& name) {
        const std::size_t k = static_cast<std::size_t>(name[name.size() - 6] - '0');
        return name + ": " + Quotings[k].Name;
    };

    const TRun check = Zor({"check", "-r", "site"});
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.Err, "");
    const TRun restore = ZorWithPassword({"restore", "-r", "site"}, "kept: Grüße 7");
    EXPECT_EQ(restore.Status, 0) << restore.Err;
    for (const auto& [name, bytes] : pages) {
        SCOPED_TRACE(trace(name));
        EXPECT_NE(check.Out.find("site/" + name + ": not stated\n"), std::string::npos) << check.Out;
        EXPECT_NE(restore.Out.find("site/" + name + ": skipped (not a protected page)\n"), std::string::npos);
        EXPECT_EQ(Read("site/" + name), bytes);
        // Named, it is refused, and stays as it is.
        const TRun named = ZorWithPassword({"restore", "--no-backup", "site/" + name}, "kept: Grüße 7");
        EXPECT_EQ(named.Status, 1);
        EXPECT_TRUE(named.Err.starts_with("site/" + name + ": not a protected page")) << named.Err;
        EXPECT_EQ(Read("site/" + name), bytes);
    }

    const TRun copy =
        ZorWithPassword({"protect", "-q", "--iterations", "100000", "-r", "-o", "out", "site"}, GoodPassword);
    EXPECT_EQ(copy.Status, 0) << copy.Err;
    const TRun inPlace =
        ZorWithPassword({"protect", "--no-backup", "--iterations", "100000", "-r", "site"}, GoodPassword);
    EXPECT_EQ(inPlace.Status, 0) << inPlace.Err;
    for (const auto& [name, bytes] : pages) {
        SCOPED_TRACE(trace(name));
        EXPECT_NE(inPlace.Out.find("site/" + name + ": protected\n"), std::string::npos) << inPlace.Out;
        for (const std::string& written : {"out/" + name, "site/" + name}) {
            const std::string page = Read(written);
            EXPECT_EQ(page.find("My notes"), std::string::npos) << written << " holds the user's text in clear";
            std::string original;
            EXPECT_EQ(RestoreFromPage(page, GoodPassword, original).Kind, TRestoreKind::Restored) << written;
            EXPECT_EQ(original, bytes) << written;
        }
    }
}

}  // namespace
}  // namespace zor::clitest
