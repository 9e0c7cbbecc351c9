// SPDX-License-Identifier: MIT
// zor ended at random moments: by SIGKILL, by SIGINT, SIGTERM and SIGHUP, and by a full disk.
// Whatever the moment, every name holds either the file as it was or a complete page that
// restores to it, a backup is always whole, nothing unprotected reaches an output folder, and the
// next run leaves no temporary file behind.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "zor/restore.h"

namespace zor::clitest {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int PageCount = 24;
const std::string Password = "crash pw";

// What a run does to the site, and the arguments that do it.
struct TMode {
    const char* Name;
    std::vector<std::string> Args;
    bool Restores = false;    // the site is protected first, then restored
    bool IntoFolder = false;  // pages go to "out", the site stays as it is
};

// Classic pages: what a kill may leave behind does not depend on the format, and restoring a
// strong page derives its key again for every page, which would make each round slow.
const TMode Modes[] = {
    {"protect with backups", {"protect", "--classic", "-q", "-r", "site"}},
    {"protect without backups", {"protect", "--classic", "-q", "-r", "--no-backup", "site"}},
    {"restore with backups", {"restore", "-q", "-r", "site"}, true},
    {"restore without backups", {"restore", "-q", "-r", "--no-backup", "site"}, true},
    {"protect into a folder", {"protect", "--classic", "-q", "-r", "site", "-o", "out"}, false, true},
};

class CrashTest : public CliTest {
public:
    // Real pages of many sizes, each with a text that shows wherever its plain bytes stand.
    void MakeSite(const std::string& folder = "site") {
        std::mt19937 random(static_cast<unsigned>(Originals.size() + 7));
        Originals.clear();
        for (int i = 0; i < PageCount; ++i) {
            const std::string name = "part" + std::to_string(i % 3) + "/page" + std::to_string(i) + ".html";
            std::string page = "<html><head><title>" + std::to_string(i) + "</title></head><body>\r\n";
            // The first is large: it cannot fit where the file size is limited.
            const std::size_t size = i == 0 ? 150000 + random() % 50000 : 500 + random() % 40000;
            while (page.size() < size) page += PlainText(i) + " <b>" + std::to_string(random()) + "</b>\r\n";
            page += "</body></html>\r\n";
            Write((folder + "/").append(name), page);
            Originals[name] = page;
        }
    }

    static std::string PlainText(int i) { return "plain words of page " + std::to_string(i); }

    TRun Run(const std::vector<std::string>& args, TRunOptions options = {}) const {
        options.Variables["ZOR_PASSWORD"] = Password;
        return Zor(args, options);
    }

    // The page restores to exactly `original`.
    static ::testing::AssertionResult RestoresTo(const std::string& page, const std::string& original) {
        std::string restored;
        const TRestoreOutcome outcome = RestoreFromPage(page, Password, restored);
        if (outcome.Kind != TRestoreKind::Restored) return ::testing::AssertionFailure() << outcome.Message;
        if (restored != original) return ::testing::AssertionFailure() << "restores to other bytes";
        return ::testing::AssertionSuccess();
    }

    // Every name of the site holds its original or a whole page of it; every backup likewise
    // (the original for a protection, a page for a restore). Temporary files are counted.
    void ExpectEveryNameWhole(const TMode& mode, const std::string& when) {
        SCOPED_TRACE(when);
        for (const auto& [name, original] : Originals) {
            const std::string bytes = Read("site/" + name);
            if (mode.IntoFolder) {
                EXPECT_EQ(bytes, original) << name << ": the source changed";
                if (Exists("out/" + name)) {
                    EXPECT_TRUE(RestoresTo(Read("out/" + name), original)) << "out/" << name;
                }
                continue;
            }
            if (bytes != original) {
                EXPECT_TRUE(RestoresTo(bytes, original)) << name;
            }
            for (const std::string& backup : {name + ".BAK", name + ".1.BAK"}) {
                if (!Exists("site/" + backup)) continue;
                const std::string kept = Read("site/" + backup);
                if (mode.Restores) {
                    EXPECT_TRUE(RestoresTo(kept, original)) << backup;
                } else {
                    EXPECT_EQ(kept, original) << backup << " is not the whole original";
                }
            }
        }
        if (Exists("out")) {
            for (const auto& entry : stdfs::recursive_directory_iterator(Folder / "out")) {
                if (!entry.is_regular_file()) continue;
                const std::string bytes = Read(entry.path().lexically_relative(Folder).string());
                for (int i = 0; i < PageCount; ++i) {
                    ASSERT_EQ(bytes.find(PlainText(i)), std::string::npos)
                        << "unprotected bytes in the output folder: " << entry.path();
                }
            }
        }
    }

    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const std::string& name : Files()) {
            if (stdfs::path(name).filename().string().rfind(".zor-", 0) == 0) found.push_back(name);
        }
        return found;
    }

    // The state a run starts from: the plain site, or the site protected (for a restore).
    void Prepare(const TMode& mode) {
        std::error_code ignored;
        stdfs::remove_all(Folder / "site", ignored);
        stdfs::remove_all(Folder / "out", ignored);
        MakeSite();
        if (mode.Restores) {
            ASSERT_EQ(Run({"protect", "--classic", "-q", "-r", "--no-backup", "site"}).Status, 0);
        }
    }

    // After the run is complete, the site is as the mode makes it in full.
    void ExpectFinished(const TMode& mode) {
        for (const auto& [name, original] : Originals) {
            const std::string bytes = Read("site/" + name);
            if (mode.IntoFolder) {
                EXPECT_EQ(bytes, original) << name;
                EXPECT_TRUE(RestoresTo(Read("out/" + name), original)) << "out/" << name;
            } else if (mode.Restores) {
                EXPECT_EQ(bytes, original) << name;
            } else {
                EXPECT_TRUE(RestoresTo(bytes, original)) << name;
            }
        }
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }

    std::map<std::string, std::string> Originals;
};

// How long a whole run of the mode takes here, so that the moments chosen fall inside it.
milliseconds RunLength(CrashTest& test, const TMode& mode) {
    test.Prepare(mode);
    const auto start = steady_clock::now();
    const TRun run = test.Run(mode.Args);
    const auto length = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    EXPECT_EQ(run.Status, 0) << run.Err;
    test.ExpectFinished(mode);
    return std::max(length, milliseconds(5));
}

TRunOptions SignalAfter(milliseconds delay, int signal) {
    TRunOptions options;
    const auto start = steady_clock::now();
    options.SignalWhen = [start, delay] { return steady_clock::now() - start >= delay; };
    options.Signal = signal;
    return options;
}

// Under the address sanitizer, a kill that lands inside the leak check at a run's end leaves an
// empty report file behind (its tracer had opened the file), which fails the sanitizer stage. A
// killed run never finishes that check anyway; the next run, which is not killed, still makes it.
TRunOptions WithoutLeakCheck(TRunOptions options) {
    if (const char* sanitizer = std::getenv("ASAN_OPTIONS")) {
        options.Variables["ASAN_OPTIONS"] = std::string(sanitizer) + ":detect_leaks=0";
    }
    return options;
}

// Wine makes a file (the server) and then, in a second step, gives it its attributes (the
// program): a run killed in the millisecond between the two leaves an empty temporary without the
// mark that tells zor's temporaries from a user's files, which no later run may remove. Windows
// makes a file with its attributes in one step.
bool IsUnmarkedLeftoverOfWine(const stdfs::path& file) {
#ifdef _WIN32
    static const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const DWORD attributes = ::GetFileAttributesW(file.wstring().c_str());
    std::error_code error;
    return wine && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_SYSTEM) == 0 &&
           stdfs::file_size(file, error) == 0 && !error;
#else
    (void)file;
    return false;
#endif
}

TEST_F(CrashTest, KilledAtRandomMomentsEveryNameStaysWholeAndTheNextRunCleansUp) {
    constexpr int RoundsPerMode = 6;
    std::mt19937 random(2026);
    for (const TMode& mode : Modes) {
        SCOPED_TRACE(mode.Name);
        const milliseconds length = RunLength(*this, mode);
        for (int round = 0; round < RoundsPerMode; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Prepare(mode);
            const milliseconds delay(1 + static_cast<long>(random() % static_cast<unsigned>(length.count())));
            const TRun killed = Run(mode.Args, WithoutLeakCheck(SignalAfter(delay, SignalKill)));
            ExpectEveryNameWhole(mode, "after SIGKILL at " + std::to_string(delay.count()) + " ms");

            std::vector<std::string> left;
            for (const std::string& name : Temporaries()) {
                if (!IsUnmarkedLeftoverOfWine(Folder / name)) {
                    left.push_back(name);
                    continue;
                }
                std::cout << "wine: " << name
                          << " was left without its mark (killed as it was made); removed by the test\n";
                stdfs::remove(Folder / name);
            }
            const TRun next = Run(mode.Args);
            EXPECT_EQ(next.Status, 0) << next.Err;
            for (const std::string& name : left) {
                EXPECT_NE(next.Err.find("removed " + name), std::string::npos)
                    << "the next run does not say it removed " << name << ":\n"
                    << next.Err;
            }
            ExpectFinished(mode);
        }
    }
}

TEST_F(CrashTest, EndingSignalsFinishTheFileInProgressAndLeaveNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: advisory locks (flock)";
#else
    struct TCase {
        int Signal;
        const char* Name;
        const TMode& Mode;
    };
    const TCase cases[] = {
        {SIGINT, "SIGINT", Modes[0]}, {SIGTERM, "SIGTERM", Modes[0]}, {SIGHUP, "SIGHUP", Modes[0]},
        {SIGINT, "SIGINT", Modes[2]}, {SIGTERM, "SIGTERM", Modes[4]}, {SIGINT, "SIGINT", Modes[1]},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Name) + ", " + test.Mode.Name);
        Prepare(test.Mode);
        // The last folder is held as another run would hold it: zor waits for it before it can
        // finish, so the signal, sent once the run is among the files, finds work to stop.
        const stdfs::path held = Folder / (test.Mode.IntoFolder ? "out" : "site") / "part2";
        stdfs::create_directories(held);
        const int heldFolder = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(heldFolder, 0);
        ASSERT_EQ(::flock(heldFolder, LOCK_EX), 0);
        TRunOptions options;
        options.SignalWhen = [this] {
            std::error_code error;
            for (stdfs::recursive_directory_iterator entry(Folder, error), end; !error && entry != end;
                 entry.increment(error)) {
                const std::string name = entry->path().filename().string();
                if (name.rfind(".zor-", 0) == 0 || name.find(".BAK") != std::string::npos) return true;
            }
            return false;
        };
        options.Signal = test.Signal;
        const TRun run = Run(test.Mode.Args, options);
        ::close(heldFolder);
        EXPECT_EQ(run.Status, 128 + test.Signal) << run.Err;
        EXPECT_NE(run.Err.find(std::string("zor: stopped by ") + test.Name), std::string::npos) << run.Err;
        EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "without a later run";
        ExpectEveryNameWhole(test.Mode, "after the signal");
    }
#endif
}

#ifndef _WIN32
// A small file system for the run: a tmpfs where this process may mount one, otherwise a limit
// on the size of the files the run writes (also with ZOR_NO_MOUNT set, to try that way here).
class TSmallDisk {
public:
    TSmallDisk(const stdfs::path& folder, std::size_t bytes) : Folder(folder) {
        stdfs::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        Mounted = std::getenv("ZOR_NO_MOUNT") == nullptr &&
                  ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        Limit = 120000;  // less than the largest file and its page
    }
    ~TSmallDisk() {
        if (Mounted) ::umount2(Folder.c_str(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Runs `run` with the file-size limit where there is no tmpfs (SIGXFSZ as zor finds it).
    template <typename Run>
    TRun With(Run&& run) const {
        if (Mounted) return run();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = Limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        TRun result = run();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        return result;
    }
    std::string FullMessage() const { return Mounted ? "no space left on device" : "file too large"; }
    bool IsTmpfs() const { return Mounted; }

private:
    stdfs::path Folder;
    bool Mounted = false;
    rlim_t Limit = 0;
};
#endif

TEST_F(CrashTest, FullDiskFailsTheFilesThatDoNotFitAndLeavesEveryNameWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a small disk is a tmpfs mounted here or a file-size limit (RLIMIT_FSIZE)";
#else
    struct TCase {
        const TMode& Mode;
        std::string Folder;  // the folder on the small disk
    };
    const TCase cases[] = {{Modes[0], "site"}, {Modes[1], "site"}, {Modes[4], "out"}, {Modes[2], "site"}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Mode.Name);
        TearDown();
        SetUp();
        std::size_t total = 0;
        {
            MakeSite("measure");
            for (const auto& [name, bytes] : Originals) total += bytes.size();
            stdfs::remove_all(Folder / "measure");
        }
        // Room for the site and a little more, so that the pages do not all fit beside it; for a
        // restore room for the pages, most of it then taken.
        const std::size_t room = test.Mode.IntoFolder ? total / 2 : test.Mode.Restores ? 4 * total : total + total / 3;
        TSmallDisk disk(Folder / test.Folder, room);
        MakeSite();
        if (test.Mode.Restores) {
            // Protected while there is room, then the room taken, but for a few kilobytes.
            ASSERT_EQ(Run({"protect", "--classic", "-q", "-r", "--no-backup", "site"}).Status, 0);
            if (disk.IsTmpfs()) {
                std::ofstream filler(PathOf("site/filler"), std::ios::binary);
                const std::string block(4096, 'f');
                while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
                }
            }
        }
        const TRun run = disk.With([&] { return Run(test.Mode.Args); });
        EXPECT_EQ(run.Status, 1) << run.Err << run.Out;
        EXPECT_NE(run.Err.find(disk.FullMessage()), std::string::npos) << run.Err;
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        ExpectEveryNameWhole(test.Mode, "on the full disk");
        std::error_code ignored;
        stdfs::remove(PathOf("site/filler"), ignored);
    }
#endif
}

}  // namespace
}  // namespace zor::clitest
