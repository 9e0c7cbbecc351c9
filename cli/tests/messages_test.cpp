// SPDX-License-Identifier: MIT
// One message per cause: the same words from every command, told once.
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include "cli_fixture.h"

namespace zor::clitest {
namespace {

using MessageTest = CliTest;

// Both spellings of the option, the separate word and the form with =, are held to this one text,
// help line included. The rows that use it also set ZOR_PASSWORD, so the refusal has to come even
// where a usable password is at hand.
const std::string PasswordRefusal =
    "--password is not accepted: the password never comes from the command line; use --password-file, "
    "ZOR_PASSWORD or the prompt\n"
    "Run with --help for more information.\n";

TEST_F(MessageTest, EachCauseReadsTheSameInEveryCommand) {
    struct TCase {
        std::vector<std::string> Args;
        const char* Password;  // ZOR_PASSWORD; nullptr leaves it unset
        int Status;
        std::string Err;
    };
    // In the first row the missing file costs status 1, but plain.html is still protected in
    // place, hence the backup reminder after the message. The second row writes into out, and
    // there no reminder is expected.
    const TCase cases[] = {
        // A missing file, whatever was to be done with it; the next file is still worked on.
        {{"protect", "missing.html", "plain.html"},
         GoodPassword.c_str(),
         1,
         "missing.html: no such file\n" + BackupReminder},
        {{"protect", "-o", "out", "missing.html"}, GoodPassword.c_str(), 1, "missing.html: no such file\n"},
        {{"check", "missing.html"}, nullptr, 1, "missing.html: no such file\n"},
        {{"restore", "missing.html"}, GoodPassword.c_str(), 1, "missing.html: no such file\n"},
        // An empty password is wrong usage, told once however many files were named.
        {{"protect", "plain.html", "other.html"}, "", 2, "zor: the password is empty\n"},
        {{"restore", "page.html", "page2.html"}, "", 2, "zor: the password is empty\n"},
        // A password on the command line.
        {{"protect", "--password", "pw", "plain.html"}, "pw", 2, PasswordRefusal},
        {{"restore", "--password=pw", "page.html"}, "pw", 2, PasswordRefusal},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.Args));
        // gtest calls SetUp and TearDown once around the whole test, so the loop calls them itself
        // to give each row a fresh folder. TearDown comes first because a SetUp has already run;
        // the last SetUp is matched by gtest's own TearDown.
        TearDown();
        SetUp();
        Write("plain.html", SamplePage);
        Write("other.html", SamplePage);
        Write("page.html", SamplePage);
        Write("page2.html", SamplePage);
        // The restore rows need pages that are really protected. If this step fails, ASSERT leaves
        // the whole test, since the comparisons below would mean nothing.
        ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "page.html", "page2.html"}, "pw").Status, 0);
        // These are the protected bytes, not the sample. No row may change them: the restore rows
        // that name page.html are refused, and the protect rows do not name it.
        const std::string page = Read("page.html");

        TRunOptions options;
        // An empty string still sets the variable, which is how the empty password rows differ
        // from those with nullptr.
        if (test.Password != nullptr) options.Variables["ZOR_PASSWORD"] = test.Password;
        const TRun run = Zor(test.Args, options);
        EXPECT_EQ(run.Status, test.Status);
        EXPECT_EQ(BeforeSummary(run.Err), test.Err);
        EXPECT_EQ(Read("page.html"), page);
        // Wrong usage has to be found before any file is touched. So plain.html still holds the
        // sample, and the exact list of four files shows that no backup or other file was made.
        // Rows with status 1 are left out, as the first of them does protect plain.html.
        if (test.Status == 2) {
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(Read("plain.html"), SamplePage);
            EXPECT_EQ(Files(), (std::vector<std::string>{"other.html", "page.html", "page2.html", "plain.html"}));
        }
    }
}

// What a file holds, or where it is not, told as it is: a site file's bytes escaped (never raw
// control bytes, never cut at a zero byte), a link to nowhere named with what it names, a copy
// onto a file system mounted read-only told so.
TEST_F(MessageTest, FileContentsAndPlacesAreToldAsTheyAre) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links and a read-only mount";
#else
    const std::string salt = "salt=AAECAwQFBgcICQoLDA0ODw==\n";
    struct TCase {
        const char* Name;
        // Called inside the loop after SetUp, so that what it makes lands in the row's own folder
        // and not in one already torn down.
        std::function<void(MessageTest&)> Make;
        std::vector<std::string> Args;
        std::string Err;
        bool ReadOnlyMount = false;  // run in a mount namespace with "ro" a read-only file system
    };
    // The zero byte is added as a std::string of length one, because a plain literal would end at
    // it. Unprintable bytes are expected as three octal digits, so 0x1b reads \033, while a
    // carriage return reads \r and a backslash is doubled. Of the 5000 characters of the long key
    // the first 60 are shown, then three dots.
    const TCase cases[] = {
        {"control bytes and a zero byte in a key",
         [&](MessageTest& t) { t.Write("site.zor", salt + "it\x1b[31mer" + std::string(1, '\0') + "X=5\n"); },
         {"protect", "--site", "site.zor", "page.html"},
         "zor: site.zor is not a site file (line 2: it\\033[31mer\\000X is not a key of a site file); nothing was "
         "written\n"},
        {"a line end and a backslash in a key",
         [&](MessageTest& t) { t.Write("site.zor", salt + "a\rb\\c=5\n"); },
         {"protect", "--site", "site.zor", "page.html"},
         "zor: site.zor is not a site file (line 2: a\\rb\\\\c is not a key of a site file); nothing was written\n"},
        {"a long key",
         [&](MessageTest& t) { t.Write("site.zor", salt + std::string(5000, 'k') + "=5\n"); },
         {"protect", "--site", "site.zor", "page.html"},
         "zor: site.zor is not a site file (line 2: " + std::string(60, 'k') +
             "... is not a key of a site file); nothing was written\n"},
        {"a site file that is a link to nowhere",
         [](MessageTest& t) { std::filesystem::create_symlink("gone/site.zor", t.PathOf("site.zor")); },
         {"protect", "--site", "site.zor", "page.html"},
         "zor: the site file site.zor is a symbolic link to gone/site.zor, which does not exist; nothing was "
         "written\n"},
        {"the same for zor access",
         [](MessageTest& t) { std::filesystem::create_symlink("gone.zor", t.PathOf("site.zor")); },
         {"access", "list", "--site", "site.zor"},
         "zor: the site file site.zor is a symbolic link to gone.zor, which does not exist; nothing was changed\n"},
        {"a copy onto a read-only file system",
         [](MessageTest&) {},
         {"protect", "-o", "ro/out", "page.html"},
         "page.html: cannot write into ro/out (read-only file system); left as it is\n",
         true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TearDown();
        SetUp();
        Write("page.html", SamplePage);
        test.Make(*this);
        TRun run;
        if (!test.ReadOnlyMount) {
            run = ZorWithPassword(test.Args, GoodPassword);
        } else {
            // A trial run with a harmless command tells whether user and mount namespaces can be
            // had here. If not, only this row is passed over; GTEST_SKIP would also leave out the
            // terminal check after the loop.
            if (std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") != 0) {
                std::cout << "[ SKIPPED  ] " << test.Name << ": the kernel refuses a new mount namespace here\n";
                continue;
            }
            // The mount lives in the new namespace and ends with it, so the folder can be removed
            // afterwards. After the quoted script sh takes the program as $0 and the arguments as
            // $@, and exec puts zor in the shell's place, so that its exit status comes through.
            // Single quotes wrap the values, which therefore must hold none themselves.
            std::string command = "cd '" + Folder.string() + "' && mkdir ro && ZOR_PASSWORD='" + GoodPassword +
                                  "' unshare --user --map-root-user --mount sh -c 'mount -t tmpfs -o ro tmpfs ro && "
                                  "exec \"$0\" \"$@\"' " +
                                  ZOR_BINARY;
            for (const std::string& arg : test.Args) command += " '" + arg + "'";
            command += " >out.txt 2>err.txt";
            const int status = std::system(command.c_str());
            // std::system gives a wait status, not an exit code. A run ended by a signal becomes
            // -1, which cannot pass for the expected 1.
            run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.Err = Read("err.txt");
        }
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(BeforeSummary(run.Err), test.Err);
        EXPECT_EQ(run.Err.find('\x1b'), std::string::npos);
        EXPECT_FALSE(Exists("gone")) << "a site file made where the link leads";
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
    // On a terminal as well: no control byte of the file's reaches it.
    Write("site.zor", salt + "it\x1b]0;title\x07=5\n");
    TRunOptions options;
    options.Folder = Folder.string();
    options.Variables["ZOR_PASSWORD"] = GoodPassword;
    // The page is still there from the last row, whose folder has not been torn down. The password
    // comes from the environment, so no prompt has to be answered.
    const TTerminalRun shown = RunZorOnTerminal({"protect", "--site", "site.zor", "page.html"}, {}, options);
    EXPECT_EQ(shown.Status, 1);
    EXPECT_NE(shown.Output.find("line 2: it\\033]0;title\\007 is not a key"), std::string::npos) << shown.Output;
    // This also requires that zor itself sends no escape sequence in this run.
    EXPECT_EQ(shown.Output.find('\x1b'), std::string::npos) << shown.Output;
#endif
}

}  // namespace
}  // namespace zor::clitest
