// SPDX-License-Identifier: MIT
#include "folder_lock.h"

#include "toolkit/text.h"
#include "zor/problem.h"

QString LockFolderOfFile(zor::fs::TFolderLocks& locks, const QString& path) {
    std::error_code error;
    if (locks.LockFolderOfFile(toolkit::NativePath(path), zor::fs::FolderLockWaitMilliseconds, error)) return {};
    return QString::fromLocal8Bit(zor::ReasonText(error));
}
