// SPDX-License-Identifier: MIT
// Copies of files taken as they are (a site's style sheets, images, scripts), prepared to take
// their names together with the pages of a run.
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zor/file_system.h"

namespace zor::fs {
namespace {

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// The bytes by read and write, where the kernel copies nothing itself; from the start.
void CopyByReading(int from, int to) {
    constexpr std::size_t BlockSize = std::size_t{128} * 1024;
    const std::unique_ptr<char[]> buffer(new char[BlockSize]);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, buffer.get(), BlockSize, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read");
        }
        if (got == 0) return;
        WriteAll(to, buffer.get(), static_cast<std::size_t>(got));
        offset += got;
    }
}

// Shares the blocks where the file system can, else lets the kernel copy them, else reads them.
void CopyBytes(int from, int to) {
    if (::ioctl(to, FICLONE, from) == 0) return;
    off_t in = 0;
    off_t out = 0;
    for (bool first = true;; first = false) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, std::size_t{1} << 30, 0);
        if (copied > 0) continue;
        if (copied == 0) return;
        if (errno == EINTR) continue;
        // Not between these two files or on this system: nothing was copied yet, so start over.
        if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)) {
            CopyByReading(from, to);
            return;
        }
        ThrowErrno("copy");
    }
}

}  // namespace

TPreparedFile PrepareCopy(const std::string& source, const std::string& target, const TFileIdentity* listed) {
    // Not waited on: a FIFO swapped in is refused below, never read from.
    TDescriptor from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!from.IsOpen()) {
        if (errno == ELOOP) throw std::system_error(MakeError(TFileError::SymbolicLink));
        ThrowErrno("open");
    }
    struct stat info {};
    if (::fstat(from.Get(), &info) != 0) ThrowErrno("stat");
    if (!S_ISREG(info.st_mode)) throw std::system_error(MakeError(TFileError::NotRegularFile));
    const TFileIdentity before = IdentityOf(from.Get());
    if (listed && !before.SameFileAs(*listed)) throw std::system_error(MakeError(TFileError::CopyChangedMeanwhile));

    // The bits of a file already at the name win, as they do for a page written there.
    struct stat owner = info;
    struct stat existing {};
    const bool replaces = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (replaces) owner = existing;

    TPreparedFile prepared;
    prepared.Target = target;
    prepared.Temporary = CreateTemporaryBeside(target);
    const int to = prepared.Temporary.File.Get();
    try {
        // Owner first: a change of owner may clear set-id bits that fchmod then restores. Only
        // root can give the file away; anyone else keeps their own file.
        if (replaces && ::fchown(to, owner.st_uid, owner.st_gid) != 0) {
            const int groupOnly = ::fchown(to, static_cast<uid_t>(-1), owner.st_gid);
            static_cast<void>(groupOnly);  // not in that group either: the copy keeps the user's own
        }
        // A copy of a file of another user's keeps no set-id bit of theirs.
        const mode_t bits = replaces ? owner.st_mode & 07777 : info.st_mode & 0777;
        if (::fchmod(to, bits) != 0) ThrowErrno("set permissions");
        CopyBytes(from.Get(), to);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::futimens(to, times) != 0) ThrowErrno("set dates");
        const TFileIdentity after = IdentityOf(from.Get());
        if (!(after == before)) throw std::system_error(MakeError(TFileError::CopyChangedMeanwhile));
        prepared.Watched = source;
        prepared.Expected = after;
        prepared.WhenChanged = TFileError::CopyChangedMeanwhile;
    } catch (...) {
        ::unlink(prepared.Temporary.Name.c_str());
        throw;
    }
    return prepared;
}

}  // namespace zor::fs
