// SPDX-License-Identifier: MIT
// zor as a hostile neighbour would have it: links into and out of the tree, links in the output
// folder, a folder swapped for a link while zor waits for the password, look-alike temporaries,
// FIFOs, read-only pages, files written to during a run, and two runs at once. Whatever happens,
// nothing outside the tree changes, and each file holds its bytes or a page that restores to
// bytes it really had.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "cli_fixture.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

const std::string Password = GoodPassword;

// Every name below `folder` with its content (a link: where it points), links not followed.
std::map<std::string, std::string> Snapshot(const stdfs::path& folder) {
    std::map<std::string, std::string> names;
    std::error_code error;
    for (auto walk = stdfs::recursive_directory_iterator(folder, error);
         !error && walk != stdfs::recursive_directory_iterator(); walk.increment(error)) {
        const std::string name = walk->path().lexically_relative(folder).string();
        if (walk->is_symlink()) {
            names[name] = "-> " + stdfs::read_symlink(walk->path()).string();
        } else if (walk->is_regular_file()) {
            std::ifstream in(walk->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            names[name] = bytes.str();
        } else {
            names[name] = "(folder or other)";
        }
    }
    return names;
}

// The file holds one of `versions`, or a page that restores with `password` to one of them.
[[maybe_unused]] ::testing::AssertionResult HoldsAVersion(const std::string& bytes,
                                                          const std::vector<std::string>& versions,
                                                          const std::string& password) {
    if (std::find(versions.begin(), versions.end(), bytes) != versions.end()) return ::testing::AssertionSuccess();
    std::string original;
    const TRestoreOutcome outcome = RestoreFromPage(bytes, password, original);
    if (outcome.Kind != TRestoreKind::Restored) {
        return ::testing::AssertionFailure()
               << "neither a version nor a page (" << outcome.Message << "), " << bytes.size() << " bytes";
    }
    if (std::find(versions.begin(), versions.end(), original) == versions.end()) {
        return ::testing::AssertionFailure() << "a page of bytes the file never had (" << original.size() << " bytes)";
    }
    return ::testing::AssertionSuccess();
}

class LinksAndRacesTest : public CliTest {
public:
    void SetUp() override {
        CliTest::SetUp();
        Write("outside/id_rsa", "private key\n");
        Write("outside/folder/inner.html", SamplePage);
        Write("site/page.html", SamplePage);
        Write("site/sub/deep.html", SamplePage);
    }
    std::map<std::string, std::string> Outside() const { return Snapshot(Folder / "outside"); }
};

// Links in the tree and in the output folder: each command leaves every link and what it points
// to alone, says so, and still works on the files of the tree.
TEST_F(LinksAndRacesTest, LinksAreNeverFollowedOutOfTheTreeOrIntoTheOutputFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links (MinGW's std::filesystem cannot make them)";
#else
    stdfs::create_symlink("../outside/id_rsa", PathOf("site/key.html"));
    stdfs::create_symlink("../../outside/folder", PathOf("site/sub/linked"));
    stdfs::create_symlink("page.html", PathOf("site/alias.html"));  // a link inside the tree is no file of it either
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::function<void(LinksAndRacesTest&)> Prepare;
        std::vector<std::string> OutLines;  // lines that must be printed
        std::vector<std::string> ErrLines;
        int Status;
    };
    const std::vector<TCase> cases = {
        {"protect -r",
         {"protect", "--classic", "-r", "site"},
         {},
         {"site/key.html: skipped (symbolic link)", "site/sub/linked: skipped (symbolic link)",
          "site/alias.html: skipped (symbolic link)", "site/page.html: protected", "site/sub/deep.html: protected"},
         {},
         0},
        {"restore -r",
         {"restore", "-r", "site"},
         [](LinksAndRacesTest& t) {
             ASSERT_EQ(
                 t.ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "site/page.html"}, Password).Status,
                 0);
         },
         {"site/key.html: skipped (symbolic link)", "site/sub/linked: skipped (symbolic link)",
          "site/page.html: restored"},
         {},
         0},
        {"check -r",
         {"check", "-r", "site"},
         {},
         {"site/key.html: skipped (symbolic link)", "site/page.html: not stated"},
         {},
         1},
        {"protect -r -o with links in the output folder",
         {"protect", "--classic", "-r", "site", "-o", "public"},
         [](LinksAndRacesTest& t) {
             stdfs::create_directories(t.PathOf("public"));
             stdfs::create_symlink("../outside/id_rsa", t.PathOf("public/page.html"));
             stdfs::create_symlink("../outside/folder", t.PathOf("public/sub"));
         },
         {"site/key.html: skipped (symbolic link)"},
         {"site/page.html: the output name public/page.html is taken (a symbolic link); left as it is",
          "site/sub/deep.html: cannot write into public/sub (a symbolic link); left as it is"},
         1},
        {"protect of a named link",
         {"protect", "--classic", "--no-backup", "site/key.html"},
         [](LinksAndRacesTest& t) { t.Write("outside/id_rsa", SamplePage); },
         {"site/key.html: protected"},
         {"zor: site/key.html is a symbolic link: the file it points to is worked on, as named"},
         0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        stdfs::remove_all(PathOf("public"));
        Write("site/page.html", SamplePage);
        Write("outside/id_rsa", "private key\n");
        if (test.Prepare) test.Prepare(*this);
        const auto outside = Outside();
        const auto links = std::vector<std::string>{Read("site/key.html"), Read("site/sub/linked/inner.html")};
        const TRun run = ZorWithPassword(test.Args, Password);
        EXPECT_EQ(run.Status, test.Status) << run.Err;
        for (const std::string& line : test.OutLines)
            EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
        for (const std::string& line : test.ErrLines)
            EXPECT_NE(run.Err.find(line + "\n"), std::string::npos) << line << "\n" << run.Err;
        if (std::string(test.Name) == "protect of a named link") {
            // The user's choice: the file the link names is protected, the link stays a link.
            EXPECT_TRUE(stdfs::is_symlink(PathOf("site/key.html")));
            EXPECT_TRUE(HoldsAVersion(Read("outside/id_rsa"), {SamplePage}, Password));
            continue;
        }
        EXPECT_EQ(Outside(), outside);
        EXPECT_TRUE(stdfs::is_symlink(PathOf("site/key.html")));
        EXPECT_TRUE(stdfs::is_symlink(PathOf("site/sub/linked")));
        EXPECT_EQ(Read("site/alias.html"), Read("site/page.html"));
        if (stdfs::exists(PathOf("public"))) {
            EXPECT_TRUE(stdfs::is_symlink(PathOf("public/page.html")));
            EXPECT_TRUE(stdfs::is_symlink(PathOf("public/sub")));
        }
    }
#endif
}

// zor waits for the password with the tree listed; meanwhile a folder of the tree becomes a link
// to a folder outside. Nothing outside changes; the file named there is left as it is.
// Two names of one file in the tree (a hard link) are protected once, through the first name;
// the other is given the same page and is said to show it. A third name outside the tree keeps
// the unprotected file and is told. In place and into a copy, whose two names share the page too.
TEST_F(LinksAndRacesTest, HardLinksInTheTreeShowOnePage) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: hard links made with link()";
#else
    struct TCase {
        const char* Name;
        std::vector<std::string> Extra;
        const char* Out;  // where the pages are
    };
    for (const TCase& test : {TCase{"in place", {}, "site"}, TCase{"into a copy", {"-o", "out"}, "out"}}) {
        SCOPED_TRACE(test.Name);
        stdfs::remove_all(Folder / "site");
        stdfs::remove_all(Folder / "out");
        stdfs::remove(Folder / "outside.html");
        Write("site/a.html", SamplePage);
        Write("site/other.html", "<p>other</p>");
        ASSERT_EQ(::link(PathOf("site/a.html").c_str(), PathOf("site/b.html").c_str()), 0);
        ASSERT_EQ(::link(PathOf("site/a.html").c_str(), PathOf("outside.html").c_str()), 0);
        std::vector<std::string> args = {"protect", "-r", "site"};
        args.insert(args.end(), test.Extra.begin(), test.Extra.end());
        const TRun run = ZorWithPassword(args, Password);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string into = test.Extra.empty() ? "" : std::string(" into ") + test.Out + "/";
        EXPECT_EQ(run.Out, "site/a.html: protected" + (into.empty() ? "" : into + "a.html") +
                               "\nsite/b.html: protected (another name of site/a.html: it shows the same page)\n"
                               "site/other.html: protected" +
                               (into.empty() ? "" : into + "other.html") + "\n");
        struct stat a {
        }, b{}, original{};
        ASSERT_EQ(::stat(PathOf(std::string(test.Out) + "/a.html").c_str(), &a), 0);
        ASSERT_EQ(::stat(PathOf(std::string(test.Out) + "/b.html").c_str(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino) << "one page, two names";
        std::string restored;
        ASSERT_EQ(RestoreFromPage(Read(std::string(test.Out) + "/b.html"), Password, restored).Kind,
                  TRestoreKind::Restored);
        EXPECT_EQ(restored, SamplePage);
        EXPECT_EQ(Read("outside.html"), SamplePage);
        ASSERT_EQ(::stat(PathOf("outside.html").c_str(), &original), 0);
        if (test.Extra.empty()) {
            // The backup is the first name's; the name outside the tree is the one told of.
            EXPECT_EQ(Read("site/a.html.BAK"), SamplePage);
            EXPECT_FALSE(Exists("site/b.html.BAK"));
            EXPECT_NE(run.Err.find("site/a.html has 1 other name (a hard link), which keeps the unprotected file"),
                      std::string::npos)
                << run.Err;
            EXPECT_EQ(original.st_nlink, 2u);  // itself and the backup
        } else {
            EXPECT_EQ(Read("site/a.html"), SamplePage);
            EXPECT_EQ(Read("site/b.html"), SamplePage);
        }
        EXPECT_EQ(run.Err.find("changed while"), std::string::npos) << run.Err;
    }
#endif
}

TEST_F(LinksAndRacesTest, FolderSwappedForALinkWhileThePasswordIsAwaited) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links (MinGW's std::filesystem cannot make them), sockets and FIFOs";
#else
    for (const bool intoFolder : {false, true}) {
        SCOPED_TRACE(intoFolder ? "-o public" : "in place");
        stdfs::remove_all(PathOf("site"));
        stdfs::remove_all(PathOf("public"));
        Write("site/a.html", SamplePage);  // the password is asked for here, before the folder swapped is reached
        Write("site/sub/deep.html", SamplePage);
        Write("outside/folder/deep.html", "outside's own\n");
        if (intoFolder) {
            Write("site/sub/deep.html", SamplePage);
            stdfs::create_directories(PathOf("public"));
        }
        const auto outside = Outside();
        ASSERT_EQ(::mkfifo(PathOf("password").c_str(), 0600), 0);
        std::vector<std::string> args{"protect", "--classic", "--password-file", "password", "-r", "site"};
        if (intoFolder) args.insert(args.end(), {"-o", "public"});
        TRun run;
        std::thread zor([&] { run = Zor(args); });
        // The open returns once zor opens the FIFO to read the password: the tree is listed by then.
        const int fifo = ::open(PathOf("password").c_str(), O_WRONLY);
        ASSERT_GE(fifo, 0);
        stdfs::rename(PathOf("site/sub"), PathOf("site/sub-moved"));
        stdfs::create_symlink("../outside/folder", PathOf("site/sub"));
        if (intoFolder) stdfs::create_symlink("../outside/folder", PathOf("public/sub"));
        const std::string line = Password + "\n";
        ASSERT_EQ(::write(fifo, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fifo);
        zor.join();
        stdfs::remove(PathOf("password"));
        EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
        EXPECT_NE(run.Err.find("site/sub/deep.html: "), std::string::npos) << run.Err;
        EXPECT_EQ(Outside(), outside);
        EXPECT_EQ(Read("site/sub-moved/deep.html"), SamplePage);
        EXPECT_FALSE(Exists("site/sub-moved/deep.html.BAK"));
    }
#endif
}

// Files named like zor's temporaries: only what zor made (and marked) is swept; a user's file of
// that name, with any content, stays, also beside a restore that changes nothing.
TEST_F(LinksAndRacesTest, SweepRemovesOnlyTemporariesZorMade) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: extended attributes";
#else
    const std::string lookAlike = "site/.zor-999999-abcdef.tmp";
    const std::string leftOver = "site/.zor-999998-ghijkl.tmp";
    for (const auto& args :
         std::vector<std::vector<std::string> >{{"restore", "-r", "site"}, {"protect", "--classic", "-r", "site"}}) {
        SCOPED_TRACE(args.front());
        Write(lookAlike, "the user's notes\n");
        Write(leftOver, "half a page");
        ASSERT_EQ(::setxattr(PathOf(leftOver).c_str(), "user.zor.temporary", "zor", 3, 0), 0);
        const TRun run = ZorWithPassword(args, Password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Read(lookAlike), "the user's notes\n");
        EXPECT_FALSE(Exists(leftOver));
        EXPECT_NE(run.Err.find("removed site/.zor-999998-ghijkl.tmp"), std::string::npos) << run.Err;
    }
#endif
}

// check only reads: a FIFO is refused at once, a read-only page is stated, and nothing is written.
TEST_F(LinksAndRacesTest, CheckOnlyReadsAndNeverWaits) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: permission bits, sockets and FIFOs";
#else
    ASSERT_EQ(ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "site/page.html"}, Password).Status, 0);
    ASSERT_EQ(::chmod(PathOf("site/page.html").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo(PathOf("site/pipe.html").c_str(), 0644), 0);
    const auto before = Snapshot(Folder / "site");
    struct stat page {};
    ASSERT_EQ(::stat(PathOf("site/page.html").c_str(), &page), 0);

    const TRun run = Zor({"check", "site/page.html", "site/pipe.html"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "site/page.html: stated\n");
    EXPECT_EQ(run.Err, "site/pipe.html: not a regular file\n");
    EXPECT_EQ(Snapshot(Folder / "site"), before);
    struct stat after {};
    ASSERT_EQ(::stat(PathOf("site/page.html").c_str(), &after), 0);
    EXPECT_EQ(after.st_ctim.tv_nsec, page.st_ctim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_nsec, page.st_mtim.tv_nsec);
#endif
}

// Markers in a comment make no protected page: such a page is protected like any other. The
// detector states it; check says why it is no page, as restore would.
TEST_F(LinksAndRacesTest, MarkersAloneDoNotKeepAPageInClear) {
    std::string markers = "<!-- var html = var zzzz = var deci = (csum != ^saveCh;";
    for (int i = 0; i < 4; ++i) markers += " charAt";
    for (int i = 0; i < 17; ++i) markers += " dechar";
    const std::string page = "<html><body>secret" + markers + " --></body></html>\n";
    Write("site/page.html", page);
    const TRun check = Zor({"check", "site/page.html"});
    ASSERT_EQ(check.Status, 1);
    ASSERT_TRUE(check.Err.starts_with("site/page.html: ")) << check.Err;
    ASSERT_EQ(check.Err, ZorWithPassword({"restore", "site/page.html"}, Password).Err);
    const TRun run = ZorWithPassword({"protect", "--classic", "--no-backup", "-r", "site"}, Password);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("site/page.html: protected\n"), std::string::npos) << run.Out;
    std::string original;
    EXPECT_EQ(RestoreFromPage(Read("site/page.html"), Password, original).Kind, TRestoreKind::Restored);
    EXPECT_EQ(original, page);
}

// Large files appended to and rewritten while zor works on them. Each change the writer makes is
// seen whole by a reader (a truncation, or an append that stays within one memory page), and the
// writer records every state each file has had. A file then holds one of those states, or a page
// that restores to one; every "protected" or "restored" is true; a file that changed is told.
TEST_F(LinksAndRacesTest, FilesWrittenToDuringARun) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: POSIX calls of its own (close, open)";
#else
    constexpr std::size_t FileCount = 12;
    const std::string base = SamplePage + std::string(200000, 'x');
    const auto hashOf = [](const std::string& bytes) { return std::hash<std::string>()(bytes); };
    for (const std::string command : {"protect", "restore"}) {
        SCOPED_TRACE(command);
        stdfs::remove_all(PathOf("big"));
        std::vector<std::set<std::size_t> > states(FileCount);
        for (std::size_t i = 0; i < FileCount; ++i) {
            Write("big/f" + std::to_string(i) + ".html", base + std::to_string(i));
            states[i].insert(hashOf(base + std::to_string(i)));
        }
        if (command == "restore") {
            ASSERT_EQ(ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "-r", "big"}, Password).Status, 0);
            for (std::size_t i = 0; i < FileCount; ++i)
                states[i].insert(hashOf(Read("big/f" + std::to_string(i) + ".html")));
        }
        // Each state is read back through the descriptor written to: zor may have put another file
        // at the name meanwhile, and what the writer did then went to the file zor read.
        const auto bytesOf = [](int fd) {
            struct stat info {};
            EXPECT_EQ(::fstat(fd, &info), 0);
            std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
            EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
            return bytes;
        };
        std::atomic<bool> stop = false;
        std::thread writer([&] {
            for (int round = 1; !stop; ++round) {
                const std::size_t i = static_cast<std::size_t>(round) % FileCount;
                const int fd = ::open(PathOf("big/f" + std::to_string(i) + ".html").c_str(), O_RDWR | O_APPEND);
                ASSERT_GE(fd, 0);
                if (round % 3 == 0) {  // rewritten: cut back, then written anew below
                    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(base.size()) - round % 1000), 0);
                    states[i].insert(hashOf(bytesOf(fd)));
                }
                const std::size_t room = 4096 - bytesOf(fd).size() % 4096;
                const std::string more = ("<!-- " + std::to_string(round) + " -->").substr(0, room);
                ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
                states[i].insert(hashOf(bytesOf(fd)));
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::vector<std::string> args{command, "--no-backup", "-r", "big"};
        if (command == "protect") args.insert(args.begin() + 1, "--classic");
        const TRun run = ZorWithPassword(args, Password);
        stop = true;
        writer.join();
        EXPECT_TRUE(run.Status == 0 || run.Status == 1) << run.Err;
        for (std::size_t i = 0; i < FileCount; ++i) {
            const std::string name = "big/f" + std::to_string(i) + ".html";
            SCOPED_TRACE(name);
            const std::string bytes = Read(name);
            if (states[i].count(hashOf(bytes)) != 0) continue;
            if (command == "restore") {  // the original the page was made from
                EXPECT_EQ(bytes, base + std::to_string(i));
                EXPECT_NE(run.Out.find(name + ": restored\n"), std::string::npos);
                continue;
            }
            std::string original;
            const TRestoreOutcome outcome = RestoreFromPage(bytes, Password, original);
            ASSERT_EQ(outcome.Kind, TRestoreKind::Restored) << outcome.Message;
            EXPECT_EQ(states[i].count(hashOf(original)), 1U) << "a page of bytes the file never had";
            EXPECT_NE(run.Out.find(name + ": protected\n"), std::string::npos);
        }
        // A page cut back by the writer is a damaged page when read: restore tells that instead.
        std::istringstream problems(command == "protect" ? BeforeSummary(run.Err) : std::string());
        for (std::string line; std::getline(problems, line);) {
            EXPECT_TRUE(line.ends_with("changed while being protected; left as it is")) << line;
        }
        EXPECT_EQ(run.Status == 1, !BeforeSummary(run.Err).empty());
        for (const auto& name : Files()) EXPECT_EQ(name.find(".zor-"), std::string::npos) << name;
    }
#endif
}

// The reader of zor's output has gone before zor writes a line: the run ends as SIGINT ends it,
// between two files, with the pages finished so far in place and the rest as they were.
TEST_F(LinksAndRacesTest, ClosedOutputPipeEndsTheRunBetweenFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: POSIX calls of its own (close, open)";
#else
    constexpr std::size_t FileCount = 300;  // more than one batch of pages
    for (std::size_t i = 0; i < FileCount; ++i)
        Write("many/p" + std::to_string(1000 + i) + ".html", "<p>" + std::to_string(i));
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const std::string errors = PathOf("errors.txt");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(output[0]);
        ::dup2(output[1], 1);
        static_cast<void>(::signal(SIGPIPE, SIG_DFL));  // as a shell starts it
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::setenv("ZOR_PASSWORD", Password.c_str(), 1);
        if (::chdir(Folder.c_str()) != 0) ::_exit(126);
        ::execl(ZOR_BINARY, ZOR_BINARY, "protect", "--classic", "--no-backup", "-r", "many", nullptr);
        ::_exit(127);
    }
    ::close(output[0]);
    ::close(output[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 141);
    const std::string err = Read("errors.txt");
    EXPECT_NE(err.find("zor: stopped by SIGPIPE after 256 of 300 files"), std::string::npos) << err;
    int pages = 0;
    for (std::size_t i = 0; i < FileCount; ++i) {
        const std::string bytes = Read("many/p" + std::to_string(1000 + i) + ".html");
        if (bytes == "<p>" + std::to_string(i)) continue;
        ++pages;
        EXPECT_TRUE(HoldsAVersion(bytes, {"<p>" + std::to_string(i)}, Password));
    }
    EXPECT_EQ(pages, 256);
    for (const auto& name : Files()) EXPECT_EQ(name.find(".zor-"), std::string::npos) << name;
#endif
}

// Two runs with two passwords on one folder at once: each page opens with the password of the
// run that said "protected" for it, and no page is a page of a page.
TEST_F(LinksAndRacesTest, TwoRunsAtOnceOnOneFolder) {
    constexpr std::size_t FileCount = 30;
    for (const bool backups : {true, false}) {
        SCOPED_TRACE(backups ? "with backups" : "without backups");
        stdfs::remove_all(PathOf("site"));
        std::vector<std::string> originals;
        for (std::size_t i = 0; i < FileCount; ++i) {
            originals.push_back(SamplePage + std::to_string(i));
            Write("site/p" + std::to_string(i) + ".html", originals.back());
        }
        const std::string passwords[2] = {GoodPassword + "1", "2" + GoodPassword};
        TRun runs[2];
        std::vector<std::thread> threads;
        threads.reserve(2);
        for (int r = 0; r < 2; ++r) {
            threads.emplace_back([&, r] {
                std::vector<std::string> args{"protect", "--classic", "-r", "site"};
                if (!backups) args.insert(args.begin() + 1, "--no-backup");
                runs[r] = ZorWithPassword(args, passwords[r]);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (std::size_t i = 0; i < FileCount; ++i) {
            const std::string name = "site/p" + std::to_string(i) + ".html";
            SCOPED_TRACE(name);
            int protectedBy = -1;
            for (int r = 0; r < 2; ++r) {
                if (runs[r].Out.find(name + ": protected\n") == std::string::npos) continue;
                EXPECT_EQ(protectedBy, -1) << "both runs say protected";
                protectedBy = r;
            }
            const std::string bytes = Read(name);
            if (protectedBy < 0) {
                EXPECT_EQ(bytes, originals[i]);
                continue;
            }
            std::string original;
            EXPECT_EQ(RestoreFromPage(bytes, passwords[protectedBy], original).Kind, TRestoreKind::Restored);
            EXPECT_EQ(original, originals[i]);
            if (backups) {
                EXPECT_EQ(Read(name + ".BAK"), originals[i]);
            }
        }
        for (const TRun& run : runs) {
            // Once, at the end, from a run that put a page beside its backup.
            std::string err = BeforeSummary(run.Err);
            const bool reminds = backups && run.Out.find(": protected\n") != std::string::npos;
            if (reminds) {
                ASSERT_TRUE(err.ends_with(BackupReminder)) << err;
                err.resize(err.size() - BackupReminder.size());
            }
            std::istringstream problems(err);
            for (std::string line; std::getline(problems, line);) {
                EXPECT_TRUE(line.ends_with(": in use by another zor run")) << line;
            }
        }
    }
}

}  // namespace
}  // namespace zor::clitest
