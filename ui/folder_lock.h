// SPDX-License-Identifier: MIT
#pragma once
// The folder lock `zor` takes while it protects or restores, taken by the window too: a page or
// an original is written, and a backup named, by one of them at a time.
#include <QString>

#include "zor/file_system.h"

// Locks the folder that receives what is written for the file at `path`, for as long as `locks`
// holds it; waits as `zor` waits. Empty on success, else why not, in words for the user.
QString LockFolderOfFile(zor::fs::TFolderLocks& locks, const QString& path);
