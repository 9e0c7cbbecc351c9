// SPDX-License-Identifier: MIT
#pragma once
// Whether a file holds a protected page, as the window tells it ("stated"), and as a run that
// must not leave a page in clear tells it.
#include <string>

#include "zor/detector.h"
#include "zor/file_system.h"
#include "zor/restore.h"

namespace zor::cli {

// The size probe and the detector's marker search, as the window runs them on a chosen file.
// A file that cannot be opened or read is not stated. Throws std::system_error as the detector does.
bool IsProtectedPageOnDisk(const std::string& path);
// The same, telling which page the file holds.
TDetectedFormat ProtectedPageFormatOnDisk(const std::string& path);

// Stated, and read by the page parser as a protected page: markers alone (a comment holding them)
// do not make a page protected.
bool HoldsProtectedPage(const std::string& path);

// What check and restore say of a file they cannot open for reading: "not a regular file", or
// "cannot be read (REASON)".
std::string UnreadableText(const std::error_code& error);

// Why `zor restore` refuses the file before it asks for a password (not a page, a damaged page,
// unreadable), in its words, or nothing. `needsPassword` is false for an "only crypt" page.
std::string RestoreRefusalOnDisk(const std::string& path, bool& needsPassword);
// The same for a file already open, read through its handle (check opens for reading only).
std::string RestoreRefusalOfOpenFile(fs::TFile& file, bool& needsPassword);

}  // namespace zor::cli
