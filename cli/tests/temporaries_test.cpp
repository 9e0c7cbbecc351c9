// SPDX-License-Identifier: MIT
// zor's temporary files: one left by a run killed as process 1 (as in a container) is told from a
// user's file by its name and mark like any other, removed by the next run, and never copied into
// an output folder; a finished page, copy or backup carries no temporary's mark.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli_fixture.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

using TemporariesTest = CliTest;

constexpr const char* TemporaryMark = "user.zor.temporary";
const std::string Password = "temporaries pw";

#ifndef _WIN32
// zor as process 1 of a new PID namespace (inside a new user namespace, so that no privilege is
// needed), started in the test's folder with the password in its environment.
pid_t StartAsProcessOne(const stdfs::path& folder, const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("ZOR_PASSWORD", Password.c_str(), 1);
    std::vector<std::string> all = {"unshare", "--user",       "--map-root-user", "--pid",
                                    "--fork",  "--mount-proc", ZOR_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execvp("unshare", argv.data());
    ::_exit(127);
}

// The process unshare forked: process 1 of the namespace, as the test's namespace numbers it.
pid_t ChildOf(pid_t parent) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = 0;
    return children >> child ? child : 0;
}

// False where the file system of `path` (a file) keeps no user attributes.
bool KeepsAttributes(const std::string& path) {
    return ::setxattr(path.c_str(), "user.zor.probe", "1", 1, 0) == 0 &&
           ::removexattr(path.c_str(), "user.zor.probe") == 0;
}

bool CarriesMark(const std::string& path) {
    char value[8] = {};
    return ::lgetxattr(path.c_str(), TemporaryMark, value, sizeof value) >= 0;
}

std::vector<std::string> TemporariesOfProcessOne(const stdfs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".zor-1-") && name.ends_with(".tmp")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
#endif

TEST_F(TemporariesTest, OnesLeftByAKilledProcessOneAreRemovedNextAndNeverCopied) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: PID namespaces";
#else
    if (std::system("unshare --user --map-root-user --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the kernel refuses a new user and PID namespace here (unshare fails)";
    Write("probe", "");
    if (!KeepsAttributes(PathOf("probe"))) GTEST_SKIP() << "the test's file system keeps no extended attributes";
    stdfs::remove(PathOf("probe"));
    // Every page waits as a marked temporary until the run's one commit at its end.
    constexpr int Pages = 40;
    const std::string body(300000, 'p');
    const auto original = [&](int i) { return "<html><body>" + std::to_string(i) + body + "</body></html>"; };
    for (int i = 0; i < Pages; ++i) Write("site/p" + std::to_string(i) + ".html", original(i));

    const pid_t unshare = StartAsProcessOne(Folder, {"protect", "--classic", "-q", "--no-backup", "-r", "site"});
    bool killed = false;
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !killed && std::chrono::steady_clock::now() < giveUp;) {
        if (TemporariesOfProcessOne(Folder / "site").size() >= 2) {
            const pid_t one = ChildOf(unshare);
            ASSERT_GT(one, 0);
            ASSERT_EQ(::kill(one, SIGKILL), 0);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    WaitFor(unshare);
    ASSERT_TRUE(killed) << "zor made no temporary file as process 1";
    const std::vector<std::string> left = TemporariesOfProcessOne(Folder / "site");
    ASSERT_FALSE(left.empty());
    for (const std::string& name : left) EXPECT_TRUE(CarriesMark(PathOf("site/" + name))) << name;

    // A copy of the site leaves each out, and says so.
    const TRun copy = ZorWithPassword({"protect", "--classic", "-r", "-o", "out", "site"}, Password);
    EXPECT_EQ(copy.Status, 0) << copy.Err;
    for (const std::string& name : left) {
        EXPECT_NE(copy.Out.find("site/" + name + ": left out (named as zor's temporary files are)\n"),
                  std::string::npos)
            << copy.Out;
    }
    for (const std::string& name : Files()) EXPECT_FALSE(name.starts_with("out/.zor-")) << name;
    EXPECT_EQ(TemporariesOfProcessOne(Folder / "out"), std::vector<std::string>{});

    // The next run as process 1 takes them away, and leaves none of its own.
    const pid_t next = StartAsProcessOne(Folder, {"protect", "--classic", "-q", "--no-backup", "-r", "site"});
    EXPECT_EQ(WaitFor(next), 0);
    for (const std::string& name : Files()) {
        EXPECT_EQ(name.find("/.zor-"), std::string::npos) << name;
    }
    for (int i = 0; i < Pages; ++i) {
        std::string restored;
        EXPECT_EQ(RestoreFromPage(Read("site/p" + std::to_string(i) + ".html"), Password, restored).Kind,
                  TRestoreKind::Restored);
        EXPECT_EQ(restored, original(i));
    }
#endif
}

// What each command leaves under a name is no temporary any more: not marked as one.
TEST_F(TemporariesTest, FinishedPagesCopiesAndBackupsCarryNoMark) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: extended attributes (the Windows build marks a temporary by a file attribute)";
#else
    Write("probe", "");
    if (!KeepsAttributes(PathOf("probe"))) GTEST_SKIP() << "the test's file system keeps no extended attributes";
    stdfs::remove(PathOf("probe"));
    Write("site/index.html", SamplePage);
    Write("site/about.html", "<p>about</p>");
    Write("site/style.css", "body { color: red }\n");
    Write("site/logo.png", "\x89PNG bytes");
    const std::vector<std::vector<std::string> > runs = {
        {"protect", "--iterations", "100000", "-r", "-o", "public", "--public", "*.css", "site"},
        {"protect", "--iterations", "100000", "site/index.html"},
        {"protect", "--classic", "--no-backup", "site/about.html"},
        {"restore", "site/index.html"},
    };
    for (const std::vector<std::string>& args : runs) {
        const TRun run = ZorWithPassword(args, GoodPassword);
        EXPECT_EQ(run.Status, 0) << run.Err;
    }
    const std::vector<std::string> files = Files();
    for (const char* written : {"public/index.html", "public/about.html", "public/style.css", "public/logo.png",
                                "public/zor-worker.js", "site/index.html", "site/about.html"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), written), files.end()) << written;
    }
    EXPECT_GE(files.size(), 9U);  // and the site's backups
    for (const std::string& name : files) {
        char value[8] = {};
        EXPECT_LT(::lgetxattr(PathOf(name).c_str(), TemporaryMark, value, sizeof value), 0) << name;
        EXPECT_EQ(errno, ENODATA) << name;
    }
#endif
}

// A folder that stops taking changes while pages wait in it (its write bits taken away, for a
// run that is not root's): every file there keeps its bytes, and what the run made and could not
// remove again is counted in one line at the end; the next run removes the temporaries and
// protects the files, taking the backups as its own.
TEST_F(TemporariesTest, FolderMadeUnwritableMidwayIsToldAndTidiedByTheNextRun) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a folder's write bits";
#else
    const bool root = ::geteuid() == 0;
    if (root && std::system("setpriv --reuid 65534 --regid 65534 --clear-groups true") != 0) {
        GTEST_SKIP() << "no setpriv to run as another user than root";
    }
    std::vector<std::string> originals;
    for (int i = 0; i < 400; ++i) {
        originals.push_back("<p>" + std::to_string(i) + "</p>" + std::string(4000, 'x'));
        Write("site/p" + std::to_string(i) + ".html", originals.back());
    }
    Write("pw", Password + "\n");
    const stdfs::path site = Folder / "site";
    if (root) {
        stdfs::permissions(Folder, stdfs::perms::all, stdfs::perm_options::replace);
        for (const auto& entry : stdfs::recursive_directory_iterator(Folder))
            ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(Folder.c_str(), 65534, 65534), 0);
    }
    const std::string zor = std::string(root ? "setpriv --reuid 65534 --regid 65534 --clear-groups " : "") +
                            ZOR_BINARY + " protect -q --classic --password-file pw -r site 2>err.txt";
    const auto temporaries = [&] {
        std::size_t count = 0;
        std::error_code error;
        for (stdfs::directory_iterator entry(site, error), end; !error && entry != end; entry.increment(error))
            if (entry->path().filename().string().starts_with(".zor-")) ++count;
        return count;
    };
    // Once pages wait in the folder: none of them is in place before the run's commit.
    std::atomic<bool> ended{false};
    std::thread closer([&] {
        while (!ended && temporaries() < 5) std::this_thread::yield();
        stdfs::permissions(site, stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::group_read |
                                     stdfs::perms::group_exec | stdfs::perms::others_read | stdfs::perms::others_exec);
    });
    const int status = std::system(("cd '" + Folder.string() + "' && " + zor).c_str());
    ended = true;
    closer.join();
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    const std::string err = Read("err.txt");

    std::size_t leftTemporaries = 0, leftBackups = 0;
    for (const auto& entry : stdfs::directory_iterator(site)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".zor-")) ++leftTemporaries;
    }
    for (int i = 0; i < 400; ++i) {
        const std::string name = "site/p" + std::to_string(i) + ".html";
        const std::string bytes = Read(name);
        if (bytes == originals[static_cast<std::size_t>(i)]) {
            if (Exists(name + ".BAK")) {
                EXPECT_EQ(Read(name + ".BAK"), bytes);
                ++leftBackups;
            }
            continue;
        }
        std::string restored;
        ASSERT_EQ(RestoreFromPage(bytes, Password, restored).Kind, TRestoreKind::Restored) << name;
        EXPECT_EQ(restored, originals[static_cast<std::size_t>(i)]) << name;
    }
    EXPECT_GT(leftTemporaries, 0u) << err;
    const std::string told = "zor: left in " + stdfs::canonical(site).string() + ": " +
                             std::to_string(leftTemporaries) + " temporaries, " + std::to_string(leftBackups) +
                             " backups; the next run there removes the temporaries and takes the backups as its own\n";
    EXPECT_NE(err.find(told), std::string::npos) << err;

    stdfs::permissions(site, stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec |
                                 stdfs::perms::others_read | stdfs::perms::others_exec);
    const int again = std::system(("cd '" + Folder.string() + "' && " + zor).c_str());
    EXPECT_EQ(WIFEXITED(again) ? WEXITSTATUS(again) : -1, 0) << Read("err.txt");
    EXPECT_EQ(temporaries(), 0u);
    for (int i = 0; i < 400; ++i) {
        const std::string name = "site/p" + std::to_string(i) + ".html";
        std::string restored;
        ASSERT_EQ(RestoreFromPage(Read(name), Password, restored).Kind, TRestoreKind::Restored) << name;
        EXPECT_EQ(restored, originals[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Read(name + ".BAK"), originals[static_cast<std::size_t>(i)]);
    }

    // A restore whose folder closes midway: each file a page or its original, the rest told.
    const std::string restore = std::string(root ? "setpriv --reuid 65534 --regid 65534 --clear-groups " : "") +
                                ZOR_BINARY + " restore -q --no-backup --password-file pw -r site 2>err.txt";
    ended = false;
    std::thread restoreCloser([&] {
        while (!ended && temporaries() < 5) std::this_thread::yield();
        stdfs::permissions(site, stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::group_read |
                                     stdfs::perms::group_exec | stdfs::perms::others_read | stdfs::perms::others_exec);
    });
    const int restored = std::system(("cd '" + Folder.string() + "' && " + restore).c_str());
    ended = true;
    restoreCloser.join();
    EXPECT_EQ(WIFEXITED(restored) ? WEXITSTATUS(restored) : -1, 1);
    for (int i = 0; i < 400; ++i) {
        const std::string bytes = Read("site/p" + std::to_string(i) + ".html");
        std::string original = bytes;
        if (bytes != originals[static_cast<std::size_t>(i)]) {
            ASSERT_EQ(RestoreFromPage(bytes, Password, original).Kind, TRestoreKind::Restored) << i;
        }
        EXPECT_EQ(original, originals[static_cast<std::size_t>(i)]) << i;
    }
    const std::size_t left = temporaries();
    EXPECT_GT(left, 0u);
    EXPECT_NE(Read("err.txt").find("zor: left in " + stdfs::canonical(site).string() + ": " + std::to_string(left) +
                                   " temporaries; the next run there removes"),
              std::string::npos)
        << Read("err.txt");
    stdfs::permissions(site, stdfs::perms::owner_all, stdfs::perm_options::add);
#endif
}

}  // namespace
}  // namespace zor::clitest
