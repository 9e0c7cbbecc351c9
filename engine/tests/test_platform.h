// SPDX-License-Identifier: MIT
#pragma once
// What the file tests need of the system beyond the engine's own layer, one file per platform
// (test_platform_posix.cpp, test_platform_windows.cpp).
#include <cstdint>
#include <string>

namespace zor::testing {

long CurrentProcessId();
// A process that is still running and is not this one.
long OtherRunningProcessId();
// The number of a process that has ended: a child that exited and was waited for.
long EndedProcessId();
// Gives a file the mark this program's temporary files carry from their creation on.
void MarkAsOurTemporary(const std::string& path);
// The file held open by another program until released: exclusively (POSIX: an exclusive
// flock; Windows: an open that shares nothing), or shared (a shared flock; an open that shares
// reading and writing). Throws std::runtime_error when the file cannot be held so.
class TOtherProgramHold {
public:
    TOtherProgramHold(const std::string& path, bool exclusive);
    ~TOtherProgramHold() { Release(); }
    TOtherProgramHold(const TOtherProgramHold&) = delete;
    TOtherProgramHold& operator=(const TOtherProgramHold&) = delete;
    void Release();

private:
    std::intptr_t Handle = -1;
};

// The file's last write, in whole seconds since 1970; set to `seconds`. Throw std::runtime_error.
std::int64_t LastWriteSeconds(const std::string& path);
void SetLastWriteSeconds(const std::string& path, std::int64_t seconds);

// Sets the TZ variable (unsets it for nullptr) and makes the C library read it again.
void SetTimeZone(const char* zone);

}  // namespace zor::testing
