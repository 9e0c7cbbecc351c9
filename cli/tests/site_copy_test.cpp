// SPDX-License-Identifier: MIT
// zor protect -r -o: a copy of the whole site to publish, pages protected and the files made
// public as they are; never a backup, never a link followed, nothing outside the two folders
// touched. And the reminder, protecting in place, that the backups beside the pages must not be
// published. (copy_outputs_test.cpp: the sealed files and the rules of a copy.)
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <thread>

#include "cli_fixture.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;

const std::string Password = GoodPassword;

// Every file of the site but its pages, public: classic pages seal nothing.
const std::vector<std::string> AsTheyAre = {"--public", "**/*.css", "--public", "**/*.png",
                                            "--public", "**/*.js",  "--public", ".htaccess"};

std::vector<std::string> Joined(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end() - 1, more.begin(), more.end());
    return args;
}

// Every byte value, and more than one block of the copy.
std::string ImageBytes() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    return bytes;
}

class SiteCopyTest : public CliTest {
public:
    void SetUp() override {
        CliTest::SetUp();
        Write("outside/id_rsa", "private key\n");
        Write("outside/folder/inner.css", "outside's style\n");
        Write("site/index.html", "<p>index</p>");
        Write("site/index.html.BAK", "<p>index before</p>");
        Write("site/notes.bak", "old notes");
        Write("site/about/team.htm", "<p>team</p>");
        Write("site/css/style.css", "body { color: red }\n");
        Write("site/img/logo.png", ImageBytes());
        Write("site/js/sub/app.js", "console.log('app');\n");
        Write("site/.htaccess", "Options -Indexes\n");
        Write("site/done.html", SamplePage);
        ASSERT_EQ(ZorWithPassword({"protect", "--classic", "-q", "--no-backup", "site/done.html"}, "other").Status, 0);
#ifndef _WIN32
        // Links in the site (MinGW's std::filesystem cannot make them), and a temporary file of
        // ours that a killed run left, marked as ours.
        Write("site/css/.zor-999998-ghijkl.tmp", "half a copy");
        ASSERT_EQ(::setxattr(PathOf("site/css/.zor-999998-ghijkl.tmp").c_str(), "user.zor.temporary", "zor", 3, 0), 0);
        stdfs::create_symlink("../outside/id_rsa", PathOf("site/key.css"));
        stdfs::create_symlink("../../outside/folder", PathOf("site/css/linked"));
        stdfs::create_symlink("css/style.css", PathOf("site/alias.css"));
#endif
    }

    // What is outside the site and the output folder.
    std::map<std::string, std::string> Outside() const { return Tree("outside"); }
};

#ifdef _WIN32
constexpr const char* LinkLines[3] = {"", "", ""};
constexpr const char* LeftOut = "2 excluded";
#else
constexpr const char* LeftOut = "6 excluded";
// The links, and the temporary file, named as it is left out.
constexpr const char* LinkLines[3] = {
    "site/alias.css: skipped (symbolic link)\n",
    ("site/css/.zor-999998-ghijkl.tmp: left out (named as zor's temporary files are)\n"
     "site/css/linked: skipped (symbolic link)\n"),
    "site/key.css: skipped (symbolic link)\n"};
#endif

const std::string SiteLines = std::string(
                                  "site/.htaccess: copied into public/.htaccess\n"
                                  "site/about/team.htm: protected into public/about/team.htm\n") +
                              LinkLines[0] + LinkLines[1] +
                              "site/css/style.css: copied into public/css/style.css\n"
                              "site/done.html: copied into public/done.html\n"
                              "site/img/logo.png: copied into public/img/logo.png\n"
                              "site/index.html: protected into public/index.html\n"
                              "site/index.html.BAK: left out (a backup)\n"
                              "site/js/sub/app.js: copied into public/js/sub/app.js\n" +
                              LinkLines[2] + "site/notes.bak: left out (a backup)\n";

// The output folder holds the whole site, and only it; a second run into it works the same.
TEST_F(SiteCopyTest, OutputFolderHoldsEveryPageProtectedAndEveryOtherFileAsItIs) {
    const auto site = Tree("site");
    const auto outside = Outside();
    for (const int round : {1, 2}) {
        SCOPED_TRACE("run " + std::to_string(round));
        if (round == 2) Write("site/css/style.css", "body { color: blue }\n");
        // A public file changed since is replaced only when asked (copy_outputs_test.cpp).
        auto args = Joined({"protect", "--classic", "-r", "-o", "public", "site"}, AsTheyAre);
        if (round == 2) args.insert(args.begin() + 1, "--overwrite");
        const TRun run = ZorWithPassword(args, Password);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, SiteLines);
        EXPECT_EQ(run.Err,
                  std::string("zor: 3 pages protected, 0 files sealed, 4 public, ") + LeftOut + ", 0 refused\n");

        auto expectedSite = site;
        if (round == 2) expectedSite["css/style.css"] = "body { color: blue }\n";
        EXPECT_EQ(Tree("site"), expectedSite);
        EXPECT_EQ(Outside(), outside);

        const auto copy = Tree("public");
        std::vector<std::string> names;
        names.reserve(copy.size());
        for (const auto& [name, bytes] : copy) names.push_back(name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{".htaccess", "about", "about/team.htm", "css", "css/style.css", "done.html",
                                            "img", "img/logo.png", "index.html", "js", "js/sub", "js/sub/app.js"}));
        for (const char* name : {".htaccess", "css/style.css", "done.html", "img/logo.png", "js/sub/app.js"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(copy.at(name), expectedSite.at(name));
#ifndef _WIN32
            // Its own file, not a second name of the original: an edit of one leaves the other alone.
            struct stat original {};
            struct stat copied {};
            ASSERT_EQ(::stat(PathOf(std::string("site/") + name).c_str(), &original), 0);
            ASSERT_EQ(::stat(PathOf(std::string("public/") + name).c_str(), &copied), 0);
            EXPECT_NE(original.st_ino, copied.st_ino);
            EXPECT_EQ(original.st_nlink, 1U);
            EXPECT_EQ(copied.st_mode, original.st_mode);
            EXPECT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);
            EXPECT_EQ(copied.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
#endif
        }
        for (const auto& [name, original] :
             {std::pair<std::string, std::string>{"index.html", "<p>index</p>"}, {"about/team.htm", "<p>team</p>"}}) {
            SCOPED_TRACE(name);
            std::string restored;
            EXPECT_EQ(RestoreFromPage(copy.at(name), Password, restored).Kind, TRestoreKind::Restored);
            EXPECT_EQ(restored, original);
        }
    }
    // Quiet: the same copy, no line.
    stdfs::remove_all(PathOf("public"));
    const TRun quiet =
        ZorWithPassword(Joined({"protect", "--classic", "-q", "-r", "-o", "public", "site"}, AsTheyAre), Password);
    EXPECT_EQ(quiet.Status, 0) << quiet.Err;
    EXPECT_EQ(quiet.Out, "");
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(Tree("public").at("img/logo.png"), ImageBytes());
}

// Names in the output folder held by a link, a FIFO or a folder, and a link on the way to one:
// each refused with its reason, the rest copied, nothing outside written through them.
TEST_F(SiteCopyTest, OutputNamesHeldByLinksFifosAndFoldersAreRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: symbolic links (MinGW's std::filesystem cannot make them), sockets and FIFOs";
#else
    Write("public/css/keep.txt", "the user's own");
    stdfs::create_symlink("../../outside/id_rsa", PathOf("public/css/style.css"));
    stdfs::create_directories(PathOf("public/img"));
    ASSERT_EQ(::mkfifo(PathOf("public/img/logo.png").c_str(), 0644), 0);
    stdfs::create_symlink("../outside/folder", PathOf("public/js"));
    stdfs::create_directories(PathOf("public/done.html"));
    const auto outside = Outside();
    const auto site = Tree("site");

    const TRun run =
        ZorWithPassword(Joined({"protect", "--classic", "-r", "-o", "public", "site"}, AsTheyAre), Password);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "site/css/style.css: the output name public/css/style.css is taken (a symbolic link); left out\n"
              "site/done.html: the output name public/done.html is taken (not a regular file); left out\n"
              "site/img/logo.png: the output name public/img/logo.png is taken (not a regular file); left out\n"
              "site/js/sub/app.js: cannot write into public/js/sub (a symbolic link); left out\n"
              "zor: 2 pages protected, 0 files sealed, 1 public, 6 excluded, 4 refused\n");
    EXPECT_NE(run.Out.find("site/.htaccess: copied into public/.htaccess\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("site/index.html: protected into public/index.html\n"), std::string::npos) << run.Out;
    EXPECT_EQ(Outside(), outside);
    EXPECT_EQ(Tree("site"), site);
    const auto copy = Tree("public");
    EXPECT_EQ(copy.at("css/style.css"), "-> ../../outside/id_rsa");
    EXPECT_EQ(copy.at("css/keep.txt"), "the user's own");
    EXPECT_EQ(copy.at("img/logo.png"), "(other)");
    EXPECT_EQ(copy.at("js"), "-> ../outside/folder");
    EXPECT_EQ(copy.at("done.html"), "(folder)");
    EXPECT_EQ(copy.at(".htaccess"), "Options -Indexes\n");
#endif
}

// An output folder inside the site is no part of it: a second run copies nothing of the first.
TEST_F(SiteCopyTest, OutputFolderInsideTheSiteIsNotCopiedIntoItself) {
    for (const int round : {1, 2}) {
        SCOPED_TRACE("run " + std::to_string(round));
        const TRun run = ZorWithPassword(
            Joined({"protect", "--classic", "-q", "-r", "-o", "site/public", "site"}, AsTheyAre), Password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_FALSE(Exists("site/public/public"));
        EXPECT_EQ(Tree("site/public").at("css/style.css"), "body { color: red }\n");
    }
}

// The site file kept with the sources is no part of the site to publish.
TEST_F(SiteCopyTest, SiteFileKeptInTheSiteIsNotCopied) {
    const std::vector<std::string> args{"protect",       "-q", "--iterations", "100000", "--site",
                                        "site/zor-site", "-r", "-o",           "public", "site"};
    for (const int round : {1, 2}) {
        SCOPED_TRACE("run " + std::to_string(round));
        const TRun run = ZorWithPassword(args, Password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(Exists("site/zor-site"));
        EXPECT_FALSE(Exists("public/zor-site"));
        EXPECT_TRUE(Exists("public/css/style.css"));
    }
}

// A file written to after it was copied and before the copy takes its name (while zor waits for
// the password at the first page behind it) is left out, and the output keeps no trace of it.
TEST_F(SiteCopyTest, FileChangedWhileCopiedIsLeftOut) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: sockets and FIFOs";
#else
    stdfs::remove_all(PathOf("site"));
    Write("site/a.css", "a { }\n");
    Write("site/b.html", "<p>b</p>");
    ASSERT_EQ(::mkfifo(PathOf("password").c_str(), 0600), 0);
    TRun run;
    std::thread zor([&] {
        run = Zor(
            {"protect", "--classic", "--password-file", "password", "--public", "a.css", "-r", "-o", "public", "site"});
    });
    const int fifo = ::open(PathOf("password").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    Write("site/a.css", "a { color: red }\n");
    const std::string line = Password + "\n";
    ASSERT_EQ(::write(fifo, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fifo);
    zor.join();
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "site/a.css: changed while being copied; left out\n"
              "zor: 1 page protected, 0 files sealed, 0 public, 0 excluded, 1 refused\n");
    EXPECT_EQ(run.Out, "site/b.html: protected into public/b.html\n");
    EXPECT_EQ(Read("site/a.css"), "a { color: red }\n");
    const auto copy = Tree("public");
    EXPECT_EQ(copy.size(), 1U);
    EXPECT_EQ(copy.count("b.html"), 1U);
#endif
}

// The reminder that backups must not be published: once, whatever the number of pages, only
// where a page was written beside its backup.
TEST_F(SiteCopyTest, BackupReminderOncePerRunWhereBackupsWereKept) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        bool Reminded;
    };
    const TCase cases[] = {
        {"in place with backups", {"protect", "--classic", "-r", "site"}, true},
        {"quiet", {"protect", "--classic", "-q", "-r", "site"}, true},
        {"a named page", {"protect", "--classic", "site/index.html"}, true},
        {"without backups", {"protect", "--classic", "--no-backup", "-r", "site"}, false},
        {"into a folder", Joined({"protect", "--classic", "-r", "-o", "public", "site"}, AsTheyAre), false},
        {"nothing written", {"protect", "--classic", "site/done.html"}, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        stdfs::remove(PathOf("site/index.html.BAK"));
        stdfs::remove(PathOf("site/about/team.htm.BAK"));
        Write("site/index.html", "<p>index</p>");
        Write("site/about/team.htm", "<p>team</p>");
        const TRun run = ZorWithPassword(test.Args, Password);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(BeforeSummary(run.Err), test.Reminded ? BackupReminder : "");
    }
}

}  // namespace
}  // namespace zor::clitest
