// SPDX-License-Identifier: MIT
// The bytes of copies of files taken as they are (a site's style sheets, images, scripts).
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system_platform.h"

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

void platform::CopyContents(const TDescriptor& from, int to) { CopyBytes(from.Get(), to); }

}  // namespace zor::fs
