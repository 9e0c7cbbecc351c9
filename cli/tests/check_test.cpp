// SPDX-License-Identifier: MIT
// zor check: "stated" or "not stated" per file, and the exit status.
#include "cli_fixture.h"

namespace zor::clitest {
namespace {

using CheckTest = CliTest;

TEST_F(CheckTest, TellsProtectedPagesFromEverythingElse) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links (MinGW's std::filesystem cannot make them)";
#else
    Write("password.html", SamplePage);
    Write("only.html", SamplePage);
    // Without --no-backup this run keeps the original as password.html.BAK, which a row below
    // names. The rows about these two pages mean nothing unless both runs succeed, hence ASSERT.
    ASSERT_EQ(ZorWithPassword({"protect", "password.html"}, "pw").Status, 0);
    ASSERT_EQ(Zor({"protect", "--only-crypt", "only.html"}).Status, 0);
    Write("empty.html", "");
    // Script fragments in otherwise plain text must not be enough for "stated", and they are no
    // read error either.
    Write("markers-but-one.html", "var html = var zzzz = var deci = (csum != ^saveCh; charAt charAt charAt charAt");

    // The link itself exists but its target does not, so the name is there and opening it fails.
    std::filesystem::create_symlink("nowhere.html", PathOf("dangling.html"));

    const std::string Unreadable = "no such file\n";
    struct TCase {
        std::vector<std::string> Paths;
        std::string Out;
        int Status;
        std::string Err = "";
    };
    // Status 0 needs every name given to be stated. In the row with missing.html, only.html is
    // still answered, so an unreadable file does not end the run.
    const TCase cases[] = {
        {{"password.html", "only.html"}, "password.html: stated\nonly.html: stated\n", 0},
        {{"password.html", "password.html.BAK"}, "password.html: stated\npassword.html.BAK: not stated\n", 1},
        {{"empty.html"}, "empty.html: not stated\n", 1},
        {{"markers-but-one.html"}, "markers-but-one.html: not stated\n", 1},
        // A file that cannot be read is reported as such, not taken for a page without a password.
        {{"missing.html", "only.html"}, "only.html: stated\n", 1, "missing.html: " + Unreadable},
        {{"dangling.html"}, "", 1, "dangling.html: " + Unreadable},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.Paths));
        std::vector<std::string> args{"check"};
        args.insert(args.end(), test.Paths.begin(), test.Paths.end());
        const TRun run = Zor(args);
        EXPECT_EQ(run.Status, test.Status);
        EXPECT_EQ(run.Out, test.Out);
        EXPECT_EQ(run.Err, test.Err);
    }
#endif
}

TEST_F(CheckTest, RecursiveQuietAndFolders) {
    Write("site/a.html", SamplePage);
    Write("site/sub/b.htm", SamplePage);
    ASSERT_EQ(Zor({"protect", "--only-crypt", "--no-backup", "-r", "site"}).Status, 0);

    TRun run = Zor({"check", "-r", "site"});
    EXPECT_EQ(run.Status, 0);
    // The exact text also fixes the order of the answers and shows that -r takes .htm pages too.
    EXPECT_EQ(run.Out, "site/a.html: stated\nsite/sub/b.htm: stated\n");

    // One unprotected page among three makes the status 1; with -q the status alone carries the
    // answer.
    Write("site/sub/c.html", SamplePage);
    run = Zor({"check", "-q", "-r", "site"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");

    run = Zor({"check", "site"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "site: is a folder (use -r to go through it)\n");
}

}  // namespace
}  // namespace zor::clitest
