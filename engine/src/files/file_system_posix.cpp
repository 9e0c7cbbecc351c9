// SPDX-License-Identifier: MIT
// The engine's file-system layer on POSIX systems (Linux first: renameat2, O_TMPFILE, syncfs).
#include "zor/file_system.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "files/file_system_platform.h"
#include "zor/dos_time.h"
#include "zor/problem.h"

namespace zor::fs {
namespace {

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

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

// Only a regular file is ever opened for use; anything else is refused before it is touched.
bool IsRegularFile(const std::string& path, std::error_code& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = LastError();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = MakeError(TFileError::NotRegularFile);
        return false;
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

TFileIdentity IdentityFromStat(const struct stat& info) {
    TFileIdentity identity;
    identity.Device = static_cast<std::uint64_t>(info.st_dev);
    identity.Inode = static_cast<std::uint64_t>(info.st_ino);
    identity.Size = static_cast<std::int64_t>(info.st_size);
    identity.ModifiedSeconds = info.st_mtim.tv_sec;
    identity.ModifiedNanoseconds = info.st_mtim.tv_nsec;
    identity.ChangedSeconds = info.st_ctim.tv_sec;
    identity.ChangedNanoseconds = info.st_ctim.tv_nsec;
    return identity;
}

// The mark that tells a temporary file of ours from a user's file of a similar name.
constexpr const char* TemporaryMarkName = "user.zor.temporary";
constexpr std::string_view TemporaryMarkValue = "zor";

bool CarriesTemporaryMark(int fd) {
    char value[16] = {};
    const ssize_t length = ::fgetxattr(fd, TemporaryMarkName, value, sizeof value);
    return length == static_cast<ssize_t>(TemporaryMarkValue.size()) &&
           std::string_view(value, static_cast<std::size_t>(length)) == TemporaryMarkValue;
}

// Syncs a folder so that the names just made or renamed in it last; a failure costs nothing
// more than that durability, the names themselves are in place.
void SyncDirectory(const std::string& directory) {
    TDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen()) (void)::fsync(folder.Get());
}

// Makes the renames in `folders` durable: each folder synced once, or, where the batch was
// synced by file system and touched several folders, each file system synced once more.
void SyncFolders(const std::set<std::string>& folders, bool byFileSystem) {
    if (byFileSystem && folders.size() > 1) {
        std::set<dev_t> devices;
        for (const std::string& folder : folders) {
            TDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat info {};
            if (!opened.IsOpen() || ::fstat(opened.Get(), &info) != 0) {
                (void)::fsync(opened.Get());
                continue;
            }
            if (devices.insert(info.st_dev).second && ::syncfs(opened.Get()) != 0) (void)::fsync(opened.Get());
        }
        return;
    }
    for (const std::string& folder : folders) SyncDirectory(folder);
}

// A copy of the file at `path` under `name`, written beside it under a temporary name, with the
// same permission bits and dates, synced, then given the name (never replacing one).
bool CopyUnderNewName(const std::string& path, const std::string& name, std::error_code& error) {
    TDescriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source.IsOpen()) {
        error = LastError();
        return false;
    }
    struct stat info {};
    if (::fstat(source.Get(), &info) != 0) {
        error = LastError();
        return false;
    }
    try {
        TTemporaryFile copy = CreateTemporaryBeside(name);
        try {
            constexpr std::size_t BlockSize = std::size_t{64} * 1024;
            std::unique_ptr<char[]> buffer(new char[BlockSize]);
            for (;;) {
                const ssize_t got = ::read(source.Get(), buffer.get(), BlockSize);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    ThrowErrno("read");
                }
                if (got == 0) break;
                WriteAll(copy.File.Get(), buffer.get(), static_cast<std::size_t>(got));
            }
            (void)::fchmod(copy.File.Get(), info.st_mode & 07777);
            const struct timespec times[2] = {info.st_atim, info.st_mtim};
            (void)::futimens(copy.File.Get(), times);
            if (::fdatasync(copy.File.Get()) != 0) ThrowErrno("sync");
            copy.File.Close();
            if (!RenameNoReplace(copy.Name, name, error)) {
                ::unlink(copy.Name.c_str());
                return false;
            }
        } catch (...) {
            ::unlink(copy.Name.c_str());
            throw;
        }
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
    return true;
}

}  // namespace

int CloseDescriptor(int fd) { return ::close(fd); }

void WriteAll(int fd, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = ::write(fd, bytes, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write");
        }
        if (written == 0) {
            // No progress and no error: the device is full in all but name.
            throw std::system_error(ENOSPC, std::generic_category(), "write");
        }
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string JoinedPath(const std::string& folder, const std::string& relative) {
    return folder.empty() || folder.back() == '/' ? folder + relative : folder + "/" + relative;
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
        case TOpenMode::ReadOnlyShared:
            flags |= O_RDONLY;
            lock |= LOCK_SH;
            break;
    }
    // Looked at before the open, so that a device or a FIFO is never opened for writing; the
    // open itself does not wait (a FIFO swapped in meanwhile), and what it opened is checked again.
    if (!IsRegularFile(path, error)) return std::nullopt;
    TDescriptor guard(::open(path.c_str(), flags | O_NONBLOCK));
    if (!guard.IsOpen()) {
        error = LastError();
        return std::nullopt;
    }
    const int fd = guard.Get();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = MakeError(TFileError::NotRegularFile);
        return std::nullopt;
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = LastError();
        return std::nullopt;
    }
    if ((flags & O_ACCMODE) != O_RDONLY && !HasAnyWriteBit(fd, error)) return std::nullopt;
    if (::flock(fd, lock) != 0) {
        error = LastError();
        return std::nullopt;
    }
    return TFile(std::move(guard));
}

TFileIdentity IdentityOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowErrno("stat");
    return IdentityFromStat(info);
}

bool IdentityOfName(const std::string& path, TFileIdentity& identity, std::error_code& error) {
    error.clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        error = LastError();
        return false;
    }
    identity = IdentityFromStat(info);
    return true;
}

std::int64_t SizeOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowErrno("size");
    return static_cast<std::int64_t>(info.st_size);
}

std::uint32_t LastWriteDosOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowErrno("last write time");
    return DosDateTimeFromTime(info.st_mtim.tv_sec);
}

void SetLastWriteDosOf(int fd, std::uint32_t stamp) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {TimeFromDosDateTime(stamp), 0}};
    if (::futimens(fd, times) != 0) ThrowErrno("set last write time");
}

std::uint64_t TFile::LinkCount() const {
    struct stat info {};
    if (::fstat(Descriptor.Get(), &info) != 0) ThrowErrno("link count");
    return static_cast<std::uint64_t>(info.st_nlink);
}

std::size_t TFile::ReadAt(void* buffer, std::size_t n, std::int64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < n) {
        const ssize_t got =
            ::pread(Descriptor.Get(), bytes + total, n - total, static_cast<off_t>(offset) + static_cast<off_t>(total));
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read");
        }
        if (got == 0) break;  // end of file
        total += static_cast<std::size_t>(got);
    }
    return total;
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
        if (target.empty() || target.front() != '/') target.insert(0, DirectoryOf(current) + '/');
        current = std::move(target);
    }
    throw std::system_error(ELOOP, std::generic_category(), "resolve symbolic link");
}

void RemoveName(const std::string& path) { (void)::unlink(path.c_str()); }

namespace {

// Six letters or digits for a temporary's name, from the system's random source.
std::string RandomNameLetters() {
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) ThrowErrno("getrandom");
    std::string letters;
    for (const unsigned char byte : bytes) letters += Letters[byte % Letters.size()];
    return letters;
}

// A file made without a name, marked, and only then named: a run killed at any moment leaves no
// unmarked temporary that a later run could not tell from a user's file. Empty where the file
// system makes no nameless files or keeps no extended attributes.
TTemporaryFile CreateMarkedTemporary(const std::string& folder, const std::string& stem) {
    TDescriptor file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.IsOpen()) return {};
    if (::fsetxattr(file.Get(), TemporaryMarkName, TemporaryMarkValue.data(), TemporaryMarkValue.size(), 0) != 0)
        return {};
    const std::string handle = "/proc/self/fd/" + std::to_string(file.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + RandomNameLetters() + std::string(TemporarySuffix);
        // linkat never replaces a name that exists.
        if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return {std::move(name), std::move(file)};
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

TTemporaryFile CreateTemporaryBeside(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    const std::string stem = folder + "/" + std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-";
    TTemporaryFile temporary = CreateMarkedTemporary(folder, stem);
    if (temporary.File.IsOpen()) {
        NoteOwnTemporary(temporary.Name);
        return temporary;
    }
    temporary.Name = stem + "XXXXXX" + std::string(TemporarySuffix);
    const int fd = ::mkostemps(temporary.Name.data(), static_cast<int>(TemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0) ThrowErrno("create temporary file");
    temporary.File = TDescriptor(fd);
    NoteOwnTemporary(temporary.Name);
    // Without the mark (a file system without extended attributes) a leftover is never swept:
    // better a stray file than a user's file removed.
    (void)::fsetxattr(fd, TemporaryMarkName, TemporaryMarkValue.data(), TemporaryMarkValue.size(), 0);
    return temporary;
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& directory) {
    std::vector<std::string> removed;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(directory.c_str()), ::closedir);
    if (!folder) return removed;
    const int folderFd = ::dirfd(folder.get());
    while (const dirent* entry = ::readdir(folder.get())) {
        long pid = 0;
        if (!IsTemporaryName(entry->d_name, pid)) continue;
        // A process that still runs keeps its files: ours, or another run's.
        if (pid <= 0) continue;
        if (pid == ::getpid()) {
            if (IsOwnTemporary(entry->d_name)) continue;
        } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue;
        }
        TDescriptor file(::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!CarriesTemporaryMark(file.Get())) continue;
        struct stat named {};
        // The name must still be the file that carries the mark.
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, info)) continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0) removed.push_back(directory + "/" + entry->d_name);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

TPreparedFile PrepareReplacement(const std::string& path, const std::string& permissionsFrom,
                                 const std::function<void(TBufferedWriter&)>& write) {
    TPreparedFile prepared;
    prepared.Target = ResolveSymbolicLinks(path);

    struct stat original {};
    bool haveOriginal = ::stat(prepared.Target.c_str(), &original) == 0;
    if (!haveOriginal && errno != ENOENT) ThrowErrno("stat");
    if (!haveOriginal && !permissionsFrom.empty()) {
        if (::stat(permissionsFrom.c_str(), &original) != 0) ThrowErrno("stat");
        haveOriginal = true;
    }

    prepared.Temporary = CreateTemporaryBeside(prepared.Target);
    const int fd = prepared.Temporary.File.Get();
    try {
        if (haveOriginal) {
            // Owner first: a change of owner may clear set-id bits that fchmod then restores.
            // Only root can give the file away; anyone else keeps their own file, so ignore failure.
            if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
                const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
                static_cast<void>(groupOnly);  // not in that group either: the file keeps the user's own
            }
            if (::fchmod(fd, original.st_mode & 07777) != 0) ThrowErrno("set permissions");
        } else {
            // mkostemps makes 0600; a new file gets what the umask allows of 0666.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            if (::fchmod(fd, 0666 & ~mask) != 0) ThrowErrno("set permissions");
        }
        TFdSink sink(fd);
        TBufferedWriter writer(sink);
        write(writer);
        writer.Flush();
    } catch (...) {
        ::unlink(prepared.Temporary.Name.c_str());
        throw;
    }
    return prepared;
}

std::vector<std::error_code> TReplacementBatch::Commit() {
    std::vector<std::error_code> errors(Files.size());
    // A batch is made durable with one syncfs per file system, which writes the whole batch in
    // one go, instead of a sync per file; one file alone keeps its own fdatasync. Where syncfs
    // fails, each file is synced on its own, so a file is renamed only once its bytes are durable.
    bool synced = false;
    if (Files.size() > 1) {
        synced = true;
        std::set<dev_t> devices;
        for (const TPreparedFile& file : Files) {
            struct stat info {};
            if (::fstat(file.Temporary.File.Get(), &info) != 0) {
                synced = false;
                break;
            }
            if (devices.insert(info.st_dev).second && ::syncfs(file.Temporary.File.Get()) != 0) synced = false;
        }
    }
    std::set<std::string> folders;
    for (std::size_t i = 0; i < Files.size(); ++i) {
        TPreparedFile& file = Files[i];
        try {
            if (!synced && ::fdatasync(file.Temporary.File.Get()) != 0) ThrowErrno("sync");
            file.Temporary.File.Close();
            if (!file.Watched.empty()) {
                TFileIdentity now;
                std::error_code watchError;
                if (!IdentityOfName(file.Watched, now, watchError) || !(now == file.Expected)) {
                    throw std::system_error(MakeError(file.WhenChanged));
                }
            }
            if (::rename(file.Temporary.Name.c_str(), file.Target.c_str()) != 0) ThrowErrno("rename");
            file.Temporary.Name.clear();
            folders.insert(DirectoryOf(file.Target));
        } catch (const std::system_error& failure) {
            errors[i] = failure.code();
            ::unlink(file.Temporary.Name.c_str());
            file.Temporary.Name.clear();
            if (!file.RemoveOnFailure.empty()) ::unlink(file.RemoveOnFailure.c_str());
        }
    }
    SyncFolders(folders, synced);
    Files.clear();
    return errors;
}

bool MakeSecondName(const std::string& path, const std::string& name, bool& created, std::error_code& error) {
    error.clear();
    created = false;
    if (::link(path.c_str(), name.c_str()) == 0) {
        created = true;
        return true;
    }
    const int linkError = errno;
    if (linkError == EEXIST) {
        struct stat existing {};
        struct stat file {};
        if (::lstat(name.c_str(), &existing) == 0 && ::stat(path.c_str(), &file) == 0 && SameFile(existing, file)) {
            return true;
        }
        error = {EEXIST, std::generic_category()};
        return false;
    }
    // No hard links here (another file system, or links to others' files forbidden): a copy.
    if (linkError != EPERM && linkError != EMLINK && linkError != EOPNOTSUPP && linkError != EXDEV) {
        error = {linkError, std::generic_category()};
        return false;
    }
    if (!CopyUnderNewName(path, name, error)) return false;
    created = true;
    return true;
}

namespace {

// True for "." and "..", which a walk never takes.
bool IsDotName(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

void WalkFolder(int folderFd, const std::string& relative, const std::function<bool(std::string_view)>& wanted,
                std::vector<TTreeEntry>& entries) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) ThrowErrno("dup");
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(listFd), ::closedir);
    if (!folder) {
        ::close(listFd);
        ThrowErrno("open folder");
    }
    std::vector<std::string> subfolders;
    for (;;) {
        // Cleared before each read: an entry passed over below (gone meanwhile) leaves its errno,
        // which must not read as a failure of the listing that ends after it.
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) break;
        if (IsDotName(entry->d_name)) continue;
        const std::string name = entry->d_name;
        const std::string below = relative.empty() ? name : std::string(relative).append("/").append(name);
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISDIR(info.st_mode)) {
            subfolders.push_back(name);
        } else if (S_ISREG(info.st_mode)) {
            if (wanted(name)) entries.push_back({TTreeEntryKind::File, below, IdentityFromStat(info), {}});
        } else if (S_ISLNK(info.st_mode)) {
            struct stat pointed {};
            const bool toFolder = ::fstatat(folderFd, entry->d_name, &pointed, 0) == 0 && S_ISDIR(pointed.st_mode);
            if (toFolder || wanted(name)) entries.push_back({TTreeEntryKind::SymbolicLink, below, {}, {}});
        }
    }
    if (errno != 0) ThrowErrno("read folder");
    for (const std::string& name : subfolders) {
        const std::string below = relative.empty() ? name : std::string(relative).append("/").append(name);
        TDescriptor subfolder(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!subfolder.IsOpen()) {
            if (errno == EACCES || errno == ENOENT) continue;  // not ours to go through, or gone meanwhile
            if (errno == ELOOP || errno == ENOTDIR) {          // swapped for a link since it was listed
                entries.push_back({TTreeEntryKind::SymbolicLink, below, {}, {}});
                continue;
            }
            entries.push_back({TTreeEntryKind::Unreadable, below, {}, ReasonText(LastError())});
            continue;
        }
        try {
            WalkFolder(subfolder.Get(), below, wanted, entries);
        } catch (const std::system_error& failure) {
            entries.push_back({TTreeEntryKind::Unreadable, below, {}, ReasonText(failure.code())});
        }
    }
}

}  // namespace

std::vector<TTreeEntry> WalkTree(const std::string& root, const std::function<bool(std::string_view)>& wanted) {
    std::vector<TTreeEntry> entries;
    TDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        entries.push_back({TTreeEntryKind::Unreadable, {}, {}, ReasonText(LastError())});
        return entries;
    }
    try {
        WalkFolder(folder.Get(), {}, wanted, entries);
    } catch (const std::system_error& failure) {
        entries.push_back({TTreeEntryKind::Unreadable, {}, {}, ReasonText(failure.code())});
    }
    return entries;
}

bool OpenFolderBelow(const std::string& root, const std::string& relativeFolder, bool create, TDescriptor& folder,
                     std::error_code& error) {
    error.clear();
    TDescriptor current(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.IsOpen()) {
        error = LastError();
        return false;
    }
    std::vector<std::string> names;
    if (!FolderNamesBelow(relativeFolder, "/", names, error)) return false;
    for (const std::string& name : names) {
        TDescriptor next(::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen() && errno == ENOENT && create) {
            if (::mkdirat(current.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                error = LastError();
                return false;
            }
            next = TDescriptor(::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!next.IsOpen()) {
            const int openError = errno;
            struct stat info {};
            const bool isLink =
                ::fstatat(current.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            error = isLink ? MakeError(TFileError::SymbolicLink) : std::error_code(openError, std::generic_category());
            return false;
        }
        current = std::move(next);
    }
    folder = std::move(current);
    return true;
}

std::string AnchoredPath(const TDescriptor& folder, const std::string& name) {
    return "/proc/self/fd/" + std::to_string(folder.Get()) + "/" + name;
}

bool MayReplaceName(const TDescriptor& folder, const std::string& name, std::error_code& error) {
    error.clear();
    struct stat info {};
    if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        error = LastError();
        return false;
    }
    if (S_ISREG(info.st_mode)) return true;
    error = S_ISLNK(info.st_mode) ? MakeError(TFileError::SymbolicLink) : MakeError(TFileError::NotRegularFile);
    return false;
}

bool TFolderLocks::Lock(const std::string& folder, int waitMilliseconds, std::error_code& error) {
    error.clear();
    TDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!opened.IsOpen() || ::fstat(opened.Get(), &info) != 0) {
        error = LastError();
        return false;
    }
    // A lock is held by the open folder, so a second open of ours would stand against the first.
    const std::pair<std::uint64_t, std::uint64_t> key(info.st_dev, info.st_ino);
    if (Held.count(key) != 0) return true;
    // Waited for once: the other run holds it until its pages are in place.
    if (Busy.count(key) != 0) {
        error = MakeError(TFileError::InUse);
        return false;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (::flock(opened.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            error = LastError();
            return false;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            Busy.insert(key);
            error = MakeError(TFileError::InUse);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Held.emplace(key, std::move(opened));
    return true;
}

bool LocalTimeOf(std::time_t t, std::tm& local) { return ::localtime_r(&t, &local) != nullptr; }

}  // namespace zor::fs
