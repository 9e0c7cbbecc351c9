// SPDX-License-Identifier: MIT
#pragma once
// What the file-system layer shares between its platform-independent part (file_system.cpp) and
// the one file per platform that CMake picks (file_system_posix.cpp or file_system_windows.cpp).
#include <ctime>
#include <string_view>

namespace zor::fs {

// A temporary file is named ".zor-PID-XXXXXX.tmp".
inline constexpr std::string_view TemporaryPrefix = ".zor-";
inline constexpr std::string_view TemporarySuffix = ".tmp";

// Closes a descriptor as the platform's C library does; 0, or -1 with errno set.
int CloseDescriptor(int fd);

// The moment `t` in the local time zone; false for a moment no calendar holds.
bool LocalTimeOf(std::time_t t, std::tm& local);

}  // namespace zor::fs
