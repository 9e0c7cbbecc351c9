// SPDX-License-Identifier: MIT
#pragma once
// What the file-system layer shares between its platform-independent part (file_system.cpp) and
// the one file per platform that CMake picks (file_system_posix.cpp or file_system_windows.cpp).
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zor::fs {

// A temporary file is named ".zor-PID-XXXXXX.tmp".
inline constexpr std::string_view TemporaryPrefix = ".zor-";
inline constexpr std::string_view TemporarySuffix = ".tmp";

// The temporaries this process made, by file name. A leftover named with this process's id that
// is not among them was left by an ended process that had the same id (ids are reused: under
// wine or in a fresh container the next run often gets the same one), so it is swept like any
// other run's; our own stay until they are put in place.
void NoteOwnTemporary(const std::string& path);
bool IsOwnTemporary(std::string_view fileName);  // a name without its folder

// The folder names of a path below a tree's root, split at any of `separators`, empty names and
// "." left out. False, with the error of a link out of the tree, for a "..": never up and out.
bool FolderNamesBelow(const std::string& relativeFolder, std::string_view separators, std::vector<std::string>& names,
                      std::error_code& error);

// Closes a descriptor as the platform's C library does; 0, or -1 with errno set.
int CloseDescriptor(int fd);

// The moment `t` in the local time zone; false for a moment no calendar holds.
bool LocalTimeOf(std::time_t t, std::tm& local);

}  // namespace zor::fs
