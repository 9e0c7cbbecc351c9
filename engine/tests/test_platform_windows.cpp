// SPDX-License-Identifier: MIT
#include "test_platform.h"

#include <windows.h>
// tlhelp32.h uses the types windows.h declares.
#include <tlhelp32.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "file_test_support.h"

namespace zor::testing {

long CurrentProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

long OtherRunningProcessId() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) throw std::runtime_error("no process list");
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    long found = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && found == 0;
         more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != 0 && entry.th32ProcessID != ::GetCurrentProcessId())
            found = static_cast<long>(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
    if (found == 0) throw std::runtime_error("no other process");
    return found;
}

// This test program again, running no test, waited for. Its number is not handed to another
// process while this one holds its handle, so the handle is let go only after the wait.
long EndedProcessId() {
    wchar_t self[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) throw std::runtime_error("GetModuleFileNameW");
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=-*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &process)) {
        throw std::runtime_error("CreateProcessW");
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<long>(process.dwProcessId);
}

void MarkAsOurTemporary(const std::string& path) {
    const std::wstring name = FsPath(path).wstring();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !::SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_SYSTEM)) {
        throw std::runtime_error("SetFileAttributesW");
    }
}

// The C runtime reads the zone's names and offsets from TZ and changes to summer time by the
// United States' dates, whatever rule follows; an empty value removes the variable.
TOtherProgramHold::TOtherProgramHold(const std::string& path, bool exclusive) {
    // Held exclusively, the file still lets the test itself read it, as an advisory lock does on
    // POSIX: the engine's opens it is held against ask for writing, or for sharing nothing.
    const HANDLE handle = ::CreateFileW(FsPath(path).wstring().c_str(), GENERIC_READ,
                                        exclusive ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
    Handle = reinterpret_cast<std::intptr_t>(handle);
}

void TOtherProgramHold::Release() {
    if (Handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
    Handle = -1;
}

// Between FILETIME's 100-nanosecond steps since 1601 and seconds since 1970.
constexpr std::int64_t FileTimeSteps = 10'000'000;
constexpr std::int64_t From1601To1970 = 11'644'473'600;

std::int64_t LastWriteSeconds(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(FsPath(path).wstring().c_str(), GetFileExInfoStandard, &data)) {
        throw std::runtime_error("GetFileAttributesExW " + path);
    }
    const auto steps = static_cast<std::int64_t>(static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                                                 data.ftLastWriteTime.dwLowDateTime);
    return steps / FileTimeSteps - From1601To1970;
}

void SetLastWriteSeconds(const std::string& path, std::int64_t seconds) {
    const HANDLE handle = ::CreateFileW(FsPath(path).wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    const auto steps = static_cast<std::uint64_t>((seconds + From1601To1970) * FileTimeSteps);
    FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
    const bool set = ::SetFileTime(handle, nullptr, &time, &time) != 0;
    ::CloseHandle(handle);
    if (!set) throw std::runtime_error("SetFileTime " + path);
}

void SetTimeZone(const char* zone) {
    ::_putenv_s("TZ", zone != nullptr ? zone : "");
    ::_tzset();
}

}  // namespace zor::testing
