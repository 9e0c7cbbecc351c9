// SPDX-License-Identifier: MIT
// The engine's file-system layer on Windows. Files are opened with CreateFileW (UTF-8 paths
// converted to UTF-16, so names in any script work) and handed out as CRT descriptors
// (_open_osfhandle), so that callers keep the `int` descriptors of the interface. Where a POSIX
// notion has no Windows meaning the nearest sound thing is done, and said so where it is done.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <random>
#include <utility>

#include "files/file_system_platform.h"
#include "zor/dos_time.h"
#include "zor/file_system.h"

namespace zor::fs {
namespace {

// The Windows errors the engine tells apart, as the portable conditions the rest of the program
// (ReasonText among others) already knows; any other keeps the system's own code and message.
std::error_code FromWindows(DWORD code) {
    using enum std::errc;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return std::make_error_code(no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return std::make_error_code(permission_denied);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return MakeError(TFileError::LockedByAnotherProgram);
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return std::make_error_code(file_exists);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(no_space_on_device);
        case ERROR_WRITE_PROTECT:
            return std::make_error_code(read_only_file_system);
        case ERROR_NOT_SAME_DEVICE:
            return std::make_error_code(cross_device_link);
        case ERROR_DIRECTORY:
            return std::make_error_code(not_a_directory);
        case ERROR_CANT_RESOLVE_FILENAME:
            return std::make_error_code(too_many_symbolic_link_levels);
        case ERROR_TOO_MANY_LINKS:
            return std::make_error_code(too_many_links);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return std::make_error_code(not_enough_memory);
        case ERROR_DIR_NOT_EMPTY:
            return std::make_error_code(directory_not_empty);
        case ERROR_FILENAME_EXCED_RANGE:
            return std::make_error_code(filename_too_long);
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return std::make_error_code(not_supported);
        default:
            return {static_cast<int>(code), std::system_category()};
    }
}

std::error_code LastError() { return FromWindows(::GetLastError()); }

[[noreturn]] void ThrowLast(const char* what) { throw std::system_error(LastError(), what); }

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    if (utf8.size() > static_cast<std::size_t>(INT_MAX))
        throw std::system_error(std::make_error_code(std::errc::filename_too_long));
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) ThrowLast("file name");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) ThrowLast("file name");
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// A HANDLE closed when it goes out of scope, for handles that never become descriptors.
class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE handle) : Handle(handle) {}
    ~THandle() {
        if (IsOpen()) ::CloseHandle(Handle);
    }
    THandle(THandle&& other) noexcept : Handle(std::exchange(other.Handle, INVALID_HANDLE_VALUE)) {}
    THandle& operator=(THandle&& other) noexcept {
        if (this != &other) {
            if (IsOpen()) ::CloseHandle(Handle);
            Handle = std::exchange(other.Handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return Handle; }
    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }
    HANDLE Release() { return std::exchange(Handle, INVALID_HANDLE_VALUE); }

private:
    HANDLE Handle = INVALID_HANDLE_VALUE;
};

HANDLE HandleOf(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) throw std::system_error(EBADF, std::generic_category(), "descriptor");
    return handle;
}

// The handle as a CRT descriptor, in binary mode; the descriptor owns it from then on.
TDescriptor DescriptorOf(THandle handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) ThrowErrno("descriptor");
    handle.Release();
    return TDescriptor(fd);
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The name itself, a symbolic link or junction at its end not followed; folders too. Opening
// for attributes alone never conflicts with another program's share mode.
THandle OpenName(const std::wstring& path, DWORD access = FILE_READ_ATTRIBUTES) {
    return THandle(::CreateFileW(path.c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// 100-nanosecond ticks since 1601 and seconds since 1970.
constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t EpochTicks = 116'444'736'000'000'000;

std::int64_t Ticks(FILETIME time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME FileTimeOf(std::int64_t ticks) {
    const auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

void SplitTicks(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds) {
    const std::int64_t sinceEpoch = ticks - EpochTicks;
    seconds = sinceEpoch / TicksPerSecond;
    nanoseconds = (sinceEpoch % TicksPerSecond) * 100;
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += 1'000'000'000;
    }
}

TFileIdentity IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) ThrowLast("stat");
    TFileIdentity identity;
    // The volume's serial number and the file's index stand for st_dev and st_ino.
    identity.Device = info.dwVolumeSerialNumber;
    identity.Inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.Size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    SplitTicks(Ticks(info.ftLastWriteTime), identity.ModifiedSeconds, identity.ModifiedNanoseconds);
    // The change time (any change, also of attributes) is what st_ctim is on POSIX; where the
    // file system keeps none, the last write stands for it.
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) && basic.ChangeTime.QuadPart != 0) {
        SplitTicks(basic.ChangeTime.QuadPart, identity.ChangedSeconds, identity.ChangedNanoseconds);
    } else {
        identity.ChangedSeconds = identity.ModifiedSeconds;
        identity.ChangedNanoseconds = identity.ModifiedNanoseconds;
    }
    return identity;
}

DWORD AttributesOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) ThrowLast("stat");
    return info.dwFileAttributes;
}

// A regular file: on a disk, neither a folder nor a device, a pipe or a console.
bool IsRegularHandle(HANDLE handle) {
    if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Symbolic links and junctions (mount points) are the links a walk never follows; other reparse
// points (cloud placeholders, deduplicated files) are files and folders like any other.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

bool IsLinkName(const std::wstring& path, bool& toFolder) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    toFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(found.dwReserved0);
}

// A temporary file of ours is made with these attributes set in the same call that creates it,
// so it never exists unmarked; they are cleared just before the file takes its name. NTFS keeps
// no extended attribute a program can use as freely as Linux's user.* ones, and an alternate
// data stream is lost on FAT and exFAT. "System" is what marks it (every file system keeps it,
// and no page of a user's carries it under such a name); "temporary" also tells the system to
// keep the bytes in memory while they are written, where the file system keeps that bit.
constexpr DWORD TemporaryMark = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD TemporaryMarkKept = FILE_ATTRIBUTE_SYSTEM;

// The attributes a new file takes over from the one it replaces. Windows has no owner or
// permission bits to copy: a new file gets its folder's inherited access list, as a file
// saved by any program there does. Read-only is not taken over, since that file could not
// then take the old one's name.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

void SetAttributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) ThrowLast("attributes");
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart = 0;  // unchanged
    basic.ChangeTime.QuadPart = 0;
    if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) ThrowLast("attributes");
}

}  // namespace

namespace platform {

// A temporary keeps its mark until it holds its final name, so that a run ended at any moment
// leaves either a marked temporary, which the next run sweeps, or the finished file; the mark is
// then taken off through the handle that is still open, whatever the name holds by then.
void MakeDurable(int fd) {
    if (!::FlushFileBuffers(HandleOf(fd))) ThrowLast("sync");
}

void Unmark(int fd) noexcept {
    try {
        const HANDLE handle = HandleOf(fd);
        const DWORD attributes = AttributesOf(handle);
        if ((attributes & TemporaryMark) == 0) return;
        SetAttributes(handle, attributes & ~TemporaryMark);
        (void)::FlushFileBuffers(handle);
    } catch (const std::system_error&) {
    }
}

// The file is still open when its name is taken (UnmarksOnceNamed): Unmark takes the mark off.
void UnmarkName(const std::string& /*path*/) noexcept {}

}  // namespace platform

namespace {

void CopyBytes(HANDLE from, int to) {
    constexpr DWORD BlockSize = 128 * 1024;
    const std::unique_ptr<char[]> buffer(new char[BlockSize]);
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) ThrowLast("read");
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(from, buffer.get(), BlockSize, &got, nullptr)) ThrowLast("read");
        if (got == 0) return;
        WriteAll(to, buffer.get(), got);
    }
}

void CopyTimes(HANDLE from, int to) {
    FILETIME created{}, accessed{}, written{};
    if (!::GetFileTime(from, &created, &accessed, &written)) ThrowLast("dates");
    if (!::SetFileTime(HandleOf(to), &created, &accessed, &written)) ThrowLast("set dates");
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "\\" + name;
}

// The path of a handle's file, as a path the program can give to the system again.
std::string PathOfHandle(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) ThrowLast("path of a folder");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length + 1);
    }
    // "\\?\C:\..." reads as "C:\..."; "\\?\UNC\server\share" as "\\server\share".
    std::wstring_view shown = path;
    if (shown.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + Utf8(shown.substr(8));
    if (shown.starts_with(L"\\\\?\\") && shown.size() >= 6 && shown[5] == L':') return Utf8(shown.substr(4));
    return Utf8(shown);
}

}  // namespace

int CloseDescriptor(int fd) { return ::_close(fd); }

void WriteAll(int fd, const void* data, std::size_t n) {
    const auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(n, std::size_t{1} << 30));
        const int written = ::_write(fd, bytes, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write");
        }
        if (written == 0) throw std::system_error(ENOSPC, std::generic_category(), "write");
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
}

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::string JoinedPath(const std::string& folder, const std::string& relative) {
    if (folder.empty()) return relative;
    const char last = folder.back();
    return last == '/' || last == '\\' || (folder.size() == 2 && last == ':') ? folder + relative
                                                                              : folder + "/" + relative;
}

std::string DirectoryOf(const std::string& path) {
    // Both separators; a drive's root ("C:\") and a drive-relative name ("C:page.html") keep the drive.
    const auto slash = path.find_last_of("/\\");
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (slash == 0) return path.substr(0, 1);
    if (drive && slash == 2) return path.substr(0, 3);
    return path.substr(0, slash);
}

std::optional<TFile> TFile::Open(const std::string& path, TOpenMode mode, std::error_code& error) {
    error.clear();
    // The share modes do what the advisory locks do on POSIX: a shared open stands beside other
    // shared opens (and lets a replacement rename over the file), an exclusive one beside none.
    DWORD access = FILE_READ_ATTRIBUTES;
    DWORD share = 0;
    int flags = 0;
    switch (mode) {
        case TOpenMode::ReadWriteShared:
            access |= GENERIC_READ | GENERIC_WRITE;
            share = ShareAll;
            flags = _O_RDWR;
            break;
        case TOpenMode::ReadOnlyExclusive:
            access |= GENERIC_READ;
            flags = _O_RDONLY;
            break;
        case TOpenMode::WriteOnlyExclusive:
            access |= GENERIC_WRITE;
            flags = _O_WRONLY;
            break;
        case TOpenMode::ReadOnlyShared:
            access |= GENERIC_READ;
            share = ShareAll;
            flags = _O_RDONLY;
            break;
    }
    try {
        const std::wstring wide = Wide(path);
        // Looked at before the open, so that a folder or a device is never opened for writing.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = LastError();
            return std::nullopt;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = MakeError(TFileError::NotRegularFile);
            return std::nullopt;
        }
        // A read-only file fails a write open with "permission denied", as one without write bits
        // does, also where the system would let this process write it (wine run by root).
        if ((access & GENERIC_WRITE) != 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            error = std::make_error_code(std::errc::permission_denied);
            return std::nullopt;
        }
        THandle handle(
            ::CreateFileW(wide.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.IsOpen()) {
            error = LastError();
            return std::nullopt;
        }
        if (!IsRegularHandle(handle.Get())) {
            error = MakeError(TFileError::NotRegularFile);
            return std::nullopt;
        }
        return TFile(DescriptorOf(std::move(handle), flags));
    } catch (const std::system_error& failure) {
        error = failure.code();
        return std::nullopt;
    }
}

TFileIdentity IdentityOf(int fd) { return IdentityOfHandle(HandleOf(fd)); }

bool IdentityOfName(const std::string& path, TFileIdentity& identity, std::error_code& error) {
    error.clear();
    try {
        const THandle handle = OpenName(Wide(path));
        if (!handle.IsOpen()) {
            error = LastError();
            return false;
        }
        identity = IdentityOfHandle(handle.Get());
        return true;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
}

std::int64_t SizeOf(int fd) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(HandleOf(fd), &size)) ThrowLast("size");
    return size.QuadPart;
}

std::uint32_t LastWriteDosOf(int fd) {
    FILETIME written{};
    if (!::GetFileTime(HandleOf(fd), nullptr, nullptr, &written)) ThrowLast("last write time");
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    SplitTicks(Ticks(written), seconds, nanoseconds);
    return DosDateTimeFromTime(static_cast<std::time_t>(seconds));
}

void SetLastWriteDosOf(int fd, std::uint32_t stamp) {
    const std::int64_t seconds = TimeFromDosDateTime(stamp);
    const FILETIME written = FileTimeOf(seconds * TicksPerSecond + EpochTicks);
    if (!::SetFileTime(HandleOf(fd), nullptr, nullptr, &written)) ThrowLast("set last write time");
}

std::uint64_t TFile::LinkCount() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(HandleOf(Descriptor.Get()), &info)) ThrowLast("link count");
    return info.nNumberOfLinks;
}

std::size_t ReadAtOf(int fd, void* buffer, std::size_t n, std::int64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    const HANDLE handle = HandleOf(fd);
    std::size_t total = 0;
    while (total < n) {
        // A read at an offset, as pread; the file's own position is not used by this layer.
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + total;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(n - total, std::size_t{1} << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, bytes + total, chunk, &got, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            ThrowLast("read");
        }
        if (got == 0) break;  // end of file
        total += got;
    }
    return total;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& error) {
    error.clear();
    try {
        // Without MOVEFILE_REPLACE_EXISTING the rename fails on an existing name.
        if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        error = LastError();
    } catch (const std::system_error& failure) {
        error = failure.code();
    }
    return false;
}

std::string ResolveSymbolicLinks(const std::string& path) {
    const std::wstring wide = Wide(path);
    bool toFolder = false;
    if (!IsLinkName(wide, toFolder)) return path;
    // The system follows the whole chain; a loop ends the open with ERROR_CANT_RESOLVE_FILENAME.
    // A link whose target is missing is refused rather than replaced by a file of its own name.
    const THandle target(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!target.IsOpen()) ThrowLast("resolve symbolic link");
    return PathOfHandle(target.Get());
}

void RemoveName(const std::string& path) {
    try {
        (void)::DeleteFileW(Wide(path).c_str());
    } catch (const std::system_error&) {
        // Not a name this program could have made.
    }
}

namespace {

std::string RandomNameLetters() {
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Only against clashes: CREATE_NEW below never takes an existing name.
    std::random_device source;
    std::string letters;
    for (int i = 0; i < 6; ++i) letters += Letters[source() % Letters.size()];
    return letters;
}

}  // namespace

TTemporaryFile CreateTemporaryBeside(const std::string& target) {
    const std::string stem =
        JoinPath(DirectoryOf(target), std::string(TemporaryPrefix) + std::to_string(::GetCurrentProcessId()) + "-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + RandomNameLetters() + std::string(TemporarySuffix);
        // Others may read it; deleting it stays possible while it is open, as unlink is on POSIX.
        // The handle, with write access, is held until the file is named or removed: that is how
        // a sweep tells a file a run is writing from one a run left (RemoveStaleTemporaries).
        THandle handle(::CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, TemporaryMark, nullptr));
        if (handle.IsOpen()) {
            return {std::move(name), DescriptorOf(std::move(handle), _O_RDWR)};
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            throw std::system_error(FromWindows(code), "create temporary file");
        }
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists), "create temporary file");
}

namespace {

// A folder held open while it is listed: without FILE_SHARE_DELETE it cannot be renamed or
// removed, nor can any folder above it while it is open, so its path names this folder until
// the handle is closed, as openat's handle does on POSIX.
THandle HoldFolder(const std::wstring& path, DWORD& openError) {
    THandle folder(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    openError = folder.IsOpen() ? ERROR_SUCCESS : ::GetLastError();
    return folder;
}

// Whether the held handle is a folder and not a link (a folder swapped for one meanwhile).
std::error_code CheckHeldFolder(HANDLE folder) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &tag, sizeof tag)) return LastError();
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(tag.ReparseTag)) {
        return MakeError(TFileError::SymbolicLink);
    }
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace

std::string AnchoredPath(const TDescriptor& folder, const std::string& name) {
    // The held folder cannot be renamed (see HoldFolder): its path names it for as long as it is open.
    return JoinPath(PathOfHandle(HandleOf(folder.Get())), name);
}

bool LocalTimeOf(std::time_t t, std::tm& local) { return ::localtime_s(&local, &t) == 0; }

namespace platform {

bool SyncsWholeFileSystem() { return false; }
bool RenamesAreDurable() { return true; }
bool UnmarksOnceNamed() { return true; }
bool NamesTellTheirMaker() { return false; }

bool FileSystemOf(int fd, std::uint64_t& device) {
    try {
        device = IdentityOfHandle(HandleOf(fd)).Device;
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Windows has no call that flushes a whole volume for a program without administrator rights.
bool SyncFileSystem(int /*fd*/) { return false; }

// Not needed where no names are swapped (ExchangeNames).
bool MarkName(const std::string&) noexcept { return false; }

// Windows swaps no names in one step: the replacing rename checks the file before it alone.
bool ExchangeNames(const std::string&, const std::string&) noexcept { return false; }

bool RenameOver(const std::string& from, const std::string& to, std::error_code& error, bool& briefly) {
    briefly = false;
    try {
        const std::wstring wideTo = Wide(to);
        if (::MoveFileExW(Wide(from).c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD code = ::GetLastError();
        // Refused while another program has the target open; a read-only target stays one.
        if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
            const DWORD target = ::GetFileAttributesW(wideTo.c_str());
            briefly = target == INVALID_FILE_ATTRIBUTES || (target & FILE_ATTRIBUTE_READONLY) == 0;
        }
        error = FromWindows(code);
    } catch (const std::system_error& failure) {
        error = failure.code();
    }
    return false;
}

bool MetadataOf(const std::string& path, TFileMetadata& metadata, std::error_code& error) {
    try {
        const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = LastError();
            return false;
        }
        metadata = {attributes, -1, -1};
        return true;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
}

// Windows has no owner or permission bits to copy: see KeptAttributes.
void TakeOver(int fd, TTakeOver how, const TFileMetadata& from) {
    const DWORD kept = how == TTakeOver::Nothing ? 0 : static_cast<DWORD>(from.Bits) & KeptAttributes;
    SetAttributes(HandleOf(fd), kept | TemporaryMark);
}

// Windows keeps no users' attributes of that kind beside the kept ones above.
void TakeOverOwnAttributes(const std::string&, int) noexcept {}

TDescriptor OpenUnfollowed(const std::string& path) {
    THandle opened(::CreateFileW(Wide(path).c_str(), GENERIC_READ | FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened.IsOpen()) ThrowLast("open");
    return DescriptorOf(std::move(opened), _O_RDONLY);
}

TSourceFacts SourceFactsOf(const TDescriptor& source) {
    const HANDLE handle = HandleOf(source.Get());
    TSourceFacts facts;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(tag.ReparseTag)) {
        facts.Kind = TEntryKind::Link;
        return facts;
    }
    if (!IsRegularHandle(handle)) {
        facts.Kind = TEntryKind::Other;
        return facts;
    }
    facts.Kind = TEntryKind::File;
    facts.Identity = IdentityOfHandle(handle);
    facts.Metadata = {AttributesOf(handle), -1, -1};
    return facts;
}

// Any reparse point counts as no plain file here: its attributes are not taken over.
bool NameFactsOf(const std::string& path, TEntryKind& kind, TFileMetadata& metadata) {
    try {
        const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return false;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            kind = TEntryKind::Folder;
        } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            kind = TEntryKind::Other;
        } else {
            kind = TEntryKind::File;
        }
        metadata = {attributes, -1, -1};
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Bytes are copied; ReFS's block cloning (FSCTL_DUPLICATE_EXTENTS_TO_FILE) is not tried.
void CopyContents(const TDescriptor& from, int to) { CopyBytes(HandleOf(from.Get()), to); }

void CopyDates(const TDescriptor& from, const TSourceFacts& /*facts*/, int to) { CopyTimes(HandleOf(from.Get()), to); }

bool MakeHardLink(const std::string& path, const std::string& name, std::error_code& error, bool& linkable) {
    linkable = true;
    try {
        if (::CreateHardLinkW(Wide(name).c_str(), Wide(path).c_str(), nullptr)) return true;
        const DWORD linkError = ::GetLastError();
        // FAT, exFAT, a network share, too many links already.
        linkable = linkError != ERROR_NOT_SUPPORTED && linkError != ERROR_INVALID_FUNCTION &&
                   linkError != ERROR_TOO_MANY_LINKS && linkError != ERROR_NOT_SAME_DEVICE;
        error = FromWindows(linkError);
    } catch (const std::system_error& failure) {
        error = failure.code();
    }
    return false;
}

bool NameIsFileAt(const std::string& name, const std::string& path) {
    try {
        const THandle existing = OpenName(Wide(name));
        const THandle file(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return existing.IsOpen() && file.IsOpen() &&
               IdentityOfHandle(existing.Get()).SameFileAs(IdentityOfHandle(file.Get()));
    } catch (const std::system_error&) {
        return false;
    }
}

TDescriptor OpenToCopy(const std::string& path) {
    THandle source(::CreateFileW(Wide(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.IsOpen()) ThrowLast("open");
    return DescriptorOf(std::move(source), _O_RDONLY);
}

void CopyFileInto(const TDescriptor& from, int to) {
    const HANDLE source = HandleOf(from.Get());
    SetAttributes(HandleOf(to), (AttributesOf(source) & KeptAttributes) | TemporaryMark);
    CopyBytes(source, to);
    CopyTimes(source, to);
}

// The renames are written through (RenamesAreDurable): no folder is synced.
TDescriptor OpenFolderToSync(const std::string& /*path*/) { return {}; }
void SyncFolder(int /*fd*/) noexcept {}

namespace {

// A folder's entries through FindFirstFileExW, which tells a link and a folder apart as it lists.
class TWindowsListing final : public TFolderListing {
public:
    // `prefix` is the folder's path with its separator, put before an entry's name to open it.
    TWindowsListing(HANDLE search, const WIN32_FIND_DATAW& first, std::wstring prefix)
        : Search(search), Found(first), Prefix(std::move(prefix)) {}
    ~TWindowsListing() override { ::FindClose(Search); }
    TWindowsListing(const TWindowsListing&) = delete;
    TWindowsListing& operator=(const TWindowsListing&) = delete;

    bool Next(TFolderEntry& entry) override {
        if (Started && !::FindNextFileW(Search, &Found)) {
            const DWORD listError = ::GetLastError();
            if (listError != ERROR_NO_MORE_FILES) throw std::system_error(FromWindows(listError), "read folder");
            return false;
        }
        Started = true;
        entry = TFolderEntry{};
        entry.NativeName = Found.cFileName;
        entry.Name = Utf8(entry.NativeName);
        const DWORD attributes = Found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(Found.dwReserved0)) {
            entry.Kind = TEntryKind::Link;
            entry.LinkToFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        } else {
            entry.Kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TEntryKind::Folder : TEntryKind::File;
        }
        entry.MayCarryMark = (attributes & TemporaryMarkKept) != 0;
        return true;
    }

    // The listing told the kind already.
    bool Classify(TFolderEntry& /*entry*/) override { return true; }

    // The identity as IdentityOf reads it later, from the file itself; a device is no file.
    bool Identify(TFolderEntry& entry) override {
        const THandle file = OpenName(Prefix + entry.NativeName);
        if (!file.IsOpen() || !IsRegularHandle(file.Get())) return false;
        entry.Identity = IdentityOfHandle(file.Get());
        return true;
    }

    // A run holds each temporary it makes open for writing until it has named or removed it, and
    // the system closes the handles of a run that has ended, however it ended: so one that opens
    // while no one else may write to it is a leftover, and one a run is writing does not open.
    // Neither the number in the name (an ended run's is soon another process's, at once under
    // wine) nor the file's dates (a copy takes its source's; wine gives the time of the last
    // change as the time a file was made) tell whether the run that made it still runs.
    TDescriptor OpenTemporary(const TFolderEntry& entry) override {
        THandle file(::CreateFileW((Prefix + entry.NativeName).c_str(), FILE_READ_ATTRIBUTES | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.IsOpen()) return {};
        try {
            return DescriptorOf(std::move(file), _O_RDONLY);
        } catch (const std::system_error&) {
            return {};
        }
    }

    bool IsMarkedTemporary(TFolderEntry& entry, const TDescriptor& file) override {
        BY_HANDLE_FILE_INFORMATION info{};
        const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.Get()));
        if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & TemporaryMarkKept) == 0 ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            return false;
        }
        entry.Identity.Device = info.dwVolumeSerialNumber;
        entry.Identity.Inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return true;
    }

    // Removed through the handle that was checked, so it is that file that goes.
    bool RemoveTemporary(const TFolderEntry& /*entry*/, const TDescriptor& file) override {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.Get()));
        return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    }

private:
    HANDLE Search;
    WIN32_FIND_DATAW Found;
    std::wstring Prefix;
    bool Started = false;
};

// A folder of a tree, held (see HoldFolder) while it is gone through and listed by its path.
class TWindowsTreeFolder final : public TTreeFolder {
public:
    TWindowsTreeFolder(THandle held, std::wstring path) : Held(std::move(held)), Path(std::move(path)) {}

    std::unique_ptr<TFolderListing> List() override {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileExW((Path + L"\\*").c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) ThrowLast("open folder");
        return std::make_unique<TWindowsListing>(search, found, Path + L"\\");
    }

    std::error_code OpenSubfolder(const TFolderEntry& entry, std::unique_ptr<TTreeFolder>& subfolder) override {
        std::wstring subpath = Path + L"\\" + entry.NativeName;
        DWORD openError = ERROR_SUCCESS;
        THandle held = HoldFolder(subpath, openError);
        if (!held.IsOpen()) return FromWindows(openError);
        if (const std::error_code heldError = CheckHeldFolder(held.Get())) return heldError;
        subfolder = std::make_unique<TWindowsTreeFolder>(std::move(held), std::move(subpath));
        return {};
    }

private:
    THandle Held;
    std::wstring Path;
};

}  // namespace

std::error_code OpenTreeRoot(const std::string& root, std::unique_ptr<TTreeFolder>& folder) {
    try {
        std::wstring path = Wide(root);
        while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') && path[path.size() - 2] != L':') {
            path.pop_back();
        }
        if (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();  // "C:\" lists as "C:\*"
        // The root is the user's choice and may be a link: followed, then held.
        THandle held(::CreateFileW(Wide(root).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!held.IsOpen()) return LastError();
        folder = std::make_unique<TWindowsTreeFolder>(std::move(held), std::move(path));
        return {};
    } catch (const std::system_error& failure) {
        return failure.code();
    }
}

std::unique_ptr<TFolderListing> ListFolder(const std::string& path) {
    std::wstring prefix;
    try {
        prefix = Wide(JoinPath(path, ""));
    } catch (const std::system_error&) {
        return nullptr;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<TWindowsListing>(search, found, std::move(prefix));
}

std::string_view FolderSeparators() { return "/\\"; }

bool OpenRootFolder(const std::string& root, TDescriptor& folder, std::error_code& error) {
    try {
        THandle opened(::CreateFileW(Wide(root).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!opened.IsOpen()) {
            error = LastError();
            return false;
        }
        folder = DescriptorOf(std::move(opened), _O_RDONLY);
        return true;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
}

bool OpenFolderIn(const TDescriptor& /*parent*/, const std::string& parentPath, const std::string& name,
                  TDescriptor& folder, std::error_code& error) {
    try {
        DWORD openError = ERROR_SUCCESS;
        THandle held = HoldFolder(Wide(ChildPath(parentPath, name)), openError);
        if (!held.IsOpen()) {
            error = FromWindows(openError);
            return false;
        }
        if (const std::error_code heldError = CheckHeldFolder(held.Get())) {
            error = heldError;
            return false;
        }
        folder = DescriptorOf(std::move(held), _O_RDONLY);
        return true;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
}

bool MakeFolderIn(const TDescriptor& /*parent*/, const std::string& parentPath, const std::string& name,
                  std::error_code& error) {
    try {
        if (::CreateDirectoryW(Wide(ChildPath(parentPath, name)).c_str(), nullptr) ||
            ::GetLastError() == ERROR_ALREADY_EXISTS) {
            return true;
        }
        error = LastError();
    } catch (const std::system_error& failure) {
        error = failure.code();
    }
    return false;
}

std::string ChildPath(const std::string& parentPath, const std::string& name) { return parentPath + "\\" + name; }

bool KindOfNameIn(const TDescriptor& folder, const std::string& name, TEntryKind& kind, std::error_code& error) {
    try {
        const THandle existing = OpenName(Wide(AnchoredPath(folder, name)));
        if (!existing.IsOpen()) {
            error = LastError();
            return false;
        }
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!::GetFileInformationByHandleEx(existing.Get(), FileAttributeTagInfo, &tag, sizeof tag)) {
            error = LastError();
            return false;
        }
        if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(tag.ReparseTag)) {
            kind = TEntryKind::Link;
        } else if (IsRegularHandle(existing.Get())) {
            kind = TEntryKind::File;
        } else {
            kind = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TEntryKind::Folder : TEntryKind::Other;
        }
        return true;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
}

bool OpenFolderToLock(const std::string& folder, TFolderLockHold& hold, std::pair<std::uint64_t, std::uint64_t>& key,
                      std::error_code& error) {
    BY_HANDLE_FILE_INFORMATION info{};
    try {
        const THandle probe(::CreateFileW(Wide(folder).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!probe.IsOpen() || !::GetFileInformationByHandle(probe.Get(), &info)) {
            error = LastError();
            return false;
        }
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
    key = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    hold.reset();
    return true;
}

// The lock is a named mutex for the folder's identity, held by whoever created it: no open of
// the folder itself can exclude a second run without also refusing the renames into it (which
// open the folder for adding files) or the listing of it. It is only created, never waited on,
// so it belongs to the process, not to a thread; a run that ends, however it ends, lets it go
// with its handle. Global, so that runs in other sessions see it too.
bool TryLockFolder(TFolderLockHold& hold, const std::pair<std::uint64_t, std::uint64_t>& key, std::error_code& error) {
    const std::wstring name = L"zor-folder-" + std::to_wstring(key.first) + L"-" + std::to_wstring(key.second);
    ::SetLastError(ERROR_SUCCESS);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
    DWORD made = ::GetLastError();
    if (mutex == nullptr && made == ERROR_ACCESS_DENIED) {
        ::SetLastError(ERROR_SUCCESS);
        mutex = ::CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
        made = ::GetLastError();
    }
    if (mutex == nullptr) {
        error = FromWindows(made);
        return false;
    }
    TFolderLockHold mutexHold(mutex, ::CloseHandle);
    if (made == ERROR_ALREADY_EXISTS) return false;  // another run's: not kept open, so that the name goes with it
    hold = std::move(mutexHold);
    return true;
}

long ThisProcess() { return static_cast<long>(::GetCurrentProcessId()); }

// Not asked (NamesTellTheirMaker): a number of an ended process is soon another's.
bool ProcessMayRun(long /*pid*/) { return true; }

}  // namespace platform

}  // namespace zor::fs
