// SPDX-License-Identifier: MIT
// zor protect's warnings (a weak password, few iterations), the refusal of files not named as
// pages, and a standard output that cannot be written.
#include <algorithm>

#include "cli_fixture.h"

namespace zor::clitest {
namespace {

using WarningsAndNamesTest = CliTest;

// Each case protects two files in one run, so a warning given per file would show up as a second
// line. The password is looked for on both streams, as either could repeat it.
TEST_F(WarningsAndNamesTest, AWeakPasswordIsWarnedOfOnceOnStandardErrorNeverShown) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build has no password-strength estimate (zxcvbn-c is not built for it), so no warning";
#endif
    // One run to try. Options go between "protect --no-backup" and the two file names, and Warning
    // is matched as a prefix, so it may stop in the middle of a sentence.
    struct TCase {
        const char* Password;
        std::vector<std::string> Options;
        const char* Warning;  // after "zor: warning: the password is weak: "; nullptr for none
    };
    // The same password can fall on either side of the limit, as more iterations make each guess
    // dearer. For Tr0ub4dor&3, 42 years on one card at 100,000 iterations is under the 100
    // card-years of a hundred cards in a year, so it is warned of; at 600,000 it would be about
    // 252, past the limit. The second case shows that -q does not silence the warning.
    const TCase cases[] = {
        {"sunshine", {}, "it could be guessed in less than a second by one graphics card"},
        {"sunshine", {"-q"}, "it could be guessed in less than a second by one graphics card"},
        // Beyond 10^10 guesses, but within a year of a hundred graphics cards at the page's iterations.
        {"blue car table", {}, "it could be guessed in about 14 years by one graphics card"},
        {"blue car table", {"--iterations", "2000000"}, "it could be guessed in about 48 years by one graphics card"},
        {"Tr0ub4dor&3", {"--iterations", "100000"}, "it could be guessed in about 42 years by one graphics card"},
        {"Tr0ub4dor&3", {}, nullptr},
        {"Password1", {"--classic"}, "about 10^1 guesses find it (and the classic page is not secret"},
        {"blue car table", {"--classic"}, nullptr},
        {"x3/Kp9-ZqR2mWv8/Lt4c", {}, nullptr},
        {"Vorhang Rübe Tintenfass gelb 77", {"--classic"}, nullptr},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Password) + (test.Options.empty() ? "" : " " + test.Options[0]));
        // Written anew for each case, since the case before left both files protected.
        Write("a.html", SamplePage);
        Write("b.html", SamplePage);
        std::vector<std::string> args = {"protect", "--no-backup"};
        args.insert(args.end(), test.Options.begin(), test.Options.end());
        args.insert(args.end(), {"a.html", "b.html"});
        const TRun run = ZorWithPassword(args, test.Password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(Read("a.html"), SamplePage);
        EXPECT_NE(Read("b.html"), SamplePage);
        EXPECT_EQ(run.Out.find(test.Password), std::string::npos);
        EXPECT_EQ(run.Err.find(test.Password), std::string::npos) << run.Err;
        // Fewer iterations than recommended are warned of on a line of their own.
        std::string err = run.Err;
        // This line is cut out with its newline, so that what remains is the password warning
        // alone or nothing. Only the case with 100,000 iterations has it.
        const std::size_t fewIterations = err.find("zor: warning: 100,000 iterations");
        if (fewIterations != std::string::npos)
            err.erase(fewIterations, err.find('\n', fewIterations) + 1 - fewIterations);
        if (test.Warning != nullptr) {
            // One line for the run, whatever the number of files.
            EXPECT_EQ(err.rfind(std::string("zor: warning: the password is weak: ") + test.Warning, 0), 0u) << run.Err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << run.Err;
        } else {
            // With --no-backup there is no reminder about backups either, so standard error must
            // be wholly empty.
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(WarningsAndNamesTest, FewerIterationsThanRecommendedAreWarnedOf) {
    // 599,999 and 600,000 pin the limit: the recommended number itself is not warned of.
    const std::pair<std::string, bool> cases[] = {{"100000", true}, {"599999", true}, {"600000", false}};
    for (const auto& [iterations, warned] : cases) {
        SCOPED_TRACE(iterations);
        Write("page.html", SamplePage);
        const TRun run =
            ZorWithPassword({"protect", "-q", "--no-backup", "--iterations", iterations, "page.html"}, GoodPassword);
        EXPECT_EQ(run.Status, 0) << run.Err;
        // The text looked for leaves out the number, so one comparison serves every case and also
        // checks that the warning is absent.
        EXPECT_EQ(
            run.Err.find("iterations make the pages easier to guess than the recommended 600,000") != std::string::npos,
            warned)
            << run.Err;
    }
}

TEST_F(WarningsAndNamesTest, AFileNotNamedAsAPageIsProtectedOnlyWithAnyName) {
    Write("notes.txt", SamplePage);
    Write("page.html", SamplePage);
    // The refused file comes first, which shows that the run goes on to page.html after it, yet
    // still ends with status 1.
    const TRun refused = ZorWithPassword({"protect", "notes.txt", "page.html"}, GoodPassword);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, "notes.txt does not look like an HTML page (use --any-name)\n" + BackupReminder);
    EXPECT_EQ(refused.Out, "page.html: protected\n");
    EXPECT_EQ(Read("notes.txt"), SamplePage);
    // A refusal comes before any writing, so not even a backup is made.
    EXPECT_FALSE(Exists("notes.txt.BAK"));

    const TRun taken = ZorWithPassword({"protect", "--any-name", "notes.txt"}, GoodPassword);
    EXPECT_EQ(taken.Status, 0) << taken.Err;
    EXPECT_NE(Read("notes.txt"), SamplePage);
    EXPECT_EQ(Read("notes.txt.BAK"), SamplePage);

    // Going through a folder, only pages are taken, as always: no refusal for the others.
    std::filesystem::create_directory(Folder / "site");
    Write("site/readme.txt", "just text");
    Write("site/index.HTM", SamplePage);
    // Unlike a file named on the command line, readme.txt is passed over silently and the status
    // stays 0. The upper-case ending of index.HTM still counts as a page's.
    const TRun walked = ZorWithPassword({"protect", "-r", "--no-backup", "site"}, GoodPassword);
    EXPECT_EQ(walked.Status, 0) << walked.Err;
    EXPECT_EQ(walked.Err, "");
    EXPECT_EQ(Read("site/readme.txt"), "just text");
    EXPECT_NE(Read("site/index.HTM"), SamplePage);
}

TEST_F(WarningsAndNamesTest, AStandardOutputThatCannotBeWrittenIsAFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: /dev/full";
#else
    Write("page.html", SamplePage);
    // Done with a working output first, so that check has a protected page to report on.
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "page.html"}, GoodPassword).Status, 0);
    TRunOptions full;
    // This device opens normally but fails every write for lack of space, so the error appears
    // only when zor writes.
    full.OutputFile = "/dev/full";
    const std::vector<std::string> commands[] = {{"check", "page.html"}, {"protect", "--help"}, {"--version"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const TRun run = Zor(args, full);
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ(run.Err, "zor: cannot write to standard output: No space left on device\n");
    }

    // A made password that cannot be shown would lock the page for good: nothing is written.
    Write("other.html", SamplePage);
    // The password exists nowhere but in this output, so it has to be printed before the page or
    // its backup is touched.
    const TRun random = Zor({"protect", "--random-password", "other.html"}, full);
    EXPECT_NE(random.Status, 0);
    EXPECT_NE(random.Err.find("cannot print the made password on standard output: No space left on device"),
              std::string::npos)
        << random.Err;
    EXPECT_EQ(Read("other.html"), SamplePage);
    EXPECT_FALSE(Exists("other.html.BAK"));
#endif
}

}  // namespace
}  // namespace zor::clitest
