// SPDX-License-Identifier: MIT
// zor and the pages an earlier release wrote (engine/tests/fixtures), as written, with LF line
// ends and with their prompt worded otherwise: stated, never protected a second time, restored.
#include <fstream>
#include <functional>
#include <sstream>

#include "cli_fixture.h"

namespace zor::clitest {
namespace {

using KeptPagesTest = CliTest;

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(KeptPagesTest, AreStatedSkippedByProtectAndRestored) {
    // An absolute name reads beside the test's folder.
    // Read as it is named, not below the test's folder: on Windows a name from the root of the
    // drive, joined to the folder, would stay on the folder's drive.
    const auto Fixture = [](const std::string& name) {
        std::ifstream in(FsPath(std::string(ZOR_TEST_FIXTURES) + "/" + name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return std::move(bytes).str();
    };
    struct TKept {
        const char* File;
        const char* Password;
        const char* Format;
    };
    const TKept kept[] = {
        {"strong.html", "kept: Grüße 7", "stated (strong)"},   {"strong-2.html", "kept: Grüße 7", "stated (strong)"},
        {"strong-3.html", "kept: Grüße 7", "stated (strong)"}, {"strong-4.html", "kept: Grüße 7", "stated (strong)"},
        {"strong-5.html", "kept: Grüße 7", "stated (strong)"}, {"classic.html", "Kept-Classic-7", "stated (classic)"},
    };
    const std::pair<const char*, std::function<std::string(const std::string&)>> changes[] = {
        {"LF line ends", [](const std::string& page) { return Replaced(page, "\r\n", "\n"); }},
        {"reworded prompt",
         [](const std::string& page) {
             return Replaced(Replaced(page, "wrong password", "Falsches Passwort"), "Enter Password:", "Passwort:");
         }},
    };
    for (const TKept& page : kept) {
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(std::string(page.File) + ", " + name);
            const std::string changed = change(Fixture(page.File));
            ASSERT_NE(changed, Fixture(page.File));
            Write("page.html", changed);
            EXPECT_EQ(Zor({"check", "--format", "page.html"}).Out, std::string("page.html: ") + page.Format + "\n");
            const TRun protect = ZorWithPassword({"protect", "--no-backup", "page.html"}, "another");
            EXPECT_EQ(protect.Out, "page.html: skipped (already protected)\n") << protect.Err;
            EXPECT_EQ(Read("page.html"), changed);
            const TRun restore = ZorWithPassword({"restore", "--no-backup", "page.html"}, page.Password);
            EXPECT_EQ(restore.Status, 0) << restore.Err;
            EXPECT_EQ(Read("page.html"), Fixture("original.html"));
        }
    }
}

}  // namespace
}  // namespace zor::clitest
