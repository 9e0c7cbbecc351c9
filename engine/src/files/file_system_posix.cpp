// SPDX-License-Identifier: MIT
// The engine's file-system layer on POSIX systems (Linux first: renameat2, O_TMPFILE, syncfs).
#include "zor/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "files/file_system_platform.h"
#include "zor/dos_time.h"

namespace zor::fs {
namespace {

// Carries out the system calls behind the engine's file layer: opening and locking files, making
// marked temporaries and renaming them into place, copying metadata, and walking, sweeping and
// locking folders. A temporary starts in CreateTemporaryBeside, gets its permissions from
// TakeOver, is synced and then renamed; its name, its extended attribute and NoteOwnTemporary's
// record are what a later sweep has to go by. Folder work runs through open handles, so a path
// renamed meanwhile does not lead it elsewhere. Failures come back as an error code, a false or a
// std::system_error, depending on the function, and they are built from errno before another call
// can change it.
[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Must be called straight after the failing call, since errno holds just the latest failure and a
// cleanup call in between could overwrite it.
std::error_code LastError() { return {errno, std::generic_category()}; }

// A file with no write bit at all is read-only for everyone; root would otherwise pass.
bool HasAnyWriteBit(int fd, std::error_code& error) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = LastError();
        return false;
    }
    // Tests the mode bits instead of asking the kernel for access, because root may write whatever
    // the bits say. Mode 0444 is refused with permission_denied, while 0464 passes on the group's
    // bit alone.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = std::make_error_code(std::errc::permission_denied);
        return false;
    }
    return true;
}

// Only a regular file is ever opened for use; anything else is refused before it is touched.
bool IsRegularFile(const std::string& path, std::error_code& error) {
    struct stat info {};
    // stat follows links, so a link to a regular file passes and a link to a folder does not. The
    // answer holds for this moment only, which is why TFile::Open checks the opened descriptor
    // again.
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

// Inode numbers are unique within one file system only, so the device has to match as well.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Keeps both the modification and the change time: a program can set the first back after
// rewriting a file, but doing so moves the second, so the rewrite still shows.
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
// Compared by content and length, without a terminating zero; the three bytes are written and read
// back exactly so.
constexpr std::string_view TemporaryMarkValue = "zor";

bool CarriesTemporaryMark(int fd) {
    char value[16] = {};
    // A value longer than the 16 bytes makes fgetxattr fail with -1, as does a missing attribute.
    // Neither equals the expected length of 3, so both count as unmarked.
    const ssize_t length = ::fgetxattr(fd, TemporaryMarkName, value, sizeof value);
    return length == static_cast<ssize_t>(TemporaryMarkValue.size()) &&
           std::string_view(value, static_cast<std::size_t>(length)) == TemporaryMarkValue;
}

}  // namespace

int CloseDescriptor(int fd) { return ::close(fd); }

// Returns only when all n bytes are written, since write may take fewer than asked. With n = 0
// nothing is called. After a throw, part of the data may already be in the file.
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
        // A short write moves on by what was taken: of 100 bytes with 60 written, the next round
        // offers the 40 that start at byte 60.
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
}

// Works on the text alone: "/a/b.txt" gives "/a", "/b.txt" gives "/" and "b.txt" gives ".", so the
// result is never empty for a path without a folder and can be opened as it is.
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
// name. A path that ends in a slash gives an empty name.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string JoinedPath(const std::string& folder, const std::string& relative) {
    // An empty folder adds no slash, because "/" + relative would turn a relative path into one
    // from the root.
    return folder.empty() || folder.back() == '/' ? folder + relative : folder + "/" + relative;
}

std::optional<TFile> TFile::Open(const std::string& path, TOpenMode mode, std::error_code& error) {
    error.clear();
    int flags = O_CLOEXEC | O_NOCTTY;
    // LOCK_NB makes a lock held by someone else fail at once with EWOULDBLOCK, which reaches the
    // caller through error, instead of waiting for it.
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
    // From here the descriptor belongs to guard, so the early returns below need no close of their
    // own.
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
    // O_NONBLOCK was wanted for the open alone. The flags are read first and written back without
    // it, so that the others stay as they are.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = LastError();
        return std::nullopt;
    }
    // O_RDONLY is 0 and cannot be tested as a bit, hence the mask. Files opened just for reading
    // may be without write bits.
    if ((flags & O_ACCMODE) != O_RDONLY && !HasAnyWriteBit(fd, error)) return std::nullopt;
    // Taken last, when the file is known to be usable. An flock belongs to the open file and not
    // to the path, so it goes along with the descriptor into the TFile and ends when the file is
    // closed.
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

// Uses lstat, so for a link this is the identity of the link itself, whereas IdentityOf tells that
// of the file a descriptor has open. On failure identity is left untouched.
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
    // Only whole seconds are handed on; the nanoseconds of the file's time are dropped.
    return DosDateTimeFromTime(info.st_mtim.tv_sec);
}

void SetLastWriteDosOf(int fd, std::uint32_t stamp) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time, set to a whole second.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {TimeFromDosDateTime(stamp), 0}};
    if (::futimens(fd, times) != 0) ThrowErrno("set last write time");
}

std::uint64_t TFile::LinkCount() const {
    struct stat info {};
    if (::fstat(Descriptor.Get(), &info) != 0) ThrowErrno("link count");
    return static_cast<std::uint64_t>(info.st_nlink);
}

// Reads at an offset without moving the descriptor's position. A result below n means that the
// file ended there; an offset at or past the end gives 0. Errors throw, so a short count never
// stands for one.
std::size_t ReadAtOf(int fd, void* buffer, std::size_t n, std::int64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < n) {
        const ssize_t got =
            ::pread(fd, bytes + total, n - total, static_cast<off_t>(offset) + static_cast<off_t>(total));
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
    // These two codes say that the kernel or the file system does not know the flag. Any other,
    // such as EEXIST for a name already taken, is the real answer and is reported.
    if (errno != EINVAL && errno != ENOSYS) {
        error = LastError();
        return false;
    }
    // The file system cannot rename without replacing: a hard link fails on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = LastError();
        return false;
    }
    // Between the link and this call the file has both names, so a run that stops here loses
    // nothing but leaves the old name behind.
    if (::unlink(from.c_str()) != 0) {
        // Saved before the new name is taken back, since that unlink may set errno itself. Taking
        // it back leaves the file under its old name, as if nothing had been done.
        error = LastError();
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

// Follows links at the end of the path only; links among its folders stay in the text. The result
// need not exist: a link to a missing file gives the missing file's path, so that a file can be
// made there.
std::string ResolveSymbolicLinks(const std::string& path) {
    std::string current = path;
    // The limit ends a loop of links: a link to b and b to a would go round for ever, and is
    // reported as ELOOP after 40 hops.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // Some file systems, /proc among them, give a link's size as 0, so 4096 stands in for it.
        // The string is cut to the length readlink returns, since readlink writes no terminating
        // zero.
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) ThrowErrno("read symbolic link");
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the folder of the link and not from the working directory:
        // "/www/current" pointing to "v2" becomes "/www/v2".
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
    // The remainder maps each byte onto the 62 letters: byte 200 gives 200 - 186 = 14, the letter
    // O.
    for (const unsigned char byte : bytes) letters += Letters[byte % Letters.size()];
    return letters;
}

// A file made without a name, marked, and only then named: a run killed at any moment leaves no
// unmarked temporary that a later run could not tell from a user's file. Empty where the file
// system makes no nameless files or keeps no extended attributes.
TTemporaryFile CreateMarkedTemporary(const std::string& folder, const std::string& stem) {
    // The folder, not a file name, is what O_TMPFILE opens. It has to be the target's own folder,
    // because neither linkat nor a later rename can cross file systems.
    TDescriptor file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.IsOpen()) return {};
    if (::fsetxattr(file.Get(), TemporaryMarkName, TemporaryMarkValue.data(), TemporaryMarkValue.size(), 0) != 0)
        return {};
    // The nameless file can be reached through its entry in /proc, which linkat follows because of
    // AT_SYMLINK_FOLLOW. Where /proc is not mounted the link fails and the caller falls back to
    // mkostemps.
    const std::string handle = "/proc/self/fd/" + std::to_string(file.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + RandomNameLetters() + std::string(TemporarySuffix);
        // linkat never replaces a name that exists.
        if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return {std::move(name), std::move(file)};
        }
        // Only a name already taken is worth another try with new letters. Any other failure would
        // repeat itself, so the empty result sends the caller to its other way.
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

TTemporaryFile CreateTemporaryBeside(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    // The process number goes into the name so that a sweep can ask ProcessMayRun about the maker.
    // For "site/index.html" in process 1234 the stem is "site/.zor-1234-".
    const std::string stem = folder + "/" + std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-";
    TTemporaryFile temporary = CreateMarkedTemporary(folder, stem);
    if (temporary.File.IsOpen()) {
        NoteOwnTemporary(temporary.Name);
        return temporary;
    }
    temporary.Name = stem + "XXXXXX" + std::string(TemporarySuffix);
    // mkostemps replaces the six X in place, so temporary.Name holds the real name afterwards. The
    // suffix length of 4 tells it that ".tmp" follows them.
    const int fd = ::mkostemps(temporary.Name.data(), static_cast<int>(TemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0) ThrowErrno("create temporary file");
    temporary.File = TDescriptor(fd);
    NoteOwnTemporary(temporary.Name);
    // Without the mark (a file system without extended attributes) a leftover is never swept:
    // better a stray file than a user's file removed.
    (void)::fsetxattr(fd, TemporaryMarkName, TemporaryMarkValue.data(), TemporaryMarkValue.size(), 0);
    return temporary;
}

std::string AnchoredPath(const TDescriptor& folder, const std::string& name) {
    // Names an entry through the open folder, so the path still leads there after the folder is
    // renamed. It is good in this process only, and only while the folder's descriptor stays open.
    return "/proc/self/fd/" + std::to_string(folder.Get()) + "/" + name;
}

bool LocalTimeOf(std::time_t t, std::tm& local) { return ::localtime_r(&t, &local) != nullptr; }

namespace platform {

// These four answers steer the shared policy on POSIX: one syncfs covers many files, folders must
// be synced after a rename, the file is closed before it, and a sweep can trust the process number
// in a name.
bool SyncsWholeFileSystem() { return true; }
bool RenamesAreDurable() { return false; }
bool UnmarksOnceNamed() { return false; }
bool NamesTellTheirMaker() { return true; }

bool FileSystemOf(int fd, std::uint64_t& device) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    device = static_cast<std::uint64_t>(info.st_dev);
    return true;
}

bool SyncFileSystem(int fd) { return ::syncfs(fd) == 0; }

void MakeDurable(int fd) {
    // Flushes the bytes and what is needed to read them back, such as the size, but not
    // necessarily the dates. The file's name is not covered; that takes a sync of its folder.
    if (::fdatasync(fd) != 0) ThrowErrno("sync");
}

// The extended attribute stays: a sweep takes nothing but a name of a temporary's pattern.
void Unmark(int fd) noexcept { (void)::fremovexattr(fd, TemporaryMarkName); }

void UnmarkName(const std::string& path) noexcept { (void)::lremovexattr(path.c_str(), TemporaryMarkName); }

bool RenameOver(const std::string& from, const std::string& to, std::error_code& error, bool& briefly) {
    // No failure is called a passing one here, since a POSIX rename succeeds even while other
    // programs hold the target open.
    briefly = false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error = LastError();
    return false;
}

bool MarkName(const std::string& path) noexcept {
    return ::lsetxattr(path.c_str(), TemporaryMarkName, TemporaryMarkValue.data(), TemporaryMarkValue.size(), 0) == 0;
}

bool ExchangeNames(const std::string& a, const std::string& b) noexcept {
    // Both names must exist already; with one missing the call fails and nothing moves.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool MetadataOf(const std::string& path, TFileMetadata& metadata, std::error_code& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = LastError();
        return false;
    }
    metadata = {static_cast<std::uint32_t>(info.st_mode), static_cast<std::int64_t>(info.st_uid),
                static_cast<std::int64_t>(info.st_gid)};
    return true;
}

void TakeOver(int fd, TTakeOver how, const TFileMetadata& from) {
    mode_t bits = 0;
    switch (how) {
        case TTakeOver::Nothing: {
            // mkostemps makes 0600; a new file gets what the umask allows of 0666.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            // umask can only be read by setting it, so it is set and put back at once. With a mask
            // of 022 the file gets 0666 less 022, which is 0644.
            bits = 0666 & ~mask;
            break;
        }
        case TTakeOver::Replaced:
            // Owner first: a change of owner may clear set-id bits that fchmod then restores.
            // Only root can give the file away; anyone else keeps their own file, so ignore failure.
            if (::fchown(fd, static_cast<uid_t>(from.Owner), static_cast<gid_t>(from.Group)) != 0) {
                // A user id of -1 leaves the owner as it is. A user who belongs to the old file's
                // group can still keep that group, even though the owner could not be set.
                const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(from.Group));
                static_cast<void>(groupOnly);  // not in that group either: the file keeps the user's own
            }
            // Cuts the file type off st_mode and keeps the set-id and sticky bits: 0100644 becomes
            // 0644.
            bits = static_cast<mode_t>(from.Bits) & 07777;
            break;
        case TTakeOver::Copied:
            // A copy of a file of another user's keeps no set-id bit of theirs.
            bits = static_cast<mode_t>(from.Bits) & 0777;
            break;
    }
    // fchmod does not look at the umask, so the bits arrive exactly as chosen above. Unlike a
    // failed change of owner, a failure here ends the work with a throw.
    if (::fchmod(fd, bits) != 0) ThrowErrno("set permissions");
}

void TakeOverOwnAttributes(const std::string& path, int fd) noexcept {
    // The first call with no buffer asks for the size alone. Should the list grow before the
    // second call, that one fails and no attributes are carried over.
    const ssize_t listed = ::listxattr(path.c_str(), nullptr, 0);
    if (listed <= 0) return;
    std::string names(static_cast<std::size_t>(listed), '\0');
    const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
    if (length <= 0) return;
    names.resize(static_cast<std::size_t>(length));
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        // The list is a run of names, each ended by a zero byte, so the constructor stops at that
        // byte and the next name starts one past it: after "user.tag" at 0, the next is at 9.
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        // Copying the mark along would be wrong, as the new file has its own state; names outside
        // user.* belong to the system.
        if (name.rfind("user.", 0) != 0 || name == TemporaryMarkName) continue;
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (read < 0) continue;
        (void)::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(read), 0);
    }
}

TDescriptor OpenUnfollowed(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from holding up the open. The open therefore succeeds on folders and
    // FIFOs too, and the caller has to look at the Kind from SourceFactsOf before copying.
    TDescriptor opened(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!opened.IsOpen()) ThrowErrno("open");
    return opened;
}

namespace {

TEntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return TEntryKind::File;
    if (S_ISDIR(mode)) return TEntryKind::Folder;
    if (S_ISLNK(mode)) return TEntryKind::Link;
    return TEntryKind::Other;
}

}  // namespace

TSourceFacts SourceFactsOf(const TDescriptor& source) {
    struct stat info {};
    if (::fstat(source.Get(), &info) != 0) ThrowErrno("stat");
    TSourceFacts facts;
    facts.Kind = KindOf(info.st_mode);
    facts.Identity = IdentityFromStat(info);
    facts.Metadata = {static_cast<std::uint32_t>(info.st_mode), static_cast<std::int64_t>(info.st_uid),
                      static_cast<std::int64_t>(info.st_gid)};
    // Taken along because reading the source for the copy may move its access time; CopyDates sets
    // the one noted here.
    facts.AccessedSeconds = info.st_atim.tv_sec;
    facts.AccessedNanoseconds = info.st_atim.tv_nsec;
    return facts;
}

bool NameFactsOf(const std::string& path, TEntryKind& kind, TFileMetadata& metadata) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    kind = KindOf(info.st_mode);
    metadata = {static_cast<std::uint32_t>(info.st_mode), static_cast<std::int64_t>(info.st_uid),
                static_cast<std::int64_t>(info.st_gid)};
    return true;
}

void CopyDates(const TDescriptor& /*from*/, const TSourceFacts& facts, int to) {
    const struct timespec times[2] = {
        {static_cast<time_t>(facts.AccessedSeconds), facts.AccessedNanoseconds},
        {static_cast<time_t>(facts.Identity.ModifiedSeconds), facts.Identity.ModifiedNanoseconds}};
    // Belongs after the last write to the copy, since a write would set the modification time to
    // the present again.
    if (::futimens(to, times) != 0) ThrowErrno("set dates");
}

bool MakeHardLink(const std::string& path, const std::string& name, std::error_code& error, bool& linkable) {
    linkable = true;
    if (::link(path.c_str(), name.c_str()) == 0) return true;
    error = LastError();
    // These four mean that no hard link can be made here, so a copy is the way out. Others, such
    // as EEXIST for a name already there, leave linkable true.
    linkable = errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != EXDEV;
    return false;
}

bool NameIsFileAt(const std::string& name, const std::string& path) {
    struct stat existing {};
    struct stat file {};
    // The name is looked at by lstat and the path by stat, so a symbolic link that points to the
    // file is not taken for the file, while a hard link is.
    return ::lstat(name.c_str(), &existing) == 0 && ::stat(path.c_str(), &file) == 0 && SameFile(existing, file);
}

TDescriptor OpenToCopy(const std::string& path) {
    TDescriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!source.IsOpen()) ThrowErrno("open");
    return source;
}

// The permission bits and dates are the copy's best effort: its bytes are what counts.
void CopyFileInto(const TDescriptor& from, int to) {
    struct stat info {};
    // Read before the first byte is copied, so the access time passed on is the one from before
    // this copy.
    if (::fstat(from.Get(), &info) != 0) ThrowErrno("stat");
    constexpr std::size_t BlockSize = std::size_t{64} * 1024;
    const std::unique_ptr<char[]> buffer(new char[BlockSize]);
    for (;;) {
        // Reads from the descriptor's own position, so `from` must be freshly opened, as
        // OpenToCopy gives it, for the copy to start at byte 0.
        const ssize_t got = ::read(from.Get(), buffer.get(), BlockSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read");
        }
        if (got == 0) break;
        WriteAll(to, buffer.get(), static_cast<std::size_t>(got));
    }
    (void)::fchmod(to, info.st_mode & 07777);
    // Set after all writes and the change of mode, so that the writes cannot replace the source's
    // modification time.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    (void)::futimens(to, times);
}

TDescriptor OpenFolderToSync(const std::string& path) {
    return TDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void SyncFolder(int fd) noexcept { (void)::fsync(fd); }

namespace {

// A folder's entries through a directory stream; the names are looked at through the folder's
// handle, so that they are those of the folder listed whatever is renamed meanwhile.
class TPosixListing final : public TFolderListing {
public:
    explicit TPosixListing(DIR* stream) : Stream(stream, ::closedir), FolderFd(::dirfd(stream)) {}
    // Takes a folder handle it does not own: the tree folder that lent it has to live at least as
    // long as this listing. The other constructor uses the stream's own descriptor.
    TPosixListing(DIR* stream, int folderFd) : Stream(stream, ::closedir), FolderFd(folderFd) {}

    bool Next(TFolderEntry& entry) override {
        // Cleared before each read: an entry passed over (gone meanwhile) leaves its errno,
        // which must not read as a failure of the listing that ends after it.
        errno = 0;
        const dirent* found = ::readdir(Stream.get());
        if (found == nullptr) {
            // readdir returns null both at the end and on an error; only errno tells them apart.
            if (errno != 0) ThrowErrno("read folder");
            return false;
        }
        // Starts from a fresh entry so that no kind or identity of the one before remains. Kind
        // stays Unknown until Classify, and "." and ".." come through like other names.
        entry = TFolderEntry{};
        entry.Name = found->d_name;
        entry.NativeName = entry.Name;
        return true;
    }

    bool Classify(TFolderEntry& entry) override {
        struct stat info {};
        if (::fstatat(FolderFd, entry.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(info.st_mode)) {
            entry.Kind = TEntryKind::Folder;
        } else if (S_ISREG(info.st_mode)) {
            entry.Kind = TEntryKind::File;
            entry.Identity = IdentityFromStat(info);
        } else if (S_ISLNK(info.st_mode)) {
            entry.Kind = TEntryKind::Link;
            struct stat pointed {};
            // Flags of 0 follow the link, unlike the look above. A link that points nowhere fails
            // here and stays false, which still leaves it a valid Link entry.
            entry.LinkToFolder = ::fstatat(FolderFd, entry.Name.c_str(), &pointed, 0) == 0 && S_ISDIR(pointed.st_mode);
        } else {
            entry.Kind = TEntryKind::Other;
        }
        return true;
    }

    // The identity came with Classify's stat.
    bool Identify(TFolderEntry& entry) override { return entry.Kind == TEntryKind::File; }

    TDescriptor OpenTemporary(const TFolderEntry& entry) override {
        return TDescriptor(
            ::openat(FolderFd, entry.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    }

    bool IsMarkedTemporary(TFolderEntry& entry, const TDescriptor& file) override {
        struct stat info {};
        if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        if (!CarriesTemporaryMark(file.Get())) return false;
        // The identity comes from the open file and not from the name, so RemoveTemporary can
        // compare it with what the name holds later.
        entry.Identity = IdentityFromStat(info);
        return true;
    }

    bool RemoveTemporary(const TFolderEntry& entry, const TDescriptor& /*file*/) override {
        struct stat named {};
        // Looks at the name again just before removing it: if it is gone or now holds another file
        // than the one judged by IsMarkedTemporary, nothing is removed. IsMarkedTemporary must
        // have filled the identity first.
        if (::fstatat(FolderFd, entry.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !IdentityFromStat(named).SameFileAs(entry.Identity)) {
            return false;
        }
        return ::unlinkat(FolderFd, entry.Name.c_str(), 0) == 0;
    }

private:
    std::unique_ptr<DIR, int (*)(DIR*)> Stream;
    int FolderFd;
};

// A folder of a tree held by its handle; subfolders are opened from it with O_NOFOLLOW, so a
// folder swapped for a link while the tree is walked is never entered.
class TPosixTreeFolder final : public TTreeFolder {
public:
    explicit TPosixTreeFolder(TDescriptor folder) : Folder(std::move(folder)) {}

    std::unique_ptr<TFolderListing> List() override {
        // The stream gets a handle of its own: it closes it when it is done.
        const int listFd = ::dup(Folder.Get());
        // fdopendir takes the descriptor over and closes it with the stream, so handing it the
        // folder's own would leave this object with a closed handle.
        if (listFd < 0) ThrowErrno("dup");
        DIR* stream = ::fdopendir(listFd);
        if (stream == nullptr) {
            ::close(listFd);
            ThrowErrno("open folder");
        }
        return std::make_unique<TPosixListing>(stream, Folder.Get());
    }

    std::error_code OpenSubfolder(const TFolderEntry& entry, std::unique_ptr<TTreeFolder>& subfolder) override {
        TDescriptor opened(::openat(Folder.Get(), entry.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened.IsOpen()) return LastError();
        subfolder = std::make_unique<TPosixTreeFolder>(std::move(opened));
        return {};
    }

private:
    TDescriptor Folder;
};

}  // namespace

std::error_code OpenTreeRoot(const std::string& root, std::unique_ptr<TTreeFolder>& folder) {
    TDescriptor opened(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.IsOpen()) return LastError();
    folder = std::make_unique<TPosixTreeFolder>(std::move(opened));
    return {};
}

std::unique_ptr<TFolderListing> ListFolder(const std::string& path) {
    DIR* stream = ::opendir(path.c_str());
    // Null covers every reason the folder cannot be opened, a missing one included; the caller
    // does not learn which.
    if (stream == nullptr) return nullptr;
    return std::make_unique<TPosixListing>(stream);
}

std::string_view FolderSeparators() { return "/"; }

bool OpenRootFolder(const std::string& root, TDescriptor& folder, std::error_code& error) {
    // Whatever folder held before is replaced even when the open fails.
    folder = TDescriptor(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen()) return true;
    error = LastError();
    return false;
}

bool OpenFolderIn(const TDescriptor& parent, const std::string& /*parentPath*/, const std::string& name,
                  TDescriptor& folder, std::error_code& error) {
    // Resolves one name from the parent's handle and refuses a link there, so going down name by
    // name stays below the root. O_DIRECTORY refuses a plain file.
    folder = TDescriptor(::openat(parent.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.IsOpen()) return true;
    error = LastError();
    return false;
}

bool MakeFolderIn(const TDescriptor& parent, const std::string& /*parentPath*/, const std::string& name,
                  std::error_code& error) {
    // EEXIST counts as success whatever the name holds, a file or a link too; OpenFolderIn is what
    // then refuses those. The umask narrows 0777.
    if (::mkdirat(parent.Get(), name.c_str(), 0777) == 0 || errno == EEXIST) return true;
    error = LastError();
    return false;
}

// Unused: the folders are opened through their parents' handles.
std::string ChildPath(const std::string& parentPath, const std::string& name) { return JoinedPath(parentPath, name); }

bool KindOfNameIn(const TDescriptor& folder, const std::string& name, TEntryKind& kind, std::error_code& error) {
    struct stat info {};
    if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        error = LastError();
        return false;
    }
    kind = KindOf(info.st_mode);
    return true;
}

bool OpenFolderToLock(const std::string& folder, TFolderLockHold& hold, std::pair<std::uint64_t, std::uint64_t>& key,
                      std::error_code& error) {
    TDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!opened.IsOpen() || ::fstat(opened.Get(), &info) != 0) {
        error = LastError();
        return false;
    }
    // Device and inode make the key, so two paths to the same folder, one perhaps through a link,
    // meet at the same lock.
    key = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    hold = std::move(opened);
    return true;
}

// The lock is an exclusive flock held by the open folder.
bool TryLockFolder(TFolderLockHold& hold, const std::pair<std::uint64_t, std::uint64_t>& /*key*/,
                   std::error_code& error) {
    while (::flock(hold.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // A lock held by another leaves error as the caller passed it, so it has to come in empty
        // for that case to differ from a failure.
        if (errno != EWOULDBLOCK) error = LastError();
        return false;
    }
    return true;
}

long ThisProcess() { return static_cast<long>(::getpid()); }

// Signal 0 sends nothing and only checks. EPERM means the process exists but belongs to another
// user, so only ESRCH counts as ended. The number must be positive, as kill takes 0 and negative
// ones for groups.
bool ProcessMayRun(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace platform

}  // namespace zor::fs
