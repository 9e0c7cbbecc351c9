// SPDX-License-Identifier: MIT
#include "zor/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_test_support.h"
#include "test_platform.h"
#include "zor/dos_time.h"

namespace zor::fs {
namespace {

using zor::testing::FsPath;
using zor::testing::LastWriteSeconds;
using zor::testing::ReadFile;
using zor::testing::SampleBytes;
using zor::testing::TOtherProgramHold;
using zor::testing::TTempFolder;
using zor::testing::Utf8;
using zor::testing::WriteFile;
#ifndef _WIN32
using zor::testing::TFileSizeLimit;
#endif

// Drops the reason for a failure, so it suits only the checks that ask whether a file opens. Tests
// that look at the cause call TFile::Open themselves with their own error_code.
std::optional<TFile> OpenFile(const std::string& path, TOpenMode mode) {
    std::error_code error;
    return TFile::Open(path, mode, error);
}

#ifndef _WIN32
// The mask keeps the set-id and sticky bits and the nine permission bits and cuts off the file
// type, so the result compares directly with a mode such as 0640. stat follows links, so a link
// gives its target's bits. A failed stat throws, as a returned 0 would look like a real mode.
mode_t PermissionBits(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("stat " + path);
    return info.st_mode & 07777;
}

// symlink_status looks at the name itself. With status, which follows links, a link to a regular
// file would count as a regular file and this would return false.
bool IsSymbolicLink(const std::string& path) {
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}
#endif

#ifdef _WIN32
// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test body would run on.
#define ZOR_NEEDS_SYMBOLIC_LINKS()                                                                                  \
    GTEST_SKIP() << "symbolic links: MinGW's std::filesystem cannot make them (file_system_windows_test tries the " \
                    "system's own)"
#else
// Expands to an expression without effect, so that the semicolon after the macro still ends a
// valid statement on systems where the test goes ahead.
#define ZOR_NEEDS_SYMBOLIC_LINKS() static_cast<void>(0)
#endif

// --- Opening and sharing ------------------------------------------------------------------

class FileOpenTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(File, "hello"); }
    TTempFolder Folder;
    // Initialised through Folder, and members are initialised in the order of their declaration,
    // so it must stay below Folder. GoogleTest builds a new fixture for each test, which gives
    // each one its own folder and file.
    std::string File = Folder.Path("page.html");
};

// Both opens come from this one process, so the sharing rules must hold between two TFile objects
// of the same program as well as against other programs.
TEST_F(FileOpenTest, SharingFollowsTheHoldersMode) {
    struct Case {
        TOpenMode Held;
        TOpenMode Wanted;
        bool Opens;
    };
    // Two shared opens are the only pair that goes together. One exclusive side is enough for a
    // refusal, whether it came first or second, so the mixed pairs appear in both orders.
    const Case cases[] = {
        {TOpenMode::ReadWriteShared, TOpenMode::ReadWriteShared, true},
        {TOpenMode::ReadWriteShared, TOpenMode::ReadOnlyExclusive, false},
        {TOpenMode::ReadWriteShared, TOpenMode::WriteOnlyExclusive, false},
        {TOpenMode::ReadOnlyExclusive, TOpenMode::ReadWriteShared, false},
        {TOpenMode::WriteOnlyExclusive, TOpenMode::ReadWriteShared, false},
        {TOpenMode::WriteOnlyExclusive, TOpenMode::WriteOnlyExclusive, false},
    };
    for (const Case& c : cases) {
        // Holder and second live until the end of the round and are let go by their destructors,
        // with no call to Close. If one kept its lock, the next round's first open would fail at
        // the ASSERT.
        auto holder = OpenFile(File, c.Held);
        ASSERT_TRUE(holder);
        std::error_code error;
        const auto second = TFile::Open(File, c.Wanted, error);
        EXPECT_EQ(second.has_value(), c.Opens) << static_cast<int>(c.Held) << " then " << static_cast<int>(c.Wanted);
        // A refusal must also say why. Only the presence of a message is checked here, not its
        // wording.
        if (!c.Opens) {
            EXPECT_FALSE(error.message().empty());
        }
    }
    // With every holder gone, an unshared open succeeds again.
    EXPECT_TRUE(OpenFile(File, TOpenMode::WriteOnlyExclusive));
}

TEST_F(FileOpenTest, LockOfAnotherProgramBlocksAnUnsharedOpen) {
    TOtherProgramHold other(File, false);  // a shared hold
    // The file opened here is a temporary that is gone at the end of the statement, so the refusal
    // on the next line can come only from the other program's hold.
    EXPECT_TRUE(OpenFile(File, TOpenMode::ReadWriteShared));
    EXPECT_FALSE(OpenFile(File, TOpenMode::WriteOnlyExclusive));
    other.Release();
    // The same open that was refused two lines earlier now succeeds, which shows that the hold,
    // and nothing about the file itself, was the cause.
    EXPECT_TRUE(OpenFile(File, TOpenMode::WriteOnlyExclusive));
}

TEST_F(FileOpenTest, FileWithoutWriteBitsIsReadOnlyEvenForRoot) {
    using std::filesystem::perms;
    // On POSIX the kernel lets root write to a file whatever its mode says, so a plain open would
    // succeed there. The refusals expected below therefore need the write bits to be looked at
    // explicitly.
    std::filesystem::permissions(FsPath(File), perms::owner_read | perms::group_read | perms::others_read);
    std::error_code error;
    EXPECT_FALSE(TFile::Open(File, TOpenMode::ReadWriteShared, error));
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_FALSE(TFile::Open(File, TOpenMode::WriteOnlyExclusive, error));
    EXPECT_EQ(error, std::errc::permission_denied);
    // Reading needs no write bit, so the exclusive read still opens. The error left by the refusal
    // above does not matter, since only the returned value is checked.
    EXPECT_TRUE(TFile::Open(File, TOpenMode::ReadOnlyExclusive, error));
    // One write bit for anyone is enough to count as writable.
#ifdef _WIN32  // one read-only attribute: writable only with the owner's write bit
    std::filesystem::permissions(FsPath(File),
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
#else
    std::filesystem::permissions(FsPath(File),
                                 perms::owner_read | perms::group_read | perms::group_write | perms::others_read);
#endif
    EXPECT_TRUE(TFile::Open(File, TOpenMode::ReadWriteShared, error));
}

TEST_F(FileOpenTest, MissingFileGivesTheSystemsError) {
    std::error_code error;
    EXPECT_FALSE(TFile::Open(Folder.Path("missing.html"), TOpenMode::ReadWriteShared, error));
    // Comparing with std::errc goes through the portable error condition, so a system's own code
    // for a missing file matches too. The next line pins the text that users see.
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(error.message(), "No such file or directory");
}

// --- Size, reads and dates ------------------------------------------------------------------

TEST(FileReadTest, ReadsReturnTheCountActuallyRead) {
    TTempFolder folder;
    const std::string path = folder.Path("a.html");
    const std::string bytes = SampleBytes(100000);
    WriteFile(path, bytes);
    auto file = OpenFile(path, TOpenMode::ReadWriteShared);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 100000);

    // Twice the size of the file and filled with a marker, so that a read storing anything beyond
    // the count it returns would change buffer[100000].
    std::vector<char> buffer(200000, '\x55');
    EXPECT_EQ(file->ReadFromStart(buffer.data(), buffer.size()), 100000u);
    EXPECT_EQ(std::string(buffer.data(), 100000), bytes);
    EXPECT_EQ(buffer[100000], '\x55') << "nothing stored past the bytes read";

    // Starts 5 bytes before the end and asks for 10: 100000 - 99995 leaves 5, and that shorter
    // count is a normal result, not an error.
    EXPECT_EQ(file->ReadAt(buffer.data(), 10, 99995), 5u);
    EXPECT_EQ(std::string(buffer.data(), 5), bytes.substr(99995));
    // An offset wholly past the end gives a count of 0 and does not throw.
    EXPECT_EQ(file->ReadAt(buffer.data(), 10, 200000), 0u);
    file->Close();
    file->Close();  // a second close does nothing
}

TEST(FileReadTest, SizeOfFourGibibytesIsReal) {
    TTempFolder folder;
    const std::string path = folder.Path("huge.html");
    WriteFile(path, "");
    // This is 2^32, whose low 32 bits are all zero, so a size squeezed into 32 bits anywhere on
    // the way would come out as 0. The cast comes before the shift because 4 << 30 does not fit a
    // 32-bit int.
    const std::int64_t size = std::int64_t{4} << 30;
    std::filesystem::resize_file(FsPath(path), static_cast<std::uintmax_t>(size));  // sparse: takes no disk space
    auto file = OpenFile(path, TOpenMode::ReadWriteShared);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), size);
    // Filled with ones because the unwritten part of a sparse file reads as zeros: tail[0] turning
    // 0 proves that a byte was really stored.
    char tail[4] = {1, 1, 1, 1};
    // The offset is 4294967294, beyond a signed 32-bit value, so this tests the 64-bit offset of
    // ReadAt as well as the short count: 4 bytes asked for, 2 left.
    EXPECT_EQ(file->ReadAt(tail, 4, size - 2), 2u);
    EXPECT_EQ(tail[0], 0);
}

TEST(FileDateTest, LastWriteStampIsSetAndReadBack) {
    TTempFolder folder;
    const std::string path = folder.Path("a.html");
    WriteFile(path, "x");
    // DOS times count seconds in steps of two, so the even 8 survives the packing. An odd second
    // could not be read back exactly.
    const std::uint32_t stamp = PackDosDateTime({2003, 4, 5, 6, 7, 8});
    {
        auto file = OpenFile(path, TOpenMode::WriteOnlyExclusive);
        ASSERT_TRUE(file);
        file->SetLastWriteDos(stamp);
        // Closed before the date is looked at from outside, so the check sees what remains once
        // the handle is gone.
        file->Close();
    }
    // Read by a helper that does not go through TFile. If only SetLastWriteDos and LastWriteDos
    // were compared, the same mistake in both would cancel out.
    EXPECT_EQ(LastWriteSeconds(path), TimeFromDosDateTime(stamp));
    auto file = OpenFile(path, TOpenMode::ReadWriteShared);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->LastWriteDos(), stamp);
}

// --- Rename that never replaces -------------------------------------------------------------

TEST(RenameNoReplaceTest, MovesTheFileToAFreeName) {
    TTempFolder folder;
    WriteFile(folder.Path("a.html"), "page");
    std::error_code error;
    EXPECT_TRUE(RenameNoReplace(folder.Path("a.html"), folder.Path("a.html.BAK"), error));
    EXPECT_FALSE(error);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html.BAK"}));
    EXPECT_EQ(ReadFile(folder.Path("a.html.BAK")), "page");
}

TEST(RenameNoReplaceTest, NeverOverwritesAnExistingName) {
    TTempFolder folder;
    WriteFile(folder.Path("a.html"), "page");
    WriteFile(folder.Path("a.html.BAK"), "older backup");
    std::error_code error;
    EXPECT_FALSE(RenameNoReplace(folder.Path("a.html"), folder.Path("a.html.BAK"), error));
    // A plain POSIX rename silently replaces an existing target. Here the call must fail with
    // file_exists and leave both files with their old bytes, since the target may be someone's
    // only backup.
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadFile(folder.Path("a.html")), "page");
    EXPECT_EQ(ReadFile(folder.Path("a.html.BAK")), "older backup");
}

TEST(RenameNoReplaceTest, MissingSourceFails) {
    TTempFolder folder;
    std::error_code error;
    EXPECT_FALSE(RenameNoReplace(folder.Path("a.html"), folder.Path("b.html"), error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // The failed rename must not leave an empty b.html behind, for instance from reserving the
    // name first.
    EXPECT_TRUE(folder.Names().empty());
}

// --- Symbolic links -----------------------------------------------------------------------

TEST(ResolveSymbolicLinksTest, FollowsChainsAndRelativeTargets) {
    ZOR_NEEDS_SYMBOLIC_LINKS();
    TTempFolder folder;
    std::filesystem::create_directory(folder.Path("site"));
    WriteFile(folder.Path("site/real.html"), "x");
    std::filesystem::create_symlink("site/real.html", folder.Path("first.html"));
    // Builds a chain: second.html leads to first.html, which leads to site/real.html. The targets
    // are relative, so each counts from the folder of its link and not from the current directory.
    std::filesystem::create_symlink("first.html", folder.Path("second.html"));
    // Both sides go through canonical because the same file may be spelled in several ways, for
    // example when the temporary folder itself lies under a link.
    EXPECT_EQ(std::filesystem::canonical(ResolveSymbolicLinks(folder.Path("second.html"))),
              std::filesystem::canonical(folder.Path("site/real.html")));
    // A path whose last part is no link comes back letter for letter, so here the strings are
    // compared directly.
    EXPECT_EQ(ResolveSymbolicLinks(folder.Path("site/real.html")), folder.Path("site/real.html"));
    // A dangling link still names where its file would be.
    std::filesystem::create_symlink("gone.html", folder.Path("dangling.html"));
    // Compared as text, because canonical throws for a file that does not exist.
    EXPECT_EQ(ResolveSymbolicLinks(folder.Path("dangling.html")), folder.Root.string() + "/gone.html");
}

TEST(ResolveSymbolicLinksTest, LoopOfLinksFails) {
    ZOR_NEEDS_SYMBOLIC_LINKS();
    TTempFolder folder;
    // The links a and b point at each other, so following them never reaches a file. The resolver
    // has to stop and throw, not spin or return one of the two names.
    std::filesystem::create_symlink("b", folder.Path("a"));
    std::filesystem::create_symlink("a", folder.Path("b"));
    try {
        ResolveSymbolicLinks(folder.Path("a"));
        FAIL() << "a loop of links resolved";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::too_many_symbolic_link_levels);
    }
}

// --- Crash-safe replacement ---------------------------------------------------------------

void WriteText(const std::string& path, std::string_view text) {
    // The lambda holds text by reference, so the writing must be done before ReplaceFileContents
    // returns. The tests read the file straight after the call and rely on the same.
    ReplaceFileContents(path, [&](TBufferedWriter& out) { out.Write(text); });
}

TEST(ReplaceFileContentsTest, ReplacesBytesAndKeepsPermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits are POSIX's";
#else
    TTempFolder folder;
    const std::string path = folder.Path("a.html");
    // 0640 and 0604 differ only in which of group and others may read, so swapped bits would show.
    // 0444 has no write bit, yet the file's contents are still replaced. It stands last because a
    // further round's WriteFile would meet a file without write bits.
    for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}, mode_t{0444}}) {
        WriteFile(path, SampleBytes(5000));
        // Set by chmod and not at creation, since the umask would take bits away from a mode given
        // at creation.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const std::string page = SampleBytes(200000, 7);  // more than the writer's own buffer
        WriteText(path, page);
        EXPECT_EQ(ReadFile(path), page);
        EXPECT_EQ(PermissionBits(path), mode);
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html"})) << "no temporary file is left";
    }
#endif
}

TEST(ReplaceFileContentsTest, MissingTargetTakesThePermissionBitsItIsGiven) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits are POSIX's";
#else
    TTempFolder folder;
    WriteFile(folder.Path("a.html.BAK"), "old");
    ASSERT_EQ(::chmod(folder.Path("a.html.BAK").c_str(), 0604), 0);
    // The second path names the file whose permission bits the new one takes, as the target has
    // none of its own yet. 0604 is unlike what a usual umask yields (022 gives 0644), so the match
    // is no accident.
    ReplaceFileContents(folder.Path("a.html"), folder.Path("a.html.BAK"),
                        [](TBufferedWriter& out) { out.Write("new"); });
    EXPECT_EQ(ReadFile(folder.Path("a.html")), "new");
    EXPECT_EQ(PermissionBits(folder.Path("a.html")), 0604u);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html", "a.html.BAK"}));
#endif
}

TEST(ReplaceFileContentsTest, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and permission bits: MinGW's std::filesystem cannot make the links";
#else
    TTempFolder folder;
    std::filesystem::create_directory(folder.Path("site"));
    WriteFile(folder.Path("site/real.html"), "old");
    ASSERT_EQ(::chmod(folder.Path("site/real.html").c_str(), 0600), 0);
    std::filesystem::create_symlink("site/real.html", folder.Path("link.html"));
    // The new file has to take the name of the link's target. Taking the link's own name would
    // turn link.html into a regular file and leave the old page in site/real.html.
    WriteText(folder.Path("link.html"), "new");
    EXPECT_TRUE(IsSymbolicLink(folder.Path("link.html")));
    EXPECT_EQ(std::filesystem::read_symlink(folder.Path("link.html")), "site/real.html");
    EXPECT_EQ(ReadFile(folder.Path("site/real.html")), "new");
    EXPECT_EQ(PermissionBits(folder.Path("site/real.html")), 0600u);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"link.html", "site"}));
#endif
}

TEST(ReplaceFileContentsTest, FailureInsideTheWriterLeavesTheTargetAsItWas) {
    TTempFolder folder;
    const std::string path = folder.Path("a.html");
    WriteFile(path, "original");
    EXPECT_THROW(ReplaceFileContents(path,
                                     [](TBufferedWriter& out) {
                                         // More than the writer's buffer holds, so part of the
                                         // page has already gone to disk when the exception comes.
                                         // The caller must still get the exception, the old page
                                         // must stay and the partial file must go.
                                         out.Write(SampleBytes(300000));
                                         throw std::system_error(std::make_error_code(std::errc::io_error));
                                     }),
                 std::system_error);
    EXPECT_EQ(ReadFile(path), "original");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html"}));
}

TEST(ReplaceFileContentsTest, RealWriteFailureLeavesTheTargetAsItWas) {
#ifdef _WIN32
    GTEST_SKIP()
        << "a file-size limit (RLIMIT_FSIZE) is POSIX's: Windows has nothing that makes a write fail on demand";
#else
    TTempFolder folder;
    const std::string path = folder.Path("a.html");
    const std::string original = SampleBytes(50000);
    WriteFile(path, original);
    try {
        // The limit lies above the original's 50000 bytes and below the new page's 300000, so the
        // write starts and then fails midway. Passing RLIMIT_FSIZE also raises SIGXFSZ, which ends
        // a process by default, so the error can be seen only while that signal is ignored or
        // handled.
        TFileSizeLimit limit(100000);
        WriteText(path, SampleBytes(300000, 3));
        FAIL() << "a write past the file-size limit succeeded";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::file_too_large);
    }
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html"}));
#endif
}

TEST(ReplaceFileContentsTest, MissingFolderFailsWithTheSystemsError) {
    TTempFolder folder;
    try {
        // The missing parent folder is not created on the way: the call throws with the system's
        // own code.
        WriteText(folder.Path("nowhere/a.html"), "x");
        FAIL() << "wrote into a folder that does not exist";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

// --- Temporary files and second names -------------------------------------------------------

using zor::testing::CurrentProcessId;
using zor::testing::EndedProcessId;
using zor::testing::MarkAsOurTemporary;
using zor::testing::OtherRunningProcessId;

// The name alone, for every process number a run may have: one digit (a container's first
// processes) to ten; six letters or digits after it, nothing more or less.
TEST(TemporaryFileTest, NamesAreReadForEveryProcessNumber) {
    const std::pair<const char*, long> temporaries[] = {
        {".zor-1-aB3xY9.tmp", 1},
        {".zor-9-000000.tmp", 9},
        {".zor-42-ZZZZZZ.tmp", 42},
        {".zor-4194304-abcdef.tmp", 4194304},
        {".zor-1234567890-abcdef.tmp", 1234567890},
    };
    for (const auto& [name, number] : temporaries) {
        // No process has this number, so a call that returns true without storing the number fails
        // the next check.
        long pid = -1;
        EXPECT_TRUE(IsTemporaryName(name, pid)) << name;
        EXPECT_EQ(pid, number) << name;
    }
    // Each name breaks one part of the pattern: no number, five or seven characters at the end,
    // eleven digits, a letter in the number, an underscore, a cut or extended ending, no leading
    // dot, no second hyphen.
    for (const char* name : {".zor--aB3xY9.tmp", ".zor-1-aB3xY.tmp", ".zor-1-aB3xY9x.tmp",
                             ".zor-12345678901-abcdef.tmp", ".zor-1x-abcdef.tmp", ".zor-1-abc_ef.tmp",
                             ".zor-1-abcdef.tm", "zor-1-abcdef.tmp", ".zor-1-abcdef.tmp.html", ".zor-1abcdef.tmp"}) {
        long pid = -1;
        EXPECT_FALSE(IsTemporaryName(name, pid)) << name;
    }
}

TEST(TemporaryFileTest, OnlyOurLeftoversOfEndedRunsAreRemoved) {
    TTempFolder folder;
    // Kept in scope until after the clean-up below, so that it stands for a temporary still in
    // use.
    const TTemporaryFile own = CreateTemporaryBeside(folder.Path("page.html"));
    long pid = 0;
    const std::string ownName = std::filesystem::path(own.Name).filename().string();
    ASSERT_TRUE(IsTemporaryName(ownName, pid)) << ownName;
    EXPECT_EQ(pid, CurrentProcessId());

    const std::string stale = ".zor-" + std::to_string(EndedProcessId()) + "-aB3xY9.tmp";
    // Left by an ended run that had this process's id: ids are reused.
    const std::string staleOfOurId = ".zor-" + std::to_string(CurrentProcessId()) + "-eF5vU7.tmp";
    const std::set<std::string> kept = {
        ownName,                                                            // this process still runs
        ".zor-" + std::to_string(OtherRunningProcessId()) + "-aB3xY9.tmp",  // nor has this other one
        ".zor-" + std::to_string(EndedProcessId()) + "-cD4zW8.tmp",         // a user's file: no mark of ours
        ".zor-notes.tmp",
        ".zor-123-abc.tmp",
        "zor-123-aB3xY9.tmp",
        ".zor-123-aB3xY9.tmp.html",
        "page.html",
    };
    for (const std::string& name : kept) {
        if (name != ownName) WriteFile(folder.Path(name), "the user's");
    }
    // The mark our temporaries carry from their creation on.
    for (const std::string& name : {stale, staleOfOurId}) {
        WriteFile(folder.Path(name), "half a page");
        // The mark alone separates the stale file from the kept one ending in cD4zW8: both names
        // have the right form and carry the number of an ended process.
        MarkAsOurTemporary(folder.Path(name));
    }
    // "Folder" has six letters, so this name has the right form too. What keeps it from removal is
    // being a directory.
    std::filesystem::create_directory(folder.Path(".zor-" + std::to_string(EndedProcessId()) + "-Folder.tmp"));

    const std::vector<std::string> removed = RemoveStaleTemporaries(folder.Root.string());
    std::vector<std::string> expected{Utf8(folder.Root) + "/" + stale, Utf8(folder.Root) + "/" + staleOfOurId};
    // The two names differ in their process numbers, which change from run to run, so their order
    // is not known beforehand. The comparison expects the removed names sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    std::set<std::string> left = folder.Names();
    // Each kept name must be erased exactly once, which proves that it is still there. What
    // remains in the set is then the folder alone.
    for (const std::string& name : kept) EXPECT_EQ(left.erase(name), 1u) << name;
    EXPECT_EQ(left.size(), 1u) << "only the folder named like one of ours stays besides";
}

TEST(SecondNameTest, IsALinkNeverReplacesAndTakesTheLinkAnInterruptedRunLeft) {
    TTempFolder folder;
    WriteFile(folder.Path("a.html"), "page");
    bool created = false;
    std::error_code error;
    ASSERT_TRUE(MakeSecondName(folder.Path("a.html"), folder.Path("a.html.BAK"), created, error)) << error.message();
    EXPECT_TRUE(created);
    EXPECT_EQ(ReadFile(folder.Path("a.html.BAK")), "page");

    // The same link again (left by a run that was killed): taken as it is, not made.
    ASSERT_TRUE(MakeSecondName(folder.Path("a.html"), folder.Path("a.html.BAK"), created, error));
    // The call succeeds but has made nothing, so the return value and created must be read
    // separately. The flag was true from the first call, so this also shows that the call sets it
    // to false itself.
    EXPECT_FALSE(created);

    // Another file under the name: refused, both as they were.
    WriteFile(folder.Path("b.html"), "other");
    EXPECT_FALSE(MakeSecondName(folder.Path("b.html"), folder.Path("a.html.BAK"), created, error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadFile(folder.Path("a.html.BAK")), "page");
    EXPECT_EQ(ReadFile(folder.Path("b.html")), "other");
}

TEST(ReplacementBatchTest, NothingMovesBeforeTheCommitAndAnAbandonedBatchLeavesNoFile) {
    TTempFolder folder;
    WriteFile(folder.Path("a.html"), "old a");
    WriteFile(folder.Path("b.html"), "old b");
    const auto writes = [](const char* text) { return [text](TBufferedWriter& out) { out.Write(text); }; };
    {
        TReplacementBatch batch;
        batch.Add(PrepareReplacement(folder.Path("a.html"), {}, writes("new a")));
        batch.Add(PrepareReplacement(folder.Path("b.html"), {}, writes("new b")));
        EXPECT_EQ(ReadFile(folder.Path("a.html")), "old a");
        // Two old pages and two prepared ones make 4 names. The new pages are already written in
        // full, and the commit only has to move them.
        EXPECT_EQ(folder.Names().size(), 4u) << "two pages wait beside their names";
    }
    // The batch above went out of scope without a Commit, and its destructor took the prepared
    // files away.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html", "b.html"}));

    TReplacementBatch batch;
    batch.Add(PrepareReplacement(folder.Path("a.html"), {}, writes("new a")));
    batch.Add(PrepareReplacement(folder.Path("b.html"), {}, writes("new b")));
    ASSERT_TRUE(std::filesystem::remove(FsPath(folder.Path("b.html"))));  // the target may go; the page still lands
    const std::vector<std::error_code> errors = batch.Commit();
    // One code for each Add, two here, and a default error_code means success. The vector keeps a
    // result for every page, so one failure need not hide the others.
    EXPECT_EQ(errors, std::vector<std::error_code>(2));
    EXPECT_EQ(ReadFile(folder.Path("a.html")), "new a");
    EXPECT_EQ(ReadFile(folder.Path("b.html")), "new b");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"a.html", "b.html"}));
}

// Names that come and go while a folder is walked (another run's temporary files) are passed
// over: the walk itself never fails for them, whichever entry of the folder vanished.
TEST(WalkTreeTest, NamesThatVanishMeanwhileDoNotFailTheWalk) {
    TTempFolder folder;
    WriteFile(folder.Path("a.html"), "a");
    WriteFile(folder.Path("b.html"), "b");
    std::atomic<bool> stop = false;
    std::thread churn([&] {
        for (int i = 0; !stop; ++i) {
            // Only eight names, t0 to t7, are used over and over, so entries appear and vanish
            // quickly while the folder stays small.
            const std::string name = folder.Path("t" + std::to_string(i % 8));
            WriteFile(name, "t");
            std::error_code ignored;
            std::filesystem::remove(FsPath(name), ignored);
        }
    });
    int failures = 0;
    // Hitting the moment between listing a name and looking at it is a matter of chance, so the
    // walk is repeated many times.
    for (int walk = 0; walk < 3000; ++walk) {
        for (const TTreeEntry& entry : WalkTree(folder.Path(""), [](std::string_view) { return true; })) {
            // A t-file may turn up in a walk or not, and both are fine. What counts as a failure
            // is an entry reported as unreadable because it had gone.
            if (entry.Kind == TTreeEntryKind::Unreadable) ++failures;
        }
    }
    // Must come before the join, as the churning thread ends only when it sees the flag.
    stop = true;
    churn.join();
    EXPECT_EQ(failures, 0);
}

// A copy: its own file with the source's bytes, bits and dates, in place only at the commit;
// a source that changes meanwhile is left out, and a link or FIFO is never read through.
TEST(PrepareCopyTest, CopyIsItsOwnFileAndTakesItsNameOnlyAtTheCommit) {
    TTempFolder folder;
    // An odd size, 3145745 bytes, so a copy made in blocks of a power of two ends with a partial
    // block.
    const std::string bytes = SampleBytes(3 * 1024 * 1024 + 17);
    WriteFile(folder.Path("image.png"), bytes);
    WriteFile(folder.Path("style.css"), "a { }");
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(folder.Path("out"))));
    WriteFile(folder.Path("out/image.png"), "an older copy");
#ifndef _WIN32
    ASSERT_EQ(::chmod(folder.Path("image.png").c_str(), 0604), 0);
    ASSERT_EQ(::chmod(folder.Path("out/image.png").c_str(), 0640), 0);
#endif

    TReplacementBatch batch;
    TFileIdentity listed;
    std::error_code error;
    // Remembers which file stood under the name when it was listed. PrepareCopy compares this with
    // what it opens, while a nullptr leaves that comparison out.
    ASSERT_TRUE(IdentityOfName(folder.Path("image.png"), listed, error));
    batch.Add(PrepareCopy(folder.Path("image.png"), folder.Path("out/image.png"), &listed));
    batch.Add(PrepareCopy(folder.Path("style.css"), folder.Path("out/style.css"), nullptr));
    batch.Add(PrepareCopy(folder.Path("style.css"), folder.Path("out/again.css"), nullptr));
    EXPECT_EQ(ReadFile(folder.Path("out/image.png")), "an older copy");
    EXPECT_EQ(folder.Names().size(), 3u);  // nothing in the folder given but "out"
    // Changed after both copies were prepared and before the commit. The text grows from 5 to 16
    // bytes, so the change shows in the size even where two writes fall into the same clock tick.
    WriteFile(folder.Path("style.css"), "a { color: red }");
    const std::vector<std::error_code> errors = batch.Commit();
    // The codes come in the order of the Adds, and the two refused copies of style.css do not hold
    // back the image.
    EXPECT_FALSE(errors[0]);
    EXPECT_EQ(errors[1], MakeError(TFileError::CopyChangedMeanwhile));
    EXPECT_EQ(errors[2], MakeError(TFileError::CopyChangedMeanwhile));
    EXPECT_EQ(errors[1].message(), "changed while being copied; left out");

    EXPECT_EQ(ReadFile(folder.Path("out/image.png")), bytes);
#ifndef _WIN32
    EXPECT_EQ(PermissionBits(folder.Path("out/image.png")), 0640u) << "the bits of the file replaced win";
#endif
    TFileIdentity source;
    TFileIdentity copy;
    ASSERT_TRUE(IdentityOfName(folder.Path("image.png"), source, error));
    ASSERT_TRUE(IdentityOfName(folder.Path("out/image.png"), copy, error));
    // A hard link would have the right bytes as well, but would share its identity with the
    // source, and a later edit of one would change the other.
    EXPECT_FALSE(copy.SameFileAs(source));
    EXPECT_EQ(std::filesystem::last_write_time(FsPath(folder.Path("out/image.png"))),
              std::filesystem::last_write_time(FsPath(folder.Path("image.png"))));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"image.png", "out", "style.css"}));

    // Another file than the one listed, a link and a FIFO: refused, nothing made, nothing waited on.
    const auto refusal = [&](const std::string& from, const TFileIdentity* expected) {
        try {
            static_cast<void>(PrepareCopy(from, folder.Path("out/new"), expected));
        } catch (const std::system_error& failure) {
            return failure.code();
        }
        // Reached only if PrepareCopy did not throw. The empty code then differs from the expected
        // one and the caller's check fails.
        return std::error_code();
    };
    TFileIdentity other;
    ASSERT_TRUE(IdentityOfName(folder.Path("style.css"), other, error));
    EXPECT_EQ(refusal(folder.Path("image.png"), &other), MakeError(TFileError::CopyChangedMeanwhile));
#ifndef _WIN32  // links and FIFOs as POSIX makes them; a folder stands for what is no file on Windows
    ASSERT_EQ(::symlink("image.png", folder.Path("link.png").c_str()), 0);
    EXPECT_EQ(refusal(folder.Path("link.png"), nullptr), MakeError(TFileError::SymbolicLink));
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. A PrepareCopy that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(refusal(folder.Path("pipe"), nullptr), MakeError(TFileError::NotRegularFile));
#else
    EXPECT_EQ(refusal(folder.Path("out"), nullptr), MakeError(TFileError::NotRegularFile));
#endif
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out/new")));
    // Only image.png is left in "out": neither the two refused copies of style.css nor the refused
    // calls above left a file or a temporary there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("out")), {}), 1);
}

// A derived copy: the bytes the function writes from the source as it reads it, with the source's
// dates, in place only at the commit; a source that changes meanwhile, or a function that fails,
// leaves nothing.
TEST(PrepareCopyTest, DerivedCopyHoldsWhatTheFunctionWroteFromTheSource) {
    TTempFolder folder;
    const std::string bytes = SampleBytes(200 * 1024 + 3);
    WriteFile(folder.Path("image.png"), bytes);
    WriteFile(folder.Path("style.css"), "a { }");
    // Every byte turned over, read in uneven pieces as a sealing reads them.
    const TDerivedWrite reversed = [](int from, std::uint64_t size, TBufferedWriter& out) {
        // The whole source is gathered before anything is written, because the first byte of the
        // reversed output is the last byte of the input.
        std::string read(static_cast<std::size_t>(size), '\0');
        for (std::size_t at = 0; at < read.size();) {
            // The 204803 bytes come as 26 pieces of 7777 and a last one of 2601. Moving on by the
            // count actually read also copes with shorter reads.
            const std::size_t got = ReadAtOf(from, read.data() + at, std::min<std::size_t>(7777, read.size() - at),
                                             static_cast<std::int64_t>(at));
            // A count of 0 before the end would keep the loop running forever. ASSERT returns from
            // this lambda only, so the test records the failure and goes on after the call.
            ASSERT_GT(got, 0u);
            at += got;
        }
        out.Write(std::string(read.rbegin(), read.rend()));
    };
    TReplacementBatch batch;
    TFileIdentity listed;
    std::error_code error;
    ASSERT_TRUE(IdentityOfName(folder.Path("image.png"), listed, error));
    batch.Add(PrepareDerivedCopy(folder.Path("image.png"), folder.Path("image.sealed"), &listed, reversed));
    batch.Add(PrepareDerivedCopy(folder.Path("style.css"), folder.Path("style.sealed"), nullptr, reversed));
    EXPECT_FALSE(std::filesystem::exists(FsPath(folder.Path("image.sealed"))));
    WriteFile(folder.Path("style.css"), "a { color: red }");
    const std::vector<std::error_code> errors = batch.Commit();
    EXPECT_FALSE(errors[0]);
    EXPECT_EQ(errors[1], MakeError(TFileError::CopyChangedMeanwhile));
    EXPECT_EQ(ReadFile(folder.Path("image.sealed")), std::string(bytes.rbegin(), bytes.rend()));
    EXPECT_EQ(std::filesystem::last_write_time(FsPath(folder.Path("image.sealed"))),
              std::filesystem::last_write_time(FsPath(folder.Path("image.png"))));
    // An exception from the function comes out of PrepareDerivedCopy at once and is not kept for a
    // commit. The list of names below shows that no "failed" file was made.
    EXPECT_THROW(
        static_cast<void>(PrepareDerivedCopy(folder.Path("style.css"), folder.Path("failed"), nullptr,
                                             [](int, std::uint64_t, TBufferedWriter&) {
                                                 throw std::system_error(MakeError(TFileError::ChangedMeanwhile));
                                             })),
        std::system_error);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"image.png", "image.sealed", "style.css"}));
}

#ifdef _WIN32
// In text mode the C runtime would turn each newline byte into two bytes, and the data received
// would no longer match.
int MakePipe(int fds[2]) { return ::_pipe(fds, 1 << 16, _O_BINARY); }
#else
int MakePipe(int fds[2]) { return ::pipe(fds); }
#endif

TEST(FdSink, WritesEverythingThroughAPipe) {
    int fds[2];
    ASSERT_EQ(MakePipe(fds), 0);
    std::string received;
    // The data is 1 MiB, more than a pipe usually holds, so the writer would block forever if
    // nobody read at the same time.
    std::thread reader([&] {
        char block[4096];
        for (ssize_t got; (got = read(fds[0], block, sizeof block)) > 0;)
            received.append(block, static_cast<std::size_t>(got));
    });
    std::string data(1 << 20, '\0');
    // 31 is odd, so i * 31 runs through all 256 byte values in every 256 bytes. Newlines and zeros
    // are among them, and a lost or shifted piece would normally show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
    {
        TFdSink sink(fds[1]);
        sink.WriteAll(data.data(), data.size());
    }
    // The reader sees the end of the data only once the writing end is closed, so this has to come
    // before the join or both threads wait forever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(received, data);
}

TEST(FdSink, WriteErrorsAreRaisedWithErrno) {
    const struct {
        int fd;
        int error;
    } cases[] = {
#ifndef _WIN32  // a device that is always full is Linux's
        {open("/dev/full", O_WRONLY), ENOSPC},
#endif
        {-1, EBADF}};
    // Had the open failed, its fd would be -1 and the write would report EBADF, a misleading
    // result for that row. Only the row that expects EBADF may have no file.
    for (const auto& c : cases) ASSERT_TRUE(c.fd >= 0 || c.error == EBADF) << "no file to write to";
    for (const auto& c : cases) {
        TFdSink sink(c.fd);
        try {
            sink.WriteAll("page", 4);
            ADD_FAILURE() << "no error for fd " << c.fd;
        } catch (const std::system_error& error) {
            // The raw number is compared, so the sink must hand on errno as it was and not a code
            // of its own.
            EXPECT_EQ(error.code().value(), c.error);
        }
    }
    for (const auto& c : cases) {
        if (c.fd >= 0) close(c.fd);
    }
}

}  // namespace
}  // namespace zor::fs
