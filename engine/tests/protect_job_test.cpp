// SPDX-License-Identifier: MIT
#include "zor/protect_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_test_support.h"
#include "test_platform.h"
#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/detector.h"
#include "zor/dos_time.h"
#include "zor/page_parser.h"
#include "zor/restore.h"

namespace zor {
namespace {

using zor::testing::FsPath;
using zor::testing::ReadFile;
using zor::testing::SampleBytes;
using zor::testing::TOtherProgramHold;
using zor::testing::TTempFolder;
using zor::testing::Utf8;
#ifndef _WIN32
using zor::testing::TFileSizeLimit;
#endif
using zor::testing::WriteFile;

using TDisk = std::map<std::string, std::string>;  // name -> bytes, for every regular file

// Runs the whole protect job on real files in temporary folders and compares the disk before and
// after. A job either is refused with a message, fails while writing, or succeeds; the first two
// must leave every file as it was, and success must leave a page that gives the original bytes
// back. The fixture holds one chosen file, its backup name and the date that ProtectFile reads and
// may change. Later tests call the date step and the size probe directly. Locks, a hook after the
// backup rename and a file-size limit bring about the failures.
TProtectSettings WithPassword() {
    TProtectSettings settings;
    settings.Password = "secret";
    return settings;
}

// The largest file a job with these settings accepts, since content and add-ons share one buffer.
// A file of exactly this size passes and one byte more is refused; longer comments or more options
// make it smaller.
std::size_t Capacity(const TProtectSettings& settings) { return ContentBufferSize - AddOnsLength(settings); }

std::time_t ModificationTime(const std::string& path) { return zor::testing::LastWriteSeconds(path); }
void SetModificationTime(const std::string& path, std::time_t t) { zor::testing::SetLastWriteSeconds(path, t); }

// A file another program holds; let go of when the test does.
using TOtherProgramLock = TOtherProgramHold;
// Names for the lock's second argument. An Exclusive hold makes the job refuse the file; a Shared
// one is already enough to stop StampPageDate.
constexpr bool Exclusive = true;
constexpr bool Shared = false;

// Makes a file read-only: no write bit (the read-only attribute on Windows).
void MakeReadOnly(const std::string& path) {
    using std::filesystem::perms;
    std::filesystem::permissions(FsPath(path), perms::owner_read | perms::group_read | perms::others_read);
}
void MakeWritable(const std::string& path) {
    using std::filesystem::perms;
    std::filesystem::permissions(FsPath(path),
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

class ProtectJobTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(File, Original); }
    // The hook is global and may capture a test's local variables by reference. Clearing it here
    // keeps it from being called in a later test, after those variables are gone.
    void TearDown() override { SetAfterBackupRenameHook(nullptr); }

    TDisk Disk() const {
        TDisk disk;
        for (const auto& entry : std::filesystem::directory_iterator(Folder.Root)) {
            if (entry.is_regular_file() && !entry.is_symlink())
                disk[Utf8(entry.path().filename())] = ReadFile(Utf8(entry.path()));
        }
        return disk;
    }

    // Date is handed over as a variable the job may write to: after a successful run without
    // KeepDateTime it holds the page's time instead of the one set below.
    ProtectOutcome Run(const TProtectSettings& settings) { return ProtectFile(File, settings, Date); }

    // The page at `path` must give back `expected` with the password, and be recognised.
    void ExpectPageOf(const std::string& path, const std::string& expected, const std::string& password) {
        const std::string page = ReadFile(path);
        std::string original;
        const TRestoreOutcome restored = RestoreFromPage(page, password, original);
        EXPECT_EQ(restored.Kind, TRestoreKind::Restored) << restored.Message;
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the
        // whole content.
        EXPECT_TRUE(original == expected) << "the page does not hold the file's bytes";
        EXPECT_TRUE(SearchProtectedPageMarkers(path, static_cast<std::int64_t>(page.size()), nullptr, nullptr));
    }

    // The order of these members matters: File is built from Folder and Backup from File, and
    // members are initialised in the order of their declaration.
    TTempFolder Folder;
    std::string File = Folder.Path("page.html");
    std::string Backup = File + ".BAK";
    std::string Original = "<html><body>" + SampleBytes(3000) + "</body></html>";
    // DOS times count seconds in steps of two. The even 10 survives packing unchanged; an odd
    // second would not.
    std::uint32_t Date = PackDosDateTime({2005, 6, 7, 8, 9, 10});
};

// --- Refusals ------------------------------------------------------------------------------

struct TRefusalCase {
    const char* Name;
    std::function<void(TProtectSettings&)> Adjust;
    // Prepares the folder; may return a lock that stays held while the job runs.
    std::function<std::unique_ptr<TOtherProgramLock>(const std::string& file)> Prepare;
    // Passes an empty path to the job although the file exists, so the folder can still be
    // compared afterwards.
    bool EmptyPath;
    const char* Message;
};

std::unique_ptr<TOtherProgramLock> Nothing(const std::string&) { return nullptr; }
void Unchanged(TProtectSettings&) {}

TEST_F(ProtectJobTest, EachRefusalLeavesTheDiskAsItWas) {
    const TRefusalCase cases[] = {
        {"empty path", Unchanged, Nothing, true, "file not choose"},
        {"missing file", Unchanged,
         [](const std::string& f) {
             std::filesystem::remove(f);
             return nullptr;
         },
         false, "file not choose"},
        {"read-only file", Unchanged,
         [](const std::string& f) {
             MakeReadOnly(f);
             return nullptr;
         },
         false, "file not choose"},
        {"file held unshared by another program", Unchanged,
         [](const std::string& f) { return std::make_unique<TOtherProgramLock>(f, Exclusive); }, false,
         "file not choose"},
        {"empty password", [](TProtectSettings& s) { s.Password.clear(); }, Nothing, false, "enter password!"},
        {"empty password and empty comments",
         [](TProtectSettings& s) {
             s.Password.clear();
             s.InsertComments = true;
         },
         Nothing, false, "enter password!"},
        {"empty comments", [](TProtectSettings& s) { s.InsertComments = true; }, Nothing, false, "enter comments"},
        {"backup name taken", Unchanged,
         [](const std::string& f) {
             WriteFile(f + ".BAK", "backup of an earlier job");
             return nullptr;
         },
         false, "cannot make .BAK file"},
        {"too big with the add-ons", Unchanged,
         [](const std::string& f) {
             WriteFile(f, SampleBytes(Capacity(WithPassword()) + 1));
             return nullptr;
         },
         false, "file of big size"},
        // Two checks failing at once: the first in the job's order speaks.
        {"missing file and empty password", [](TProtectSettings& s) { s.Password.clear(); },
         [](const std::string& f) {
             std::filesystem::remove(f);
             return nullptr;
         },
         false, "file not choose"},
        {"empty comments and backup name taken", [](TProtectSettings& s) { s.InsertComments = true; },
         [](const std::string& f) {
             WriteFile(f + ".BAK", "backup of an earlier job");
             return nullptr;
         },
         false, "enter comments"},
        {"empty comments and too big", [](TProtectSettings& s) { s.InsertComments = true; },
         [](const std::string& f) {
             WriteFile(f, SampleBytes(Capacity(WithPassword()) + 1));
             return nullptr;
         },
         false, "enter comments"},
        {"too big with the add-ons, no backup", [](TProtectSettings& s) { s.MakeBak = false; },
         [](const std::string& f) {
             WriteFile(f, SampleBytes(Capacity(WithPassword()) + 1));
             return nullptr;
         },
         false, "file of big size"},
    };
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder folder;
        const std::string file = folder.Path("page.html");
        WriteFile(file, Original);
        TProtectSettings settings = WithPassword();
        c.Adjust(settings);
        const auto lock = c.Prepare(file);
        const auto disk = [&] {
            TDisk d;
            for (const auto& entry : std::filesystem::directory_iterator(folder.Root))
                d[Utf8(entry.path().filename())] = ReadFile(Utf8(entry.path()));
            return d;
        };
        const TDisk before = disk();
        std::uint32_t date = Date;
        const ProtectOutcome outcome = ProtectFile(c.EmptyPath ? std::string() : file, settings, date);
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused);
        EXPECT_EQ(outcome.Message, c.Message);
        EXPECT_FALSE(outcome.ContentRead);
        EXPECT_EQ(date, Date);
        EXPECT_TRUE(disk() == before) << "the disk changed";
    }
}

TEST_F(ProtectJobTest, FileTooBigForTheBufferWithItsAddOnsIsRefusedBeforeAnyChange) {
    // Comments and options enlarge the add-ons, so the same test runs once more against a smaller
    // limit.
    TProtectSettings heavy = WithPassword();
    heavy.InsertComments = true;
    heavy.CommentsText = std::string(2000, 'c');
    heavy.ViewTimer = true;
    heavy.DisableRightButton = true;
    heavy.DisableTextSelection = true;
    for (const TProtectSettings& settings : {WithPassword(), heavy}) {
        const std::string justTooBig = SampleBytes(Capacity(settings) + 1);
        WriteFile(File, justTooBig);
        const ProtectOutcome outcome = Run(settings);
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused);
        EXPECT_EQ(outcome.Message, TextBigSize);
        EXPECT_TRUE(Disk() == (TDisk{{"page.html", justTooBig}}));

        // The other side of the limit: exactly one byte less than the refused file, and the job
        // must go through to a page that can be restored.
        const std::string justFits = SampleBytes(Capacity(settings));
        WriteFile(File, justFits);
        ASSERT_EQ(Run(settings).Kind, TOutcomeKind::Done);
        EXPECT_EQ(ReadFile(Backup), justFits);
        ExpectPageOf(File, justFits, settings.Password);
        // The next settings use the same file name, and a backup still in place would have them
        // refused for that instead of their size.
        std::filesystem::remove(Backup);
    }
}

TEST_F(ProtectJobTest, FileOfTwoGibibytesOrMoreIsMeasuredWithItsRealSizeAndRefused) {
    // The first size is 2,147,483,648, one more than a signed 32-bit number holds. The second
    // would be cut to 5 in 32 bits and pass for a tiny file, which is why the probed value is
    // compared as well as the message.
    for (const std::int64_t size : {std::int64_t{1} << 31, (std::int64_t{1} << 32) + 5}) {
        std::filesystem::resize_file(FsPath(File), static_cast<std::uintmax_t>(size));  // sparse: no disk space taken
        std::int64_t probed = 0;
        ASSERT_TRUE(ProbeFileSize(File, probed));
        EXPECT_EQ(probed, size);
        const ProtectOutcome outcome = Run(WithPassword());
        EXPECT_EQ(outcome.Message, TextBigSize);
        EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(File)), size);
        EXPECT_FALSE(std::filesystem::exists(Backup));
    }
}

TEST_F(ProtectJobTest, RefusalAfterTheBackupRenamePutsTheFileBack) {
#ifdef _WIN32
    GTEST_SKIP() << "not yet on Windows: a file another program holds open without sharing deletion cannot be renamed "
                    "back, so the original stays under NAME.BAK until that program lets go";
#endif
    // Another program locks the file the moment it stands under its backup name.
    std::unique_ptr<TOtherProgramLock> lock;
    SetAfterBackupRenameHook(
        [&](const std::string& backup) { lock = std::make_unique<TOtherProgramLock>(backup, Exclusive); });
    const TDisk before = Disk();
    ProtectOutcome outcome = Run(WithPassword());
    lock.reset();
    EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused);
    EXPECT_EQ(outcome.Message, "not possible open file");
    EXPECT_TRUE(Disk() == before);
    std::int64_t probed = 0;
    ASSERT_TRUE(ProbeFileSize(File, probed)) << "pressing go! again finds the file";

    // Another program makes the file too big after it was probed.
    const std::string grown = SampleBytes(ContentBufferSize);
    SetAfterBackupRenameHook([&](const std::string& backup) { WriteFile(backup, grown); });
    outcome = Run(WithPassword());
    EXPECT_EQ(outcome.Kind, TOutcomeKind::Refused);
    EXPECT_EQ(outcome.Message, "file of big size");
    EXPECT_FALSE(outcome.ContentRead);
    EXPECT_TRUE(Disk() == (TDisk{{"page.html", grown}}));
}

TEST_F(ProtectJobTest, WriteFailureLeavesTheChosenFileAsItWas) {
#ifdef _WIN32
    GTEST_SKIP()
        << "a file-size limit (RLIMIT_FSIZE) is POSIX's: Windows has nothing that makes a write fail on demand";
#else
    const std::string original = SampleBytes(100000);
    for (const bool makeBak : {true, false}) {
        SCOPED_TRACE(makeBak ? "with backup" : "without backup");
        WriteFile(File, original);
        ::chmod(File.c_str(), 0640);
        TProtectSettings settings = WithPassword();
        settings.MakeBak = makeBak;
        ProtectOutcome outcome;
        {
            TFileSizeLimit limit(150000);  // the page of 100,000 bytes needs twice as much
            outcome = Run(settings);
        }
        EXPECT_EQ(outcome.Kind, TOutcomeKind::Failed);
        EXPECT_EQ(outcome.Message, "File too large");
        EXPECT_TRUE(outcome.ContentRead);
        EXPECT_TRUE(Disk() == (TDisk{{"page.html", original}})) << "no half page, no temporary file, no stray backup";
        struct stat info {};
        ASSERT_EQ(::stat(File.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
    }
#endif
}

// --- Success -------------------------------------------------------------------------------

TEST_F(ProtectJobTest, WithBackupTheFileAsItWasKeepsTheBackupName) {
#ifndef _WIN32  // permission bits are POSIX's
    // The mode is set explicitly so that the check below shows it was carried over from the chosen
    // file to the page.
    ASSERT_EQ(::chmod(File.c_str(), 0640), 0);
#endif
    const ProtectOutcome outcome = Run(WithPassword());
    ASSERT_EQ(outcome.Kind, TOutcomeKind::Done) << outcome.Message;
    EXPECT_TRUE(outcome.ContentRead);
    EXPECT_TRUE(outcome.Message.empty());
    const TDisk disk = Disk();
    // Exactly the page and its backup: a temporary file left behind would make it three.
    ASSERT_EQ(disk.size(), 2u);
    EXPECT_EQ(disk.at("page.html.BAK"), Original);
    // NewSize reports the finished page, not the content that went into it.
    EXPECT_EQ(outcome.NewSize, static_cast<std::int64_t>(disk.at("page.html").size()));
    EXPECT_EQ(disk.at("page.html").rfind("<html>\n<head>\n", 0), 0u);
    ExpectPageOf(File, Original, "secret");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(File.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the page keeps the file's permissions";
#endif

    // A second job finds the backup name taken and changes nothing.
    const TDisk afterFirst = Disk();
    // Without this refusal a second run would overwrite the only copy of the original with an
    // already protected page.
    EXPECT_EQ(Run(WithPassword()).Message, TextCannotMakeBak);
    EXPECT_TRUE(Disk() == afterFirst);
}

TEST_F(ProtectJobTest, WithoutBackupThePageReplacesTheFile) {
#ifndef _WIN32  // permission bits are POSIX's
    ASSERT_EQ(::chmod(File.c_str(), 0604), 0);
#endif
    TProtectSettings settings = WithPassword();
    settings.MakeBak = false;
    const ProtectOutcome outcome = Run(settings);
    ASSERT_EQ(outcome.Kind, TOutcomeKind::Done) << outcome.Message;
    const TDisk disk = Disk();
    // One file in the folder means that neither a backup nor a temporary file remains.
    ASSERT_EQ(disk.size(), 1u);
    EXPECT_EQ(outcome.NewSize, static_cast<std::int64_t>(disk.at("page.html").size()));
    ExpectPageOf(File, Original, "secret");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(File.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
#endif
}

// A program appending to the file through its own descriptor, a line every few microseconds,
// stopping at a moment drawn at random over the job's length, so that its last write falls
// before, during or after each step of the job. A line counts as written before the rename once
// the name still shows the file after it. Whenever the job says Done, the page holds every such
// line. In memory where it can be (/dev/shm), so that the syncs do not drown the job's steps.
TEST_F(ProtectJobTest, FileWrittenToUntilTheRenameIsNeverCalledProtectedWithoutItsLastWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a second descriptor writing while the job renames";
#else
    std::error_code error;
    const std::filesystem::path inMemory = "/dev/shm";
    std::filesystem::path folder = Folder.Root / "written";
    if (std::filesystem::is_directory(inMemory, error)) folder = inMemory / ("zor-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = Utf8(folder / "page.html");
    const std::string backup = file + ".BAK";
    std::mt19937 random(20270104);
    using TClock = std::chrono::steady_clock;
    TClock::duration longest{};
    int done = 0, changed = 0;
    for (int round = 0; round < 4000; ++round) {
        WriteFile(file, "start\n");
        std::filesystem::remove(FsPath(backup), error);
        struct stat original {};
        ASSERT_EQ(::stat(file.c_str(), &original), 0);
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Over the longest job seen so far, and a little more, so that every step is reached.
        const auto span = std::max<TClock::duration>(longest, std::chrono::microseconds(200)) * 5 / 4;
        const auto stop =
            TClock::now() +
            std::chrono::nanoseconds(random() % static_cast<std::uint64_t>(std::chrono::nanoseconds(span).count()));
        std::atomic<int> confirmed{-1};
        std::thread writer([&] {
            for (int line = 0; TClock::now() < stop; ++line) {
                const std::string text = std::to_string(line) + "\n";
                if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) break;
                struct stat now {};
                if (::stat(file.c_str(), &now) != 0 || now.st_ino != original.st_ino) break;
                confirmed = line;
            }
        });
        TProtectSettings settings = WithPassword();
        settings.MakeBak = round % 2 == 0;
        const auto started = TClock::now();
        const ProtectOutcome outcome = ProtectFile(file, settings, Date);
        longest = std::max(longest, TClock::now() - started);
        writer.join();
        ::close(fd);
        if (outcome.Kind != TOutcomeKind::Done) {
            ASSERT_EQ(outcome.Cause, fs::MakeError(fs::TFileError::ChangedMeanwhile)) << outcome.Message;
            ++changed;
            continue;
        }
        ++done;
        std::string content;
        const TRestoreOutcome restored = RestoreFromPage(ReadFile(file), "secret", content);
        ASSERT_EQ(restored.Kind, TRestoreKind::Restored) << restored.Message;
        const std::size_t lastLine = content.rfind('\n', content.size() - 2);
        const std::string last = content.substr(lastLine + 1, content.size() - lastLine - 2);
        const int held = last == "start" ? -1 : std::stoi(last);
        ASSERT_GE(held, confirmed.load()) << "round " << round << ": the page lacks a write made before its rename";
    }
    if (folder.parent_path() == inMemory) std::filesystem::remove_all(folder, error);
    // Both ends were reached: pages written, and files left as they were.
    EXPECT_GT(done, 0);
    EXPECT_GT(changed, 0);
#endif
}

TEST_F(ProtectJobTest, EmptyFileIsAcceptedAndOnlyCryptTakesAnEmptyPassword) {
    struct Case {
        const char* Name;
        std::string Content;
        TProtectSettings Settings;
    };
    // Password stays empty here. The same settings without OnlyCrypt are refused with "enter
    // password!".
    TProtectSettings onlyCrypt;
    onlyCrypt.OnlyCrypt = true;
    onlyCrypt.MakeBak = false;
    TProtectSettings emptyFile = WithPassword();
    emptyFile.MakeBak = false;
    const Case cases[] = {
        {"empty file", "", emptyFile},
        {"only crypt, empty password", Original, onlyCrypt},
        {"only crypt, empty file", "", onlyCrypt},
    };
    // All cases share one file name, which works because each has MakeBak off and so leaves no
    // backup to stop the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(File, c.Content);
        const ProtectOutcome outcome = Run(c.Settings);
        ASSERT_EQ(outcome.Kind, TOutcomeKind::Done) << outcome.Message;
        // Even empty content yields a page with markup and script, so the size is never zero.
        EXPECT_GT(outcome.NewSize, 0);
        ExpectPageOf(File, c.Content, c.Settings.Password);
        EXPECT_EQ(PageIsOnlyCrypt(ReadFile(File)), c.Settings.OnlyCrypt);
    }
}

TEST_F(ProtectJobTest, SymbolicLinkPathProtectsItsTargetAndStaysALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links: MinGW's std::filesystem cannot make them";
#endif
    for (const bool makeBak : {true, false}) {
        SCOPED_TRACE(makeBak ? "with backup" : "without backup");
        TTempFolder folder;
        std::filesystem::create_directory(folder.Path("site"));
        const std::string real = folder.Path("site/real.html");
        const std::string link = folder.Path("link.html");
        WriteFile(real, Original);
        std::filesystem::create_symlink("site/real.html", link);
        TProtectSettings settings = WithPassword();
        settings.MakeBak = makeBak;
        std::uint32_t date = Date;
        const ProtectOutcome outcome = ProtectFile(link, settings, date);
        ASSERT_EQ(outcome.Kind, TOutcomeKind::Done) << outcome.Message;
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
        EXPECT_EQ(std::filesystem::read_symlink(link), "site/real.html");
        ExpectPageOf(real, Original, "secret");
        EXPECT_EQ(std::filesystem::exists(real + ".BAK"), makeBak);
        if (makeBak) {
            EXPECT_EQ(ReadFile(real + ".BAK"), Original);
        }
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(folder.Root), std::filesystem::directory_iterator{}), 2)
            << "only the link and the folder";
    }
}

// --- Date ----------------------------------------------------------------------------------

TEST_F(ProtectJobTest, KeepDateTimeStampsThePageWithTheChosenDate) {
    // A fixed time in 2020, far from both the chosen date and the present, so the checks can tell
    // which of the three the page ended up with.
    SetModificationTime(File, 1600000000);
    TProtectSettings settings = WithPassword();
    settings.KeepDateTime = true;
    const std::uint32_t chosen = Date;
    ASSERT_EQ(Run(settings).Kind, TOutcomeKind::Done);
    EXPECT_EQ(Date, chosen);
    // Two seconds of tolerance cover the two-second steps of a DOS time.
    EXPECT_LE(std::abs(ModificationTime(File) - TimeFromDosDateTime(chosen)), 2);
}

TEST_F(ProtectJobTest, WithoutKeepDateTimeTheChosenDateBecomesThePagesStamp) {
    SetModificationTime(File, 1600000000);
    const std::uint32_t chosen = Date;
    ASSERT_EQ(Run(WithPassword()).Kind, TOutcomeKind::Done);
    // The job writes the page's time back into the caller's date, the reverse of the direction
    // taken with KeepDateTime.
    EXPECT_NE(Date, chosen);
    const std::time_t written = ModificationTime(File);
    EXPECT_LE(std::abs(TimeFromDosDateTime(Date) - written), 2);
    // Sixty seconds leave room for a slow machine and still rule out the old stamp from 2020.
    EXPECT_LE(std::abs(written - std::time(nullptr)), 60) << "the page carries the time it was written";
}

TEST_F(ProtectJobTest, DateStepDoesNothingWhenThePageCannotBeOpenedUnshared) {
    SetModificationTime(File, 1600000000);
    {
        // Both directions are tried under the lock: with true the file's time must not move, with
        // false the date must not change. The inner block ends the hold, and the same calls then
        // work.
        TOtherProgramLock lock(File, Shared);
        std::uint32_t date = Date;
        StampPageDate(File, true, date);
        EXPECT_EQ(ModificationTime(File), 1600000000);
        StampPageDate(File, false, date);
        EXPECT_EQ(date, Date);
    }
    std::uint32_t date = Date;
    StampPageDate(File, false, date);
    // 1600000000 is even, but the comparison is between packed values in any case, so no tolerance
    // is needed.
    EXPECT_EQ(date, DosDateTimeFromTime(1600000000));
    StampPageDate(File, true, Date);
    EXPECT_LE(std::abs(ModificationTime(File) - TimeFromDosDateTime(Date)), 2);
}

// --- Size probe ----------------------------------------------------------------------------

TEST_F(ProtectJobTest, ProbeStoresTheSizeOnlyWhenTheFileOpens) {
    // No file can have this size, so finding it unchanged after the failed probes shows that none
    // of them stored anything.
    std::int64_t probed = -7;
    EXPECT_FALSE(ProbeFileSize("", probed));
    EXPECT_FALSE(ProbeFileSize(Folder.Path("missing.html"), probed));
    // A file that can be read but not written fails the probe too, so the job refuses it at the
    // start and not when it comes to write the page.
    MakeReadOnly(File);
    EXPECT_FALSE(ProbeFileSize(File, probed));
    EXPECT_EQ(probed, -7);
    MakeWritable(File);
    EXPECT_TRUE(ProbeFileSize(File, probed));
    EXPECT_EQ(probed, static_cast<std::int64_t>(Original.size()));
}

}  // namespace
}  // namespace zor
