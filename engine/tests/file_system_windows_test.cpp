// SPDX-License-Identifier: MIT
// What the file layer does on Windows only: share modes against another program, and
// replacing, backing up and dating files under names beyond ASCII through the wide API, and the
// leftovers of an ended run whose number another process has taken.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_test_support.h"
#include "test_platform.h"
#include "zor/dos_time.h"
#include "zor/file_system.h"

namespace zor::fs {
namespace {

using zor::testing::FsPath;
using zor::testing::MarkAsOurTemporary;
using zor::testing::ReadFile;
using zor::testing::SampleBytes;
using zor::testing::TTempFolder;
using zor::testing::Utf8;
using zor::testing::WriteFile;

// The file held open by "another program" (a handle of this test) with the given sharing.
class THeldFile {
public:
    THeldFile(const std::string& path, DWORD access, DWORD share)
        : Handle(::CreateFileW(FsPath(path).wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeldFile() { Release(); }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle; }
    void Release() {
        if (IsOpen()) ::CloseHandle(Handle);
        Handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE Handle;
};

const char* const Names[] = {"Grüße.html", "страница.html", "页面 ☂.html"};

TEST(WindowsFileTest, FileHeldWithoutSharingIsLockedByAnotherProgram) {
    TTempFolder folder;
    for (const char* name : Names) {
        const std::string path = folder.Path(name);
        WriteFile(path, "page");
        const struct {
            DWORD Access;
            DWORD Share;
            TOpenMode Wanted;
            bool Opens;
        } cases[] = {
            {GENERIC_READ, 0, TOpenMode::ReadOnlyShared, false},
            {GENERIC_READ, 0, TOpenMode::ReadWriteShared, false},
            {GENERIC_READ, FILE_SHARE_READ, TOpenMode::ReadOnlyShared, true},
            {GENERIC_READ, FILE_SHARE_READ, TOpenMode::ReadWriteShared, false},
            {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, TOpenMode::ReadWriteShared, true},
            {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, TOpenMode::WriteOnlyExclusive, false},
            {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, TOpenMode::ReadOnlyExclusive, false},
        };
        for (const auto& c : cases) {
            THeldFile held(path, c.Access, c.Share);
            ASSERT_TRUE(held.IsOpen()) << name;
            std::error_code error;
            auto file = TFile::Open(path, c.Wanted, error);
            EXPECT_EQ(file.has_value(), c.Opens)
                << name << " share " << c.Share << " mode " << static_cast<int>(c.Wanted);
            if (!c.Opens) {
                EXPECT_EQ(error, MakeError(TFileError::LockedByAnotherProgram)) << error.message();
                EXPECT_EQ(error.message(), "locked by another program");
            }
            if (file) file->Close();
            held.Release();
            EXPECT_TRUE(TFile::Open(path, c.Wanted, error))
                << "opens once the other program lets go: " << error.message();
        }
        EXPECT_EQ(ReadFile(path), "page");
    }
}

TEST(WindowsFileTest, ReplaceBackupAndDatesUnderNamesBeyondAscii) {
    TTempFolder folder;
    for (const char* name : Names) {
        const std::string path = folder.Path(name);
        const std::string backup = path + ".BAK";
        WriteFile(path, "the original");

        bool created = false;
        std::error_code error;
        ASSERT_TRUE(MakeSecondName(path, backup, created, error)) << name << ": " << error.message();
        EXPECT_TRUE(created);
        const std::string page = SampleBytes(200000, 5);
        ReplaceFileContents(path, [&](TBufferedWriter& out) { out.Write(page); });
        EXPECT_EQ(ReadFile(path), page);
        EXPECT_EQ(ReadFile(backup), "the original")
            << "the backup is the file as it was, not a second name of the new one";

        // A second run finds the backup there: it is not replaced.
        WriteFile(folder.Path("other.html"), "other");
        EXPECT_FALSE(MakeSecondName(folder.Path("other.html"), backup, created, error));
        EXPECT_EQ(error, std::errc::file_exists);
        EXPECT_EQ(ReadFile(backup), "the original");
        std::filesystem::remove(FsPath(folder.Path("other.html")));

        const std::uint32_t stamp = PackDosDateTime({2004, 2, 29, 23, 59, 58});
        {
            auto file = TFile::Open(path, TOpenMode::WriteOnlyExclusive, error);
            ASSERT_TRUE(file) << error.message();
            file->SetLastWriteDos(stamp);
            file->Close();
        }
        auto file = TFile::Open(path, TOpenMode::ReadOnlyShared, error);
        ASSERT_TRUE(file) << error.message();
        EXPECT_EQ(file->LastWriteDos(), stamp);
        EXPECT_EQ(file->Size(), static_cast<std::int64_t>(page.size()));
        file->Close();
    }
    std::set<std::string> expected;
    for (const char* name : Names) {
        expected.insert(name);
        expected.insert(std::string(name) + ".BAK");
    }
    EXPECT_EQ(folder.Names(), expected) << "no temporary file is left";
}

// A reparse point (a symbolic link made by the system) is never read through.
TEST(WindowsFileTest, SymbolicLinkIsNeverReadThrough) {
    TTempFolder folder;
    WriteFile(folder.Path("Grüße.html"), "page");
    const std::wstring link = FsPath(folder.Path("Verknüpfung.html")).wstring();
    const std::wstring target = FsPath(folder.Path("Grüße.html")).wstring();
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "the system makes no symbolic link here (error " << ::GetLastError() << ")";
    }
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "the link made shows as no reparse point here (wine 8), attributes " << attributes << ", error "
                     << ::GetLastError();
    }
    try {
        static_cast<void>(PrepareCopy(folder.Path("Verknüpfung.html"), folder.Path("copy.html"), nullptr));
        ADD_FAILURE() << "a link was copied through";
    } catch (const std::system_error& failure) {
        EXPECT_EQ(failure.code(), MakeError(TFileError::SymbolicLink));
    }
    EXPECT_FALSE(std::filesystem::exists(FsPath(folder.Path("copy.html"))));
}

// This test program again, started suspended, so that it runs until it is ended here.
class TSuspendedProcess {
public:
    TSuspendedProcess() {
        wchar_t self[MAX_PATH];
        if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return;
        std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &Process)) {
            Process = {};
        }
    }
    ~TSuspendedProcess() {
        if (Process.hProcess == nullptr) return;
        ::TerminateProcess(Process.hProcess, 1);
        ::WaitForSingleObject(Process.hProcess, INFINITE);
        ::CloseHandle(Process.hThread);
        ::CloseHandle(Process.hProcess);
    }
    TSuspendedProcess(const TSuspendedProcess&) = delete;
    TSuspendedProcess& operator=(const TSuspendedProcess&) = delete;
    bool Started() const { return Process.hProcess != nullptr; }
    long Id() const { return static_cast<long>(Process.dwProcessId); }

private:
    PROCESS_INFORMATION Process{};
};

// A name cannot be replaced while another program has the file open, whatever it shares (wine), or
// without sharing deletion (Windows): a scanner or another run listing the folder holds it for a
// moment, and the page then takes its name once it is let go. One held longer fails the page and
// leaves the file as it is.
TEST(WindowsFileTest, TargetOpenedForAMomentByAnotherProgramIsStillReplaced) {
    TTempFolder folder;
    const std::string path = folder.Path("Grüße.html");
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go after a moment" : "held throughout");
        WriteFile(path, "the original");
        THeldFile held(path, FILE_READ_ATTRIBUTES | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.IsOpen()) << ::GetLastError();
        std::thread other;
        if (letGo) {
            other = std::thread([&held] {
                ::Sleep(300);
                held.Release();
            });
        }
        std::error_code error;
        try {
            ReplaceFileContents(path, [](TBufferedWriter& out) { out.Write("the page"); });
        } catch (const std::system_error& failure) {
            error = failure.code();
        }
        if (other.joinable()) other.join();
        held.Release();
        EXPECT_EQ(!error, letGo) << error.message();
        EXPECT_EQ(ReadFile(path), letGo ? "the page" : "the original");
        EXPECT_EQ(folder.Names(), std::set<std::string>{"Grüße.html"}) << "no temporary file is left";
    }
}

// A run holds each of its temporaries open for writing until it is done with it; a leftover is one
// that no program holds so. Neither the number in the name tells (the number of the run that left it
// is another process's now: wine hands an ended run's number on at once, and that run's last write
// may come after the handing on), nor the file's dates (a copy being written has its source's).
TEST(WindowsFileTest, LeftoverIsATemporaryNoProgramHoldsOpenForWriting) {
    TTempFolder folder;
    const TSuspendedProcess running;
    ASSERT_TRUE(running.Started()) << ::GetLastError();
    const std::string number = std::to_string(running.Id());
    ::Sleep(50);
    const std::string leftover = ".zor-" + number + "-hJ7kL8.tmp";
    const std::string copying = ".zor-" + number + "-mN9pQ1.tmp";
    for (const std::string& name : {leftover, copying}) {
        WriteFile(folder.Path(name), "half a page");
        MarkAsOurTemporary(folder.Path(name));
    }
    // As CreateTemporaryBeside holds it.
    const THeldFile writing(folder.Path(copying), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_TRUE(writing.IsOpen()) << ::GetLastError();
    FILETIME source{};  // 1 January 2001, long before the run started
    source.dwHighDateTime = 0x01C07385;
    source.dwLowDateTime = 0xC89DC000;
    ASSERT_TRUE(::SetFileTime(writing.Get(), &source, &source, &source)) << ::GetLastError();

    const std::string root = Utf8(folder.Root);
    EXPECT_EQ(RemoveStaleTemporaries(root), std::vector<std::string>{root + "/" + leftover});
    EXPECT_EQ(folder.Names(), std::set<std::string>{copying});
}

}  // namespace
}  // namespace zor::fs
