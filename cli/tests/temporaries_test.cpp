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

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
#endif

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

}  // namespace
}  // namespace zor::clitest
