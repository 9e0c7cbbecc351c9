// SPDX-License-Identifier: MIT
// Where zor takes the password from: a file, standard input, the environment, the terminal.
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <thread>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "cli_fixture.h"
#include "zor/password.h"
#include "zor/random_password.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

using PasswordSourceTest = CliTest;

constexpr std::size_t KiB = 1024;

// The page opens with exactly this password: right password restores, a near miss does not.
::testing::AssertionResult OpensWith(const std::string& page, const std::string& passwordBytes) {
    std::string original;
    // The password is given in the page's own numbering, not in UTF-8, so callers with non-ASCII
    // text convert it first.
    const TRestoreOutcome outcome = RestoreFromPage(page, passwordBytes, original);
    if (outcome.Kind != TRestoreKind::Restored) return ::testing::AssertionFailure() << outcome.Message;
    if (original != SamplePage) return ::testing::AssertionFailure() << "another content";
    // Without this second try a page that opened with just any password would pass. It works only
    // while the added character still counts towards the key, which is why the 64 KiB password is
    // tested on a strong page.
    if (RestoreFromPage(page, passwordBytes + "x", original).Kind != TRestoreKind::WrongPassword) {
        return ::testing::AssertionFailure() << "a longer password opens it too";
    }
    return ::testing::AssertionSuccess();
}

// Each row protects a page with the password from one source, opens it through the library, then
// restores it with the same password typed on standard input. A source that read one byte too many
// or too few would fail at the library step.
TEST_F(PasswordSourceTest, FileStandardInputAndEnvironment) {
    Write("pw.txt", "from file\r\nsecond line\n");
    Write("pw-no-newline.txt", "no newline");
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    // The mark stands before the text and the CR LF after it, so both ends of the line have to be
    // trimmed to get "from file".
    Write("pw-bom.txt", byteOrderMark + "from file\r\n");
    Write("pw-utf8.txt", "pässwörd 🔑\n");
    // The longest first line taken, and a file that goes on long after it: only that line is read.
    const std::string longest(64 * KiB, 'k');
    Write("pw-longest.txt", longest + "\n" + std::string(200 * KiB, 'z'));
    struct TCase {
        const char* Name;
        std::vector<std::string> Options;
        TRunOptions Run;
        std::string Password;  // as typed (UTF-8)
        // The classic page is quick to write, but its key takes only the password's first characters.
        bool Classic = true;
    };
    TRunOptions withInput;
    withInput.Input = "from input\nsecond line\n";
    TRunOptions withVariable;
    withVariable.Variables["ZOR_PASSWORD"] = "from environment";
    // The variable stays set to another password here, so the row fails if the environment is
    // taken before the file.
    TRunOptions fileBeatsVariable = withVariable;
    TRunOptions nonAscii;
    nonAscii.Variables["ZOR_PASSWORD"] = "pässwörd 🔑";
    TRunOptions inputWithMark;
    inputWithMark.Input = byteOrderMark + "from input\n";
    const TCase cases[] = {
        {"file, first line without its CR LF", {"--password-file", "pw.txt"}, {}, "from file"},
        {"file without a line end", {"--password-file", "pw-no-newline.txt"}, {}, "no newline"},
        {"standard input", {"--password-file", "-"}, withInput, "from input"},
        {"environment", {}, withVariable, "from environment"},
        {"a file before the environment", {"--password-file", "pw.txt"}, fileBeatsVariable, "from file"},
        {"non-ASCII through the page's numbering", {}, nonAscii, "pässwörd 🔑"},
        {"non-ASCII from a file", {"--password-file", "pw-utf8.txt"}, {}, "pässwörd 🔑"},
        {"a file's byte-order mark is no part of it", {"--password-file", "pw-bom.txt"}, {}, "from file"},
        {"nor standard input's", {"--password-file", "-"}, inputWithMark, "from input"},
        {"a first line of 64 KiB in a longer file", {"--password-file", "pw-longest.txt"}, {}, longest, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Written anew for each row, so that a row does not depend on how the one before it ended.
        Write("page.html", SamplePage);
        std::vector<std::string> args{"protect", "--no-backup"};
        if (test.Classic) args.push_back("--classic");
        args.insert(args.end(), test.Options.begin(), test.Options.end());
        args.push_back("page.html");
        const TRun run = Zor(args, test.Run);
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The library is given the bytes converted from the expected text, so what zor read from
        // its source is checked against a conversion made apart from that run.
        EXPECT_TRUE(OpensWith(Read("page.html"), PasswordBytesFromUtf8(test.Password)));

        // Restoring goes by standard input whatever the source was, which shows that the sources
        // agree on the bytes. In the longest row this also sends a line of exactly 64 KiB through
        // standard input.
        TRunOptions typed;
        typed.Input = test.Password + "\n";
        const TRun restore = Zor({"restore", "--no-backup", "--password-file", "-", "page.html"}, typed);
        EXPECT_EQ(restore.Status, 0) << restore.Err;
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

TEST_F(PasswordSourceTest, RandomPasswordIsPrintedOnceAndOpensEveryPage) {
    struct TCase {
        std::vector<std::string> Format;
        std::size_t Shortest, Longest;
    };
    // The strong page's password is beyond a search (120 bits); the classic one keeps 5 to 9.
    const TCase cases[] = {{{}, 20, 20}, {{"--classic"}, 5, 9}};
    // Both files are written again in each round, because the round before leaves them protected.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Format.empty() ? "strong" : "classic");
        Write("a.html", SamplePage);
        Write("b.html", SamplePage);
        std::vector<std::string> args = {"protect", "--random-password", "--no-backup", "a.html", "b.html"};
        // The format goes in right after the command: protect --classic --random-password and so
        // on. For the strong page the list is empty and nothing is inserted.
        args.insert(args.begin() + 1, test.Format.begin(), test.Format.end());
        const TRun run = Zor(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string password = run.Out.substr(0, run.Out.find('\n'));
        // Comparing the whole output shows that the password is printed once, on a line of its own
        // before the files' lines.
        EXPECT_EQ(run.Out, password + "\na.html: protected\nb.html: protected\n");
        EXPECT_GE(password.size(), test.Shortest);
        EXPECT_LE(password.size(), test.Longest);
        EXPECT_EQ(password.find_first_not_of(RandomPasswordCharacters), std::string::npos);
        // One password has to open both pages, so it is chosen once for the run and not for each
        // file.
        EXPECT_TRUE(OpensWith(Read("a.html"), password));
        EXPECT_TRUE(OpensWith(Read("b.html"), password));
    }

    // Quiet keeps the password, the one line a script needs.
    Write("c.html", SamplePage);
    const TRun quiet = Zor({"protect", "-q", "--random-password", "--no-backup", "c.html"});
    ASSERT_EQ(quiet.Status, 0);
    // All of the output but its line end is taken as the password, so any further line printed
    // under -q would make the page fail to open.
    EXPECT_TRUE(OpensWith(Read("c.html"), quiet.Out.substr(0, quiet.Out.size() - 1)));
}

TEST_F(PasswordSourceTest, NoPasswordToBeHadIsWrongUsageAndChangesNothing) {
    Write("page.html", SamplePage);
    // In UTF-8 the byte E4 begins a sequence of three, but an s follows it.
    Write("latin1.txt", "p\xE4sswort\n");
    // ED A0 80 would be U+D800, a surrogate, which UTF-8 does not allow.
    Write("surrogate.txt", "pw\xED\xA0\x80\n");
    // C0 AF spells the slash, 2F, in two bytes where one is enough; such longer forms are not
    // valid UTF-8.
    Write("overlong.txt", "pw\xC0\xAF\n");
    // E2 needs two more bytes and gets one before the line ends. The check must not look to the
    // second line for the missing byte.
    Write("cut-short.txt", "pw\xE2\x82\nsecond line\n");
    // One character over the longest line taken, which the test above shows to be accepted at
    // exactly 64 KiB.
    Write("too-long.txt", std::string(64 * KiB + 1, 'k') + "\n");
    std::filesystem::create_directory(FsPath(PathOf("folder")));
    struct TCase {
        std::vector<std::string> Args;
        std::string Input;
        std::string Message;
    };
    const std::vector<std::string> fromInput = {"protect", "--password-file", "-", "page.html"};
    const auto fromFile = [](const std::string& name) {
        return std::vector<std::string>{"protect", "--password-file", name, "page.html"};
    };
    // The first row gives no source at all, and the run has no terminal to fall back on. The 100
    // KiB on standard input have no line end, so the bound must hold without one being found.
    const TCase cases[] = {
        {{"protect", "page.html"}, "", "no terminal to ask on"},
        {fromFile("missing.txt"), "", "cannot read the password file missing.txt"},
        {fromFile("folder"), "", "cannot read the password file folder"},
        {fromFile("latin1.txt"), "", "the password file latin1.txt is not UTF-8 text"},
        {fromFile("surrogate.txt"), "", "the password file surrogate.txt is not UTF-8 text"},
        {fromFile("overlong.txt"), "", "the password file overlong.txt is not UTF-8 text"},
        {fromFile("cut-short.txt"), "", "the password file cut-short.txt is not UTF-8 text"},
        {fromInput, "p\xE4sswort\n", "the password on standard input is not UTF-8 text"},
        {fromFile("too-long.txt"), "", "the password file too-long.txt is too long: its first line is over 64 KiB"},
        {fromInput, std::string(100 * KiB, 'k'),
         "the password on standard input is too long: its first line is over 64 KiB"},
#ifndef _WIN32
        // A device without end is read no further than the bound.
        {fromFile("/dev/zero"), "", "the password file /dev/zero is too long"},
#endif
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Message);
        TRunOptions options;
        options.Input = test.Input;
        const TRun run = Zor(test.Args, options);
        // No password to be had counts as wrong usage, so the status is 2 and not the 1 of a file
        // that could not be worked on.
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(test.Message), std::string::npos) << run.Err;
        // The list holds what was written above and nothing more, so no backup was made. The
        // folder is not in it, as only files are listed.
        EXPECT_EQ(Files(), (std::vector<std::string>{"cut-short.txt", "latin1.txt", "overlong.txt", "page.html",
                                                     "surrogate.txt", "too-long.txt"}));
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

// A FIFO's writer that keeps it open after the line (a script's process substitution, say) is not
// waited on: the first line is the password.
TEST_F(PasswordSourceTest, FifoIsReadUpToItsFirstLineOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: FIFOs";
#else
    Write("page.html", SamplePage);
    ASSERT_EQ(::mkfifo(PathOf("password").c_str(), 0600), 0);
    TRun run;
    // Opening a FIFO blocks until its other end is opened too, so zor has to run beside this
    // thread; called in line, it would wait for a writer that never comes. The result is read only
    // after join, so the two threads do not use it at once.
    std::thread zor([&] {
        run = Zor({"protect", "--classic", "--no-backup", "--password-file", "password", "page.html"});
    });
    // Returns once zor has opened the FIFO for reading.
    const int fifo = ::open(PathOf("password").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    const std::string line = "from fifo\n";
    // So short a write to a pipe goes in whole or not at all, so a single call is enough.
    EXPECT_EQ(::write(fifo, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // Closed only once zor is done: a run that waited for the end would be stopped by the runner.
    zor.join();
    ::close(fifo);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(OpensWith(Read("page.html"), "from fifo"));
#endif
}

TEST_F(PasswordSourceTest, FileThatCannotBeOpenedIsRefusedWithoutAskingForAPassword) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits";
#else
    // As "go!" does: the file is looked at before the password; a script without one learns of
    // the missing file, and a user at the terminal is not asked for a password in vain.
    Write("page.html", SamplePage);
    ::chmod(PathOf("page.html").c_str(), 0444);
    for (const std::string name : {"missing.html", "page.html"}) {
        SCOPED_TRACE(name);
        // The run has neither a password nor a terminal. Had zor looked for the password first, it
        // would have ended with status 2 and the message about no terminal; status 1 and the exact
        // text show that the file was looked at first.
        const TRun run = Zor({"protect", name});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err,
                  name + (name == "page.html" ? ": file not choose (permission denied)\n" : ": no such file\n"));
    }
    // Into a folder the file is only read, so only the missing one is refused there.
    const TRun intoFolder = Zor({"protect", "missing.html", "-o", "out"});
    EXPECT_EQ(intoFolder.Status, 1);
    EXPECT_EQ(intoFolder.Err, "missing.html: no such file\n");
    // No copy and no backup may have been left by the refused runs.
    EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
    EXPECT_EQ(Read("page.html"), SamplePage);
#endif
}

// ---------------------------------------------------------------- the terminal

TEST_F(PasswordSourceTest, TerminalPromptAsksTwiceWithoutEcho) {
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    Write("page.html", SamplePage);
    // The terminal runner is told the folder through the options, so that the plain name page.html
    // is found there.
    TRunOptions inFolder;
    inFolder.Folder = Folder.string();
    // Each step pairs a text to wait for with the keys to type then. The output holds what the
    // terminal showed, so a password echoed by it would be found there.
    const TTerminalRun run =
        RunZorOnTerminal({"protect", "--no-backup", "page.html"},
                         {{"Password: ", "typed secret\n"}, {"Password again: ", "typed secret\n"}}, inFolder);
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output.find("typed secret"), std::string::npos) << "the password was echoed";
    EXPECT_NE(run.Output.find("page.html: protected"), std::string::npos) << run.Output;
    EXPECT_TRUE(OpensWith(Read("page.html"), "typed secret"));

    // Restoring asks once: a wrong password is told by the page itself.
    const TTerminalRun restore =
        RunZorOnTerminal({"restore", "--no-backup", "page.html"}, {{"Password: ", "typed secret\n"}}, inFolder);
    ASSERT_EQ(restore.Status, 0) << restore.Output;
    // The single step would leave a second prompt unanswered, and this makes sure that none was
    // shown.
    EXPECT_EQ(restore.Output.find("Password again"), std::string::npos);
    EXPECT_EQ(restore.Output.find("typed secret"), std::string::npos);
    EXPECT_EQ(Read("page.html"), SamplePage);
#endif
}

TEST_F(PasswordSourceTest, TerminalPromptWithTwoDifferentPasswordsChangesNothing) {
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    Write("page.html", SamplePage);
    TRunOptions inFolder;
    inFolder.Folder = Folder.string();
    const TTerminalRun run =
        RunZorOnTerminal({"protect", "page.html"}, {{"Password: ", "one\n"}, {"Password again: ", "two\n"}}, inFolder);
    // Two different passwords are wrong usage, like no password at all.
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Output.find("the two passwords typed differ"), std::string::npos) << run.Output;
    // Backups are not turned off in this run, so the list would show one if zor had begun on the
    // page before comparing the passwords.
    EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
    EXPECT_EQ(Read("page.html"), SamplePage);
#endif
}

TEST_F(PasswordSourceTest, TerminalEchoComesBackWhenThePromptIsInterrupted) {
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    Write("page.html", SamplePage);
    TRunOptions inFolder;
    inFolder.Folder = Folder.string();
    // Ctrl-C at the prompt: the terminal's interrupt character.
    const TTerminalRun run = RunZorOnTerminal({"protect", "page.html"}, {{"Password: ", "\x03"}}, inFolder);
    // The byte typed is turned into SIGINT by the terminal. The run has to end by that signal and
    // not with an ordinary status, so that whoever started it can see it was interrupted.
    EXPECT_EQ(run.Signal, SIGINT) << run.Output;
    // The echo setting belongs to the terminal and outlasts the program. Left off, it would hide
    // what the user types next.
    EXPECT_TRUE(run.EchoAtEnd);
    EXPECT_EQ(Read("page.html"), SamplePage);

    // The ordinary way out is checked as well: after two answered prompts the echo must be back on
    // too.
    const TTerminalRun finished =
        RunZorOnTerminal({"protect", "page.html"}, {{"Password: ", "a\n"}, {"Password again: ", "a\n"}}, inFolder);
    EXPECT_EQ(finished.Status, 0) << finished.Output;
    EXPECT_TRUE(finished.EchoAtEnd);
#endif
}

TEST_F(PasswordSourceTest, PasswordTypedAfterAStopAtThePromptIsNotEchoed) {
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    Write("page.html", SamplePage);
    TRunOptions inFolder;
    inFolder.Folder = Folder.string();
    // Ctrl-Z at the prompt, then the password once the program has dealt with the stop. Without
    // a job-control shell the stop itself is discarded, and the program reads on at once.
    const TTerminalRun run = RunZorOnTerminal(
        {"protect", "--no-backup", "page.html"},
        {{"Password: ", "\x1a"}, {"", "typed secret\n", 500}, {"Password again: ", "typed secret\n"}}, inFolder);
    ASSERT_EQ(run.Status, 0) << run.Output;
    // Dealing with the stop may bring the echo back for the shell, so it has to be off again
    // before the password is read.
    EXPECT_EQ(run.Output.find("typed secret"), std::string::npos) << "the password was echoed";
    EXPECT_TRUE(run.EchoAtEnd);
    EXPECT_TRUE(OpensWith(Read("page.html"), "typed secret"));
#endif
}

TEST_F(PasswordSourceTest, PromptStandsOnALineOfItsOwnWhileTheProgressLineShows) {
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    // Six files are enough for the progress line to show, which a run over three does not do.
    for (int i = 0; i < 6; ++i) Write("site/p" + std::to_string(i) + ".html", SamplePage);
    TRunOptions inFolder;
    inFolder.Folder = Folder.string();
    // The order matters: restore works on the six pages that protect has just left protected, with
    // the same password.
    for (const char* command : {"protect", "restore"}) {
        SCOPED_TRACE(command);
        const bool protecting = std::string(command) == "protect";
        std::vector<TTerminalStep> steps{{"Password: ", "pw\n"}};
        // Only protect asks for the password a second time.
        if (protecting) steps.push_back({"Password again: ", "pw\n"});
        const TTerminalRun run = RunZorOnTerminal({command, "--no-backup", "-r", "site"}, steps, inFolder);
        ASSERT_EQ(run.Status, 0) << run.Output;
        EXPECT_NE(run.Output.find("site/p5.html: "), std::string::npos) << run.Output;
        // The progress line is wiped before the prompt is written, and shows again after it.
        const std::size_t prompt = run.Output.find("Password: ");
        ASSERT_NE(prompt, std::string::npos);
        const std::string before = run.Output.substr(0, prompt);
        // The prompt begins a line in three cases: nothing came before it, a line end did, or the
        // four bytes that return to the first column and erase the line did. After text such as
        // "zor: 6/6 p5.html" without that wipe, the check fails.
        const bool lineStart = before.empty() || before.back() == '\n' ||
                               (before.size() >= 4 && before.compare(before.size() - 4, 4, "\r\033[K") == 0);
        EXPECT_TRUE(lineStart) << run.Output;
        // The search starts at the prompt, so a progress line drawn before it does not count.
        EXPECT_NE(run.Output.find("zor: 6/6 p5.html", prompt), std::string::npos) << run.Output;
    }
#endif
}

TEST_F(PasswordSourceTest, ProgressLineOnlyOnATerminal) {
#ifdef _WIN32
    ZOR_NEEDS_TERMINAL();
#else
    for (int i = 0; i < 6; ++i) Write("site/p" + std::to_string(i) + ".html", SamplePage);
    TRunOptions options;
    options.Folder = Folder.string();
    options.Variables["ZOR_PASSWORD"] = "pw";
    const TTerminalRun onTerminal = RunZorOnTerminal({"check", "-r", "site"}, {}, options);
    // The pages are plain samples, so check reports each as not stated and ends with status 1;
    // that is the expected result here, not a failure of the run.
    EXPECT_EQ(onTerminal.Status, 1);
    EXPECT_NE(onTerminal.Output.find("zor: 6/6 p5.html"), std::string::npos) << onTerminal.Output;
    EXPECT_NE(onTerminal.Output.find("site/p5.html: not stated"), std::string::npos);

    // A few files: their own lines show how far the work is.
    const TTerminalRun fewFiles =
        RunZorOnTerminal({"check", "site/p0.html", "site/p1.html", "site/p2.html"}, {}, options);
    EXPECT_EQ(fewFiles.Status, 1);
    EXPECT_NE(fewFiles.Output.find("site/p2.html: not stated"), std::string::npos) << fewFiles.Output;
    // The progress line starts with "zor: ", so its absence shows that none was drawn, even on a
    // terminal.
    EXPECT_EQ(fewFiles.Output.find("zor: "), std::string::npos) << fewFiles.Output;

    // The same six files as in the first run, so the terminal is what makes the difference.
    // Neither stream may hold the progress line, as either could be going to a file or another
    // program.
    const TRun piped = Zor({"check", "-r", "site"});
    EXPECT_EQ(piped.Err, "");
    EXPECT_EQ(piped.Out.find("zor: "), std::string::npos);
#endif
}

}  // namespace
}  // namespace zor::clitest
