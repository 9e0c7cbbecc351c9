// SPDX-License-Identifier: MIT
// zor restore: the originals back from the pages, the refusals.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>
#include <utility>

#include "cli_fixture.h"

namespace zor::clitest {
namespace {

using RestoreTest = CliTest;

// Each pass protects the page with the add-ons, restores it and compares bytes: page.html must
// equal the sample again, and page.html.BAK must equal the protected page, read beforehand because
// restore writes over it.
TEST_F(RestoreTest, RoundTripsInBothModesWithEveryAddOn) {
    // One flat argument list: "see\nyou" is the value of --comments and "1:30" that of --timer, so
    // the order of neighbours matters. The line break in the first value has to survive the
    // command line too.
    const std::vector<std::string> addOns{"--new-window",      "--fullscreen",   "--comments", "see\nyou",
                                          "--no-context-menu", "--no-selection", "--timer",    "1:30"};
    for (const bool onlyCrypt : {false, true}) {
        SCOPED_TRACE(onlyCrypt ? "only crypt" : "password");
        // Both modes run inside one test, so the fixture is renewed by hand. A page.html.BAK left
        // by the first pass would make the second restore choose a numbered name, and the exact
        // output expected below would not match.
        TearDown();
        SetUp();
        Write("page.html", SamplePage);
        std::vector<std::string> args{"protect", "--no-backup", "page.html"};
        args.insert(args.end(), addOns.begin(), addOns.end());
        if (onlyCrypt) args.push_back("--only-crypt");
        ASSERT_EQ(ZorWithPassword(args, "pw").Status, 0);
        const std::string page = Read("page.html");

        // The only-crypt page needs no password: none is given, and there is no terminal to ask on.
        const TRun run = onlyCrypt ? Zor({"restore", "page.html"}) : ZorWithPassword({"restore", "page.html"}, "pw");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "page.html: restored\n");
        EXPECT_EQ(Read("page.html"), SamplePage);
        EXPECT_EQ(Read("page.html.BAK"), page);
        EXPECT_EQ(Zor({"check", "page.html"}).Out, "page.html: not stated\n");
    }
}

TEST_F(RestoreTest, NoBackupLeavesOnlyTheOriginal) {
    Write("page.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "page.html"}, "pw").Status, 0);
    ASSERT_EQ(ZorWithPassword({"restore", "--no-backup", "page.html"}, "pw").Status, 0);
    // The whole listing is compared, so a leftover of any name fails the test, not just a .BAK
    // file.
    EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
    EXPECT_EQ(Read("page.html"), SamplePage);
}

TEST_F(RestoreTest, RefusalsChangeNothingAndTheWorkGoesOn) {
    Write("page.html", SamplePage);
    Write("ordinary.html", SamplePage);
    Write("taken.html", SamplePage);
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "page.html", "taken.html"}, "pw").Status, 0);
    // Written only after protecting, so that the backup name is occupied when restore comes to
    // need it.
    Write("taken.html.BAK", "older backup");
    Write("next.html", SamplePage);
    // An only-crypt page restores without a password, so the wrong one given below does not stop
    // it. Named last, it shows that the run continues past the refusals before it.
    ASSERT_EQ(Zor({"protect", "--only-crypt", "--no-backup", "next.html"}).Status, 0);
    const std::string page = Read("page.html");
    const std::string taken = Read("taken.html");

    TRun run =
        ZorWithPassword({"restore", "page.html", "ordinary.html", "taken.html", "missing.html", "next.html"}, "wrong");
    // One refused file is enough for status 1, even though next.html is restored in the same run.
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "next.html: restored\n");
    EXPECT_NE(run.Err.find("page.html: wrong password"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("ordinary.html: not a protected page"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("missing.html: no such file\n"), std::string::npos) << run.Err;
    EXPECT_EQ(Read("page.html"), page);
    EXPECT_EQ(Read("ordinary.html"), SamplePage);
    EXPECT_FALSE(Exists("page.html.BAK"));

    // The backup name of the page is taken (protecting with a backup leaves the original there):
    // the page is kept under the first free numbered name and the older backup stays.
    run = ZorWithPassword({"restore", "taken.html"}, "pw");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "taken.html: restored, the protected page kept as taken.html.1.BAK\n");
    EXPECT_EQ(Read("taken.html"), SamplePage);
    // These bytes were read before the run with the wrong password, so the match also shows that
    // run left taken.html alone.
    EXPECT_EQ(Read("taken.html.1.BAK"), taken);
    EXPECT_EQ(Read("taken.html.BAK"), "older backup");
}

TEST_F(RestoreTest, RecursiveRestoresPagesAndSkipsTheRest) {
    Write("site/a.html", "<p>a</p>");
    Write("site/sub/b.htm", "<p>b</p>");
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "-r", "site"}, "pw").Status, 0);
    // Added after the recursive protect, which would otherwise have protected it as well.
    Write("site/sub/plain.html", "<p>plain</p>");

    const TRun run = ZorWithPassword({"restore", "--no-backup", "-r", "site"}, "pw");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The output is compared whole, so the order of the files counts. A page skipped in a folder
    // leaves the status at 0, whereas naming such a file is an error.
    EXPECT_EQ(run.Out,
              "site/a.html: restored\nsite/sub/b.htm: restored\nsite/sub/plain.html: skipped (not a protected page)\n");
    EXPECT_EQ(Read("site/a.html"), "<p>a</p>");
    EXPECT_EQ(Read("site/sub/b.htm"), "<p>b</p>");
    EXPECT_EQ(Read("site/sub/plain.html"), "<p>plain</p>");
}

// A page found in a folder that cannot be restored (read-only, unreadable, locked by another
// program) is told with its reason and fails the run, as check tells it, never passed over as no
// page. Root reads a file whatever its bits: for root, no bits make it read-only only.
TEST_F(RestoreTest, RecursiveTellsAPageItCannotRestoreWithItsReason) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits and flock";
#else
    const bool root = ::geteuid() == 0;
    // Make puts the page into the failing state, and Says is the reason expected after
    // "site/page.html: ". Make returns void because ASSERT macros need that; a failed one leaves
    // only the lambda, not the test.
    struct TCase {
        const char* Name;
        std::function<void(const std::string& path)> Make;
        std::string Says;
    };
    // Shared by the locking case and the loop; -1 means no lock is held.
    int lockedFd = -1;
    const TCase cases[] = {
        {"read-only", [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0444), 0); },
         "not possible open file (permission denied)"},
        {"no bits at all", [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0), 0); },
         root ? "not possible open file (permission denied)" : "cannot be read (permission denied)"},
        {"locked by another program",
         [&lockedFd](const std::string& path) {
             // The descriptor stays open through restore and check, since closing it would drop
             // the lock. Read access is enough for an exclusive flock.
             lockedFd = ::open(path.c_str(), O_RDONLY);
             ASSERT_GE(lockedFd, 0);
             ASSERT_EQ(::flock(lockedFd, LOCK_EX), 0);
         },
         "cannot be read (locked by another program)"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TearDown();
        SetUp();
        Write("site/page.html", SamplePage);
        Write("site/plain.html", "<p>plain</p>");
        ASSERT_EQ(ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "site/page.html"}, "pw").Status, 0);
        // Read before Make, which may leave the page unreadable.
        const std::string page = Read("site/page.html");
        test.Make(PathOf("site/page.html"));
        const TRun run = ZorWithPassword({"restore", "--no-backup", "-r", "site"}, "pw");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "site/plain.html: skipped (not a protected page)\n");
        EXPECT_EQ(run.Err, "site/page.html: " + test.Says + "\n");
        const TRun check = Zor({"check", "-r", "site"});
        // Left out because check only reads, and a read-only page can still be read.
        if (std::string_view(test.Name) != "read-only") {
            // The message is expected unless root meets bare permission bits. For root with mode 0
            // and no lock, !root and lockedFd >= 0 are both false, so the message must be absent;
            // with the lock held it must appear for root too.
            EXPECT_EQ(check.Err.starts_with("site/page.html: cannot be read"), !root || lockedFd >= 0) << check.Err;
        }
        // Resetting to -1 keeps a later case from counting as locked or closing the descriptor
        // twice. The bits are then put back so that the page can be read for the last comparison.
        if (lockedFd >= 0) ::close(std::exchange(lockedFd, -1));
        ::chmod(PathOf("site/page.html").c_str(), 0644);
        EXPECT_EQ(Read("site/page.html"), page);
    }
#endif
}

}  // namespace
}  // namespace zor::clitest
