// SPDX-License-Identifier: MIT
// POSIX implementation of the engine's file-system layer.
#include "zor/file_system.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zor/dos_time.h"

namespace zor::fs {
namespace {

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::error_code LastError() { return {errno, std::generic_category()}; }

// A file with no write bit at all is read-only for everyone; root would otherwise pass.
bool HasAnyWriteBit(int fd, std::error_code& error) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = LastError();
        return false;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = std::make_error_code(std::errc::permission_denied);
        return false;
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Closes a descriptor on scope exit unless released.
class TDescriptorGuard {
public:
    explicit TDescriptorGuard(int fd) : Fd(fd) {}
    ~TDescriptorGuard() {
        if (Fd >= 0) ::close(Fd);
    }
    TDescriptorGuard(const TDescriptorGuard&) = delete;
    TDescriptorGuard& operator=(const TDescriptorGuard&) = delete;
    int Release() { return std::exchange(Fd, -1); }

private:
    int Fd;
};

// Creates a fresh file in `directory` that no other name refers to; umask applies to 0666.
int CreateTemporaryBeside(const std::string& directory, std::string& name) {
    std::random_device device;
    std::mt19937_64 generator(device());
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 10; ++i) suffix += Digits[generator() % 36];
        name = directory + "/.zor-" + suffix + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) ThrowErrno("create temporary file");
    }
    throw std::system_error(EEXIST, std::generic_category(), "create temporary file");
}

}  // namespace

TFile::~TFile() {
    if (Descriptor >= 0) ::close(Descriptor);
}

TFile::TFile(TFile&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}

TFile& TFile::operator=(TFile&& other) noexcept {
    if (this != &other) {
        if (Descriptor >= 0) ::close(Descriptor);
        Descriptor = std::exchange(other.Descriptor, -1);
    }
    return *this;
}

std::optional<TFile> TFile::Open(const std::string& path, TOpenMode mode, std::error_code& error) {
    error.clear();
    int flags = O_CLOEXEC | O_NOCTTY;
    int lock = LOCK_NB;
    switch (mode) {
        case TOpenMode::ReadWriteShared:
            flags |= O_RDWR;
            lock |= LOCK_SH;
            break;
        case TOpenMode::ReadOnlyExclusive:
            flags |= O_RDONLY;
            lock |= LOCK_EX;
            break;
        case TOpenMode::WriteOnlyExclusive:
            flags |= O_WRONLY;
            lock |= LOCK_EX;
            break;
    }
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    TDescriptorGuard guard(fd);
    if ((flags & O_ACCMODE) != O_RDONLY && !HasAnyWriteBit(fd, error)) return std::nullopt;
    if (::flock(fd, lock) != 0) {
        error = LastError();
        return std::nullopt;
    }
    return TFile(guard.Release());
}

std::int64_t TFile::Size() const {
    struct stat info {};
    if (::fstat(Descriptor, &info) != 0) ThrowErrno("size");
    return static_cast<std::int64_t>(info.st_size);
}

std::size_t TFile::ReadFromStart(void* buffer, std::size_t n) { return ReadAt(buffer, n, 0); }

std::size_t TFile::ReadAt(void* buffer, std::size_t n, std::int64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < n) {
        const ssize_t got = ::pread(Descriptor, bytes + total, n - total, static_cast<off_t>(offset) + static_cast<off_t>(total));
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read");
        }
        if (got == 0) break;  // end of file
        total += static_cast<std::size_t>(got);
    }
    return total;
}

std::uint32_t TFile::LastWriteDos() const {
    struct stat info {};
    if (::fstat(Descriptor, &info) != 0) ThrowErrno("last write time");
    return DosDateTimeFromTime(info.st_mtim.tv_sec);
}

void TFile::SetLastWriteDos(std::uint32_t stamp) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {TimeFromDosDateTime(stamp), 0}};
    if (::futimens(Descriptor, times) != 0) ThrowErrno("set last write time");
}

void TFile::Close() {
    const int fd = std::exchange(Descriptor, -1);
    if (fd >= 0 && ::close(fd) != 0) ThrowErrno("close");
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& error) {
    error.clear();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = LastError();
        return false;
    }
    // The file system cannot rename without replacing: a hard link fails on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = LastError();
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        error = LastError();
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

std::string ResolveSymbolicLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) ThrowErrno("read symbolic link");
        target.resize(static_cast<std::size_t>(length));
        current = (!target.empty() && target.front() == '/') ? target : DirectoryOf(current) + "/" + target;
    }
    throw std::system_error(ELOOP, std::generic_category(), "resolve symbolic link");
}

void ReplaceFileContents(const std::string& path, const std::function<void(TBufferedWriter&)>& write) {
    ReplaceFileContents(path, std::string(), write);
}

void ReplaceFileContents(const std::string& path, const std::string& permissionsFrom,
                         const std::function<void(TBufferedWriter&)>& write) {
    const std::string target = ResolveSymbolicLinks(path);

    struct stat original {};
    bool haveOriginal = ::stat(target.c_str(), &original) == 0;
    if (!haveOriginal && errno != ENOENT) ThrowErrno("stat");
    if (!haveOriginal && !permissionsFrom.empty()) {
        if (::stat(permissionsFrom.c_str(), &original) != 0) ThrowErrno("stat");
        haveOriginal = true;
    }

    const std::string directory = DirectoryOf(target);
    std::string temporary;
    const int fd = CreateTemporaryBeside(directory, temporary);
    TDescriptorGuard guard(fd);
    try {
        if (haveOriginal) {
            // Owner first: a change of owner may clear set-id bits that fchmod then restores.
            // Only root can give the file away; anyone else keeps their own file, so ignore failure.
            if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
                const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
                static_cast<void>(groupOnly);  // not in that group either: the file keeps the user's own
            }
            if (::fchmod(fd, original.st_mode & 07777) != 0) ThrowErrno("set permissions");
        }
        {
            TFdSink sink(fd);
            auto writer = std::make_unique<TBufferedWriter>(sink);
            write(*writer);
            writer->Flush();
        }
        if (::fsync(fd) != 0) ThrowErrno("sync");
        if (::close(guard.Release()) != 0) ThrowErrno("close");
        if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowErrno("rename");
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable; the new contents are in place whether or not this works.
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        (void)::fsync(directoryFd);
        ::close(directoryFd);
    }
}

}  // namespace zor::fs
