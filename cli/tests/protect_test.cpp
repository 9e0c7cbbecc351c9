// SPDX-License-Identifier: MIT
// zor protect on real files: the pages the window would write, the folders, the refusals.
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "cli_fixture.h"
#include "zor/protect_job.h"
#include "zor/publisher.h"
#include "zor/restore.h"
#include "zor/version.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

using ProtectTest = CliTest;

// One set of options and the settings it should amount to. Expect changes only what the options
// are about, so an option that also touched another setting would give a page that differs from
// the expected one.
struct TOptionCase {
    const char* Name;
    std::vector<std::string> Args;
    std::function<void(TProtectSettings&)> Expect;  // on top of the window's defaults, password GoodPassword
};

TEST_F(ProtectTest, EveryOptionReachesThePageAsTheWindowWouldWriteIt) {
    Write("comments.txt", "first line\nsecond \"line\" </script>\n");
    const TOptionCase cases[] = {
        {"defaults", {}, [](TProtectSettings&) {}},
        {"only crypt",
         {"--only-crypt"},
         [](TProtectSettings& s) {
             s.OnlyCrypt = true;
             s.Password.clear();
         }},
        {"new window with its size and features",
         {"--new-window", "--width", "640", "--height", "48", "--toolbar", "--location", "--status", "--menubar",
          "--scrollbars", "--resizable"},
         [](TProtectSettings& s) {
             s.NewWindow = true;
             s.WindowWidth = "640 ";
             s.WindowHeight = "48  ";
             s.ShowToolbar = s.ShowLocation = s.ShowStatus = s.ShowMenubar = s.ShowScrollbars = s.AllowResize = true;
         }},
        {"new window of the full width",
         {"--new-window", "--width", "9999", "--scrollbars"},
         [](TProtectSettings& s) {
             s.NewWindow = true;
             s.WindowWidth = "9999";
             s.ShowScrollbars = true;
         }},
        {"window size digits as typed",
         {"--new-window", "--width", "0640", "--height", "0"},
         [](TProtectSettings& s) {
             s.NewWindow = true;
             s.WindowWidth = "0640";
             s.WindowHeight = "0   ";
         }},
        {"fullscreen", {"--fullscreen"}, [](TProtectSettings& s) { s.Fullscreen = true; }},
        {"fullscreen new window",
         {"--fullscreen", "--new-window", "--width", "300"},
         [](TProtectSettings& s) {
             s.Fullscreen = s.NewWindow = true;
             s.WindowWidth = "300 ";
         }},
        {"comments in lines",
         {"--comments", "a\nb"},
         [](TProtectSettings& s) {
             s.InsertComments = true;
             s.CommentsText = "a\r\nb";
         }},
        {"comments ending in a line break",
         {"--comments", "a\n"},
         [](TProtectSettings& s) {
             s.InsertComments = true;
             s.CommentsText = "a\r\n";
         }},
        {"comments from a file",
         {"--comments-file", "comments.txt"},
         [](TProtectSettings& s) {
             s.InsertComments = true;
             s.CommentsText = "first line\r\nsecond \"line\" </script>";
         }},
        {"no context menu", {"--no-context-menu"}, [](TProtectSettings& s) { s.DisableRightButton = true; }},
        {"no selection", {"--no-selection"}, [](TProtectSettings& s) { s.DisableTextSelection = true; }},
        {"no status text", {"--no-status-text"}, [](TProtectSettings& s) { s.DisableStatusBarText = true; }},
        {"timer with the default address",
         {"--timer", "1:0"},
         [](TProtectSettings& s) {
             s.ViewTimer = true;
             s.TimerMinutes = "1";
             s.TimerSeconds = "0";
             s.TimerUrl = std::string(PublisherHomePage);
         }},
        {"timer with an address",
         {"--timer", "10:59", "--timer-url", "https://example.net/after?a=1&b=2"},
         [](TProtectSettings& s) {
             s.ViewTimer = true;
             s.TimerMinutes = "10";
             s.TimerSeconds = "59";
             s.TimerUrl = "https://example.net/after?a=1&b=2";
         }},
        {"leading zeros of the timer",
         {"--timer", "05:07"},
         [](TProtectSettings& s) {
             s.ViewTimer = true;
             s.TimerMinutes = "5";
             s.TimerSeconds = "7";
         }},
        {"every add-on at once",
         {"--fullscreen", "--comments", "hi", "--no-context-menu", "--no-selection", "--timer", "2:30"},
         [](TProtectSettings& s) {
             s.Fullscreen = s.InsertComments = s.DisableRightButton = s.DisableTextSelection = s.ViewTimer = true;
             s.CommentsText = "hi";
             s.TimerMinutes = "2";
             s.TimerSeconds = "30";
         }},
    };
    for (const TOptionCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Write("page.html", SamplePage);
        stdfs::remove(PathOf("page.html.BAK"));
        // The classic page, whose every byte the window's job is known to write.
        std::vector<std::string> args{"protect", "--classic"};
        args.insert(args.end(), test.Args.begin(), test.Args.end());
        args.push_back("page.html");

        const TRun run = ZorWithPassword(args, GoodPassword);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "page.html: protected\n");
        EXPECT_EQ(BeforeSummary(run.Err), BackupReminder);

        TProtectSettings expected;
        expected.Password = GoodPassword;
        test.Expect(expected);
        EXPECT_TRUE(IsPageOf(Read("page.html"), SamplePage, expected));
        EXPECT_EQ(Read("page.html.BAK"), SamplePage);
    }
}

TEST_F(ProtectTest, NoBackupAndKeepDate) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: POSIX calls of its own (stat, utime)";
#else
    Write("a.html", SamplePage);
    Write("b.html", SamplePage);
    // 2001-02-03 04:05:06 local time, an even second so that the DOS stamp holds it exactly.
    std::tm old{};
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 1 mean February 2001.
    old.tm_year = 101;
    old.tm_mon = 1;
    old.tm_mday = 3;
    old.tm_hour = 4;
    old.tm_min = 5;
    old.tm_sec = 6;
    // With -1 mktime works out for itself whether daylight saving time applied on that date; a
    // fixed value could shift the result by an hour in some time zones.
    old.tm_isdst = -1;
    const std::time_t oldTime = std::mktime(&old);
    const utimbuf times{oldTime, oldTime};
    ASSERT_EQ(::utime(PathOf("a.html").c_str(), &times), 0);
    ASSERT_EQ(::utime(PathOf("b.html").c_str(), &times), 0);

    const TRun run = ZorWithPassword({"protect", "--no-backup", "--keep-date", "a.html"}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The exact list shows that --no-backup left no a.html.BAK.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.html", "b.html"}));
    // The word struct is needed: the function stat has the same name and hides the type.
    struct stat status {};
    ASSERT_EQ(::stat(PathOf("a.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, oldTime);

    // Into an output folder the page takes the date of the file it was made from, not of the copy.
    const TRun intoFolder = ZorWithPassword({"protect", "--keep-date", "b.html", "-o", "out"}, GoodPassword);
    ASSERT_EQ(intoFolder.Status, 0) << intoFolder.Err;
    ASSERT_EQ(::stat(PathOf("out/b.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, oldTime);

    // The run into out left b.html itself unprotected and with its old date, so it can now show
    // what happens without --keep-date.
    ASSERT_EQ(ZorWithPassword({"protect", "b.html"}, GoodPassword).Status, 0);
    ASSERT_EQ(::stat(PathOf("b.html").c_str(), &status), 0);
    // An hour of slack is plenty for a slow machine or a coarse file clock, while the date from
    // 2001 still fails by years.
    EXPECT_GT(status.st_mtime, std::time(nullptr) - 3600);
#endif
}

// A tag a user put on a file stays with its name through protect and restore in place, and the
// temporary's own mark is not among what the page keeps.
TEST_F(ProtectTest, UsersAttributesStayWithTheNameInPlace) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: extended attributes";
#else
    Write("a.html", SamplePage);
    if (::setxattr(PathOf("a.html").c_str(), "user.colour", "green", 5, 0) != 0) {
        GTEST_SKIP() << "no extended attributes on this file system";
    }
    ASSERT_EQ(::setxattr(PathOf("a.html").c_str(), "user.empty", "", 0, 0), 0);
    const auto attributes = [&](const std::string& name) {
        std::map<std::string, std::string> found;
        char names[1024];
        const ssize_t length = ::listxattr(PathOf(name).c_str(), names, sizeof names);
        for (ssize_t at = 0; at < length;) {
            const std::string key = names + at;
            at += static_cast<ssize_t>(key.size()) + 1;
            char value[256];
            const ssize_t size = ::getxattr(PathOf(name).c_str(), key.c_str(), value, sizeof value);
            if (key.rfind("user.", 0) == 0) found[key] = std::string(value, static_cast<std::size_t>(size));
        }
        return found;
    };
    const std::map<std::string, std::string> tags{{"user.colour", "green"}, {"user.empty", ""}};

    for (const std::vector<std::string>& args : {std::vector<std::string>{"protect", "a.html"},
                                                 std::vector<std::string>{"restore", "--no-backup", "a.html"}}) {
        const TRun run = ZorWithPassword(args, GoodPassword);
        ASSERT_EQ(run.Status, 0) << args[0] << ": " << run.Err;
        EXPECT_EQ(attributes("a.html"), tags) << args[0];
    }
    EXPECT_EQ(Read("a.html"), SamplePage);
    // A copy elsewhere is a new file: it takes none of them.
    ASSERT_EQ(ZorWithPassword({"protect", "a.html", "-o", "out"}, GoodPassword).Status, 0);
    EXPECT_TRUE(attributes("out/a.html").empty());
#endif
}

TEST_F(ProtectTest, RecursiveGoesThroughANestedTreeAndSkipsProtectedPages) {
    Write("site/index.html", "<p>index</p>");
    Write("site/sub/page.htm", "<p>page</p>");
    Write("site/sub/deeper/UPPER.HTML", "<p>upper</p>");
    Write("site/sub/notes.txt", "not a page");
    Write("site/sub/done.html", "<p>done</p>");
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "site/sub/done.html"}, "other").Status, 0);
    const std::string donePage = Read("site/sub/done.html");

    const TRun run = ZorWithPassword({"protect", "-r", "site"}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "site/index.html: protected\n"
              "site/sub/deeper/UPPER.HTML: protected\n"
              "site/sub/done.html: skipped (already protected)\n"
              "site/sub/page.htm: protected\n");
    EXPECT_EQ(Read("site/sub/notes.txt"), "not a page");
    EXPECT_EQ(Read("site/sub/done.html"), donePage);
    EXPECT_FALSE(Exists("site/sub/done.html.BAK"));

    const std::pair<const char*, const char*> pages[] = {{"site/index.html", "<p>index</p>"},
                                                         {"site/sub/page.htm", "<p>page</p>"},
                                                         {"site/sub/deeper/UPPER.HTML", "<p>upper</p>"}};
    for (const auto& [name, original] : pages) {
        SCOPED_TRACE(name);
        std::string restored;
        EXPECT_EQ(RestoreFromPage(Read(name), GoodPassword, restored).Kind, TRestoreKind::Restored);
        EXPECT_EQ(restored, original);
        EXPECT_EQ(Read(std::string(name) + ".BAK"), original);
    }
    const TRun check = Zor({"check", "-r", "site"});
    EXPECT_EQ(check.Status, 0) << check.Out;
}

TEST_F(ProtectTest, NamedProtectedPageIsSkippedUnchanged) {
    Write("a.html", SamplePage);
    // Protected without a backup, so that a .BAK found at the end could only come from the second
    // run.
    ASSERT_EQ(ZorWithPassword({"protect", "--no-backup", "a.html"}, GoodPassword).Status, 0);
    const std::string page = Read("a.html");

    const TRun run = ZorWithPassword({"protect", "a.html"}, GoodPassword);
    // A page that is already protected is no error: a script can run the same command again and
    // still get 0.
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "a.html: skipped (already protected)\n");
    EXPECT_EQ(Read("a.html"), page);
    EXPECT_FALSE(Exists("a.html.BAK"));
}

TEST_F(ProtectTest, OutputWritesPagesUnderTheSameNamesAndLeavesTheOriginals) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits";
#else
    // The mode 0640 set below differs from what a new file commonly gets, so the comparison of
    // permissions further down has something to show.
    Write("src/a.html", "<p>a</p>");
    Write("src/sub/b.htm", "<p>b</p>");
    Write("single.html", "<p>single</p>");
    ::chmod(PathOf("src/a.html").c_str(), 0640);

    const TRun run = ZorWithPassword({"protect", "--classic", "-r", "src", "single.html", "-o", "out"}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Below a folder given with -r the path inside that folder is kept, so src/sub/b.htm goes to
    // out/sub/b.htm. A file named by itself keeps only its name.
    EXPECT_EQ(run.Out,
              "src/a.html: protected into out/a.html\n"
              "src/sub/b.htm: protected into out/sub/b.htm\n"
              "single.html: protected into out/single.html\n");
    // No .BAK, no leftover working copies, originals untouched.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/a.html", "out/single.html", "out/sub/b.htm", "single.html",
                                                 "src/a.html", "src/sub/b.htm"}));
    EXPECT_EQ(Read("src/a.html"), "<p>a</p>");
    EXPECT_EQ(Read("single.html"), "<p>single</p>");
    TProtectSettings expected;
    expected.Password = GoodPassword;
    // --classic was given because IsPageOf compares the page with the one made from the expected
    // settings, and the password is the only setting changed here.
    EXPECT_TRUE(IsPageOf(Read("out/a.html"), "<p>a</p>", expected));
    EXPECT_TRUE(IsPageOf(Read("out/sub/b.htm"), "<p>b</p>", expected));
    EXPECT_TRUE(IsPageOf(Read("out/single.html"), "<p>single</p>", expected));
    // Masking with perms::all leaves the nine read, write and execute bits, so set-id and sticky
    // bits do not take part.
    EXPECT_EQ(stdfs::status(PathOf("out/a.html")).permissions() & stdfs::perms::all,
              stdfs::status(PathOf("src/a.html")).permissions() & stdfs::perms::all);

    // A second run replaces the earlier pages.
    Write("src/a.html", "<p>a2</p>");
    // The source is still unprotected, so it is worked on again. That out/a.html is already a
    // protected page must not make the run skip it.
    ASSERT_EQ(ZorWithPassword({"protect", "--classic", "src/a.html", "-o", "out"}, GoodPassword).Status, 0);
    EXPECT_TRUE(IsPageOf(Read("out/a.html"), "<p>a2</p>", expected));
#endif
}

TEST_F(ProtectTest, OutputFolderNeverKeepsAnUnprotectedCopy) {
    Write("src/a.html", "<p>secret</p>");
    Write("src/big.html", std::string(std::size_t{700} * 1024, 'x'));
    const TRun run = ZorWithPassword({"protect", "-r", "src", "-o", "out", "--comments", ""}, GoodPassword);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(BeforeSummary(run.Err), "src/a.html: enter comments\nsrc/big.html: enter comments\n");
    for (const std::string& name : Files()) EXPECT_EQ(name.rfind("out/", 0), std::string::npos) << name;
}

TEST_F(ProtectTest, OutputFolderKeepsNoUnprotectedCopyWhenTheRunIsEnded) {
#ifdef _WIN32
    ZOR_NEEDS_SIGNALS();
#else
    // Most of the time of a run goes to files whose working copy stands in the output folder,
    // so ending it there mostly catches one; a few runs make that all but certain.
    const std::string plain = "plain text of the page ";
    for (int i = 0; i < 400; ++i) {
        std::string page = "<p>" + std::to_string(i) + "</p>";
        while (page.size() < std::size_t{20} * 1024) page += plain;
        Write("src/p" + std::to_string(i) + ".html", page);
    }
    const stdfs::path output = Folder / "out";
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        stdfs::remove_all(output);
        TRunOptions options;
        options.Variables["ZOR_PASSWORD"] = GoodPassword;
        options.SignalWhen = [&] {
            std::error_code error;
            std::size_t pages = 0;
            for (stdfs::directory_iterator entry(output, error), end; !error && entry != end; entry.increment(error)) {
                ++pages;
            }
            return pages >= 5;
        };
        options.Signal = SIGTERM;
        const TRun run = Zor({"protect", "-q", "-r", "src", "-o", "out"}, options);
        ASSERT_EQ(run.Status, 128 + SIGTERM) << "the run did not end as one ended by the signal";
        EXPECT_NE(run.Err.find("zor: stopped by SIGTERM after "), std::string::npos) << run.Err;
        for (const auto& entry : stdfs::directory_iterator(output)) {
            EXPECT_EQ(Read("out/" + entry.path().filename().string()).find(plain), std::string::npos)
                << "an unprotected copy was left: " << entry.path().filename();
            EXPECT_EQ(entry.path().filename().string().rfind(".zor-", 0), std::string::npos)
                << "a temporary file was left: " << entry.path().filename();
        }
    }
#endif
}

// Ten million iterations take seconds to derive; a signal during them ends the run at once,
// every file as it was and nothing of the run's left beside them.
TEST_F(ProtectTest, SignalDuringALongKeyDerivationEndsTheRunAtOnce) {
#ifdef _WIN32
    ZOR_NEEDS_SIGNALS();
#else
    Write("a.html", SamplePage);
    Write("sub/b.html", SamplePage);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"protect", "--iterations", "10000000", "-r", "."},
          std::vector<std::string>{"protect", "--iterations", "10000000", "-r", ".", "-o", "out"}}) {
        SCOPED_TRACE(args.size());
        TRunOptions options;
        options.Variables["ZOR_PASSWORD"] = GoodPassword;
        using TClock = std::chrono::steady_clock;
        std::optional<TClock::time_point> signalled;
        const auto started = TClock::now();
        // Well into the derivation, which one run of it on this machine takes seconds to finish.
        options.SignalWhen = [&] {
            if (TClock::now() - started < std::chrono::milliseconds(300)) return false;
            signalled = TClock::now();
            return true;
        };
        options.Signal = SIGTERM;
        const TRun run = Zor(args, options);
        const auto ended = TClock::now();
        ASSERT_TRUE(signalled);
        EXPECT_EQ(run.Status, 128 + SIGTERM) << run.Err;
        EXPECT_NE(run.Err.find("zor: stopped by SIGTERM after 0 of "), std::string::npos) << run.Err;
        EXPECT_LT(ended - *signalled, std::chrono::seconds(2)) << "the run waited for the derivation";
        EXPECT_EQ(Files(), (std::vector<std::string>{"a.html", "sub/b.html"}));
        EXPECT_EQ(Read("a.html"), SamplePage);
        EXPECT_EQ(Read("sub/b.html"), SamplePage);
    }
#endif
}

TEST_F(ProtectTest, OutputIntoTheSourceFolderIsRefused) {
    Write("a.html", "<p>a</p>");
    const TRun run = ZorWithPassword({"protect", "a.html", "-o", "."}, GoodPassword);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(BeforeSummary(run.Err), "a.html: the output would replace the file itself\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"a.html"});
    EXPECT_EQ(Read("a.html"), "<p>a</p>");
}

// One way for protect to refuse a file. Prepare runs on the fixture after the ordinary pages are
// written and may replace them. Path is both the argument and the start of the expected message,
// so the two cannot drift apart.
struct TRefusalCase {
    const char* Name;
    std::function<void(const CliTest&)> Prepare;
    std::vector<std::string> Options;
    std::string Password;
    std::string Path;
    std::string Message;
    bool NextFileToo = false;  // the refusal comes from the call's settings, so the next file gets it too
};

TEST_F(ProtectTest, EachRefusalIsReportedAndTheNextFileIsStillProtected) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits";
#else
    const TRefusalCase cases[] = {
        {"missing file", [](const CliTest&) {}, {}, GoodPassword, "missing.html", "no such file"},
        {"empty comments",
         [](const CliTest&) {},
         {"--comments", ""},
         GoodPassword,
         "page.html",
         TextEnterComments,
         true},
        {"backup name taken",
         [](const CliTest& t) { t.Write("page.html.BAK", "older"); },
         {},
         GoodPassword,
         "page.html",
         "cannot make .BAK file (the name is taken)"},
        // The classic page's content buffer (page_size_test.cpp holds each format's limits).
        {"too big for the content buffer",
         [](const CliTest& t) { t.Write("page.html", std::string(655361, 'x')); },
         {"--classic"},
         GoodPassword,
         "page.html",
         TextBigSize},
        {"too big for the strong page",
         [](const CliTest& t) {
             t.Write("page.html", "");
             std::filesystem::resize_file(FsPath(t.PathOf("page.html")), StrongContentLimit + 1);
         },
         {},
         GoodPassword,
         "page.html",
         TextStrongBigSize},
        {"read-only file",
         [](const CliTest& t) { ::chmod(t.PathOf("page.html").c_str(), 0444); },
         {},
         GoodPassword,
         "page.html",
         "file not choose (permission denied)"},
        {"folder without -r",
         [](const CliTest& t) { t.Write("folder/x.html", "x"); },
         {},
         GoodPassword,
         "folder",
         "is a folder (use -r to go through it)"},
    };
    for (const TRefusalCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TearDown();
        SetUp();
        Write("page.html", SamplePage);
        Write("next.html", SamplePage);
        test.Prepare(*this);
        const auto filesBefore = Files();
        const std::string before =
            Exists(test.Path) && !std::filesystem::is_directory(PathOf(test.Path)) ? Read(test.Path) : "";

        std::vector<std::string> args{"protect"};
        args.insert(args.end(), test.Options.begin(), test.Options.end());
        args.push_back(test.Path);
        args.push_back("next.html");
        TRunOptions options;
        options.Variables["ZOR_PASSWORD"] = test.Password;
        const TRun run = Zor(args, options);

        EXPECT_EQ(run.Status, 1);
        if (test.NextFileToo) {
            EXPECT_EQ(BeforeSummary(run.Err), test.Path + ": " + test.Message + "\nnext.html: " + test.Message + "\n");
            EXPECT_EQ(run.Out, "");
        } else {
            // The work goes on with the next file.
            EXPECT_EQ(BeforeSummary(run.Err), test.Path + ": " + test.Message + "\n" + BackupReminder);
            EXPECT_EQ(run.Out, "next.html: protected\n");
            EXPECT_TRUE(Exists("next.html.BAK"));
        }
        if (Exists(test.Path) && !std::filesystem::is_directory(PathOf(test.Path))) {
            EXPECT_EQ(Read(test.Path), before);
        }
        if (run.Out.empty()) {
            EXPECT_EQ(Files(), filesBefore);
        }
    }
#endif
}

TEST_F(ProtectTest, WrongUsageChangesNothingAndExitsWithTwo) {
    Write("page.html", SamplePage);
    // A real password file, so that the cases with two conflicting options fail because of the
    // conflict and not because a file is missing.
    Write("pw.txt", "pw\n");
    // The limits are tried from just outside. 0:30 and 11:00 lie on either side of 1:0 and 10:59,
    // which the option test accepts, and a width of 10000 is one more than the accepted 9999.
    // Other cases give an option without the one it depends on, such as --width without
    // --new-window.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"protect", "--timer", "0:30", "page.html"}, "--timer"},
        {{"protect", "--timer", "11:00", "page.html"}, "--timer"},
        {{"protect", "--timer", "5:60", "page.html"}, "--timer"},
        {{"protect", "--timer", "5", "page.html"}, "--timer"},
        {{"protect", "--timer", "a:b", "page.html"}, "--timer"},
        {{"protect", "--new-window", "--width", "10000", "page.html"}, "--width"},
        {{"protect", "--new-window", "--height", "-1", "page.html"}, "--height"},
        {{"protect", "--new-window", "--height", "0x10", "page.html"}, "--height"},
        {{"protect", "--new-window", "--width", "+5", "page.html"}, "--width"},
        {{"protect", "--width", "640", "page.html"}, "--new-window"},
        {{"protect", "--toolbar", "page.html"}, "--new-window"},
        {{"protect", "--timer-url", "https://x.example/", "page.html"}, "--timer"},
        {{"protect", "--timer", "1:0", "--no-status-text", "page.html"}, "--no-status-text"},
        {{"protect", "--comments", "a", "--comments-file", "pw.txt", "page.html"}, "--comments"},
        {{"protect", "--only-crypt", "--password-file", "pw.txt", "page.html"}, "--only-crypt"},
        {{"protect", "--password-file", "pw.txt", "--random-password", "page.html"}, "--random-password"},
        {{"protect", "--comments-file", "missing.txt", "page.html"}, "comments file"},
        {{"protect", "--password", GoodPassword, "page.html"}, "--password is not accepted"},
        {{"protect"}, "PATH"},
        {{"unknown", "page.html"}, "not expected"},
        {{}, "a command is needed"},
    };
    for (const auto& [args, messagePart] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        // A password is supplied in each run, so its absence cannot be the reason for status 2.
        const TRun run = ZorWithPassword(args, GoodPassword);
        EXPECT_EQ(run.Status, 2);
        // Only a telling part of the message is looked for, so the rest of its wording can change
        // without touching this table.
        EXPECT_NE(run.Err.find(messagePart), std::string::npos) << run.Err;
        EXPECT_EQ(Files(), (std::vector<std::string>{"page.html", "pw.txt"}));
        EXPECT_EQ(Read("page.html"), SamplePage);
    }
}

TEST_F(ProtectTest, NamesWithBlanksLeadingDashesAndNonAsciiLettersGoThroughEveryCommand) {
    // Names are handed on byte for byte: UTF-8, and Latin-1 bytes that are no UTF-8 at all.
    const std::string folder = "-my site";
    const std::string dashed = folder + "/-dash.htm";
    std::vector<std::string> names{folder + "/two  blanks.html", dashed, folder + "/ça va é/страница.html"};
#ifndef _WIN32
    // Windows' names are UTF-16: bytes that are no UTF-8 name no file there.
    names.push_back(folder +
                    "/lat\xE9/\xE7"
                    "a.HTML");
#endif
    std::sort(names.begin(), names.end());  // the order in which -r goes through them
    for (const std::string& name : names) Write(name, "<p>" + name + "</p>");
    const auto lines = [&](const std::function<std::string(const std::string&)>& textOf) {
        std::string text;
        for (const std::string& name : names) text += name + ": " + textOf(name) + "\n";
        return text;
    };

    // A named file and a folder whose names start with a dash, after "--".
    TRun run = ZorWithPassword({"protect", "--no-backup", "--", dashed}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, dashed + ": protected\n");
    run = ZorWithPassword({"protect", "--no-backup", "-r", "--", folder}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, lines([&](const std::string& name) {
                  return name == dashed ? "skipped (already protected)" : "protected";
              }));

    std::vector<std::string> checkArgs{"check", "--"};
    checkArgs.insert(checkArgs.end(), names.begin(), names.end());
    run = Zor(checkArgs);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, lines([](const std::string&) { return "stated"; }));

    run = ZorWithPassword({"restore", "--no-backup", "-r", "--", folder}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, lines([](const std::string&) { return "restored"; }));
    for (const std::string& name : names) EXPECT_EQ(Read(name), "<p>" + name + "</p>") << name;

    run = ZorWithPassword({"protect", "-r", "-o", "-out dir", "--", folder}, GoodPassword);
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> expectedFiles = names;
    for (const std::string& name : names) {
        const std::string written = "-out dir" + name.substr(folder.size());
        expectedFiles.push_back(written);
        std::string original;
        EXPECT_EQ(RestoreFromPage(Read(written), GoodPassword, original).Kind, TRestoreKind::Restored) << written;
        EXPECT_EQ(original, "<p>" + name + "</p>");
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(Files(), expectedFiles);
}

TEST_F(ProtectTest, HelpAndVersion) {
    TRun run = Zor({"--version"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "zor " + std::string(Version) + "\n");

    run = Zor({"--help"});
    EXPECT_EQ(run.Status, 0);
    for (const char* command : {"protect", "check", "restore"}) EXPECT_NE(run.Out.find(command), std::string::npos);

    // One option typical of each command, enough to show that the help printed is that of the
    // command and not the general one.
    const std::pair<const char*, const char*> commands[] = {
        {"protect", "--only-crypt"}, {"check", "--recursive"}, {"restore", "--no-backup"}};
    for (const auto& [command, option] : commands) {
        run = Zor({command, "--help"});
        EXPECT_EQ(run.Status, 0) << command;
        EXPECT_NE(run.Out.find(option), std::string::npos) << command << ": " << run.Out;
        // The refusing --password is there to explain the refusal, not offered as an option.
        EXPECT_EQ(run.Out.find("--password "), std::string::npos) << command << ": " << run.Out;
    }
}

TEST_F(ProtectTest, QuietPrintsOnlyProblems) {
    Write("a.html", SamplePage);
    const TRun run = ZorWithPassword({"protect", "-q", "a.html", "missing.html"}, GoodPassword);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    // Quiet, yet the summary: a file was refused.
    EXPECT_EQ(run.Err, "missing.html: no such file\n" + BackupReminder +
                           "zor: 1 page protected, 0 files sealed, 0 public, 0 excluded, 1 refused\n");
}

}  // namespace
}  // namespace zor::clitest
