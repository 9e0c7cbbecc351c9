// SPDX-License-Identifier: MIT
#pragma once
// What the file-system layer's policy (file_system.cpp: the order of the steps, which failures
// are refused how, what a walk takes and a sweep removes) asks of the one file per platform that
// CMake picks (file_system_posix.cpp or file_system_windows.cpp): system calls, each doing one
// thing, and the few facts in which the systems differ.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "zor/file_system.h"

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

namespace platform {

// --- What the systems do differently.

// One call makes every file written on a file system durable (syncfs).
bool SyncsWholeFileSystem();
// A rename is on the disk when it returns (MOVEFILE_WRITE_THROUGH): no folder is synced after it.
bool RenamesAreDurable();
// A temporary's mark is taken off through its open handle once the file holds its name (the
// Windows "system" attribute); elsewhere the mark stays and the file is closed before the rename.
bool UnmarksOnceNamed();

// --- Files.

// The file system the open file is on; false when that cannot be told.
bool FileSystemOf(int fd, std::uint64_t& device);
// Makes the bytes of every file on the open file's file system durable; false on failure.
bool SyncFileSystem(int fd);
// Makes the open file's bytes durable; throws std::system_error ("sync").
void MakeDurable(int fd);
// Takes a temporary's mark off the file open at fd, which holds its name by now. A failure
// leaves the mark, and is no failure of the run.
void Unmark(int fd) noexcept;
// Renames `from` over `to`. False with `error` on failure; `briefly` then tells a failure that
// passes by itself (another program holds `to` open at that moment) from one that stays.
bool RenameOver(const std::string& from, const std::string& to, std::error_code& error, bool& briefly);

// --- Folders.

// A folder opened to sync the names made in it; not open when it cannot be.
TDescriptor OpenFolderToSync(const std::string& path);
// Syncs the open folder's names; a failure costs durability only.
void SyncFolder(int fd) noexcept;

}  // namespace platform
}  // namespace zor::fs
