// SPDX-License-Identifier: MIT
#pragma once
// The engine's narrow file-system layer: the operations the job and the detector need. What they
// decide is written once (file_system.cpp), the system calls once per platform
// (file_system_posix.cpp, file_system_windows.cpp). Paths are UTF-8.
// On POSIX sharing is emulated with advisory locks: a shared open takes a shared flock, an
// unshared open an exclusive one, neither waits, and an open fails while a conflicting holder
// exists. On Windows the share modes of the open do the same.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "zor/text_writer.h"

namespace zor::fs {

// An open descriptor, closed when it goes out of scope unless released.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : Fd(fd) {}
    ~TDescriptor();
    TDescriptor(TDescriptor&& other) noexcept;
    TDescriptor& operator=(TDescriptor&& other) noexcept;
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return Fd; }
    bool IsOpen() const { return Fd >= 0; }
    int Release();
    void Close();  // throws std::system_error when the close reports an error

private:
    int Fd = -1;
};

// The size, and the last write as a DOS stamp, of an open file; throw std::system_error.
std::int64_t SizeOf(int fd);
std::uint32_t LastWriteDosOf(int fd);
void SetLastWriteDosOf(int fd, std::uint32_t stamp);

// Writes all n bytes to fd, retrying short writes and EINTR; throws std::system_error.
void WriteAll(int fd, const void* data, std::size_t n);

// Writes a page to an open file descriptor; EINTR and short writes are retried.
class TFdSink final : public TTextSink {
public:
    explicit TFdSink(int fd) : Fd(fd) {}
    void WriteAll(const char* data, std::size_t n) override { fs::WriteAll(Fd, data, n); }

private:
    int Fd;
};

// Errors of our own beside the system's.
enum class TFileError {
    NotRegularFile = 1,
    ChangedMeanwhile,        // the file changed between being read and being replaced
    SymbolicLink,            // a symbolic link where only a file or a folder of the tree is taken
    InUse,                   // another run of this program works on the same folder
    CopyChangedMeanwhile,    // the same, for a file copied as it is rather than protected
    LockedByAnotherProgram,  // another program holds the file open without sharing it (Windows)
};
std::error_code MakeError(TFileError error);

enum class TOpenMode {
    ReadWriteShared,  // fails for a read-only file (no write bit at all), also for root
    ReadOnlyExclusive,
    WriteOnlyExclusive,  // fails for a read-only file, also for root
    ReadOnlyShared,      // a file that is only read, never written (the source of a page elsewhere)
};

// What tells one state of a file from another: which file it is, and its size and times.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
    bool SameFileAs(const TFileIdentity& other) const { return Device == other.Device && Inode == other.Inode; }
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of an open file; of the name itself, a link not followed. Throw std::system_error.
TFileIdentity IdentityOf(int fd);
bool IdentityOfName(const std::string& path, TFileIdentity& identity, std::error_code& error);

class TFile {
public:
    TFile() = default;

    // Opens an existing regular file; returns an empty optional and sets `error` on failure.
    // Anything else (folder, FIFO, device, socket) fails with TFileError::NotRegularFile and is
    // never opened for writing; a FIFO is never waited on.
    static std::optional<TFile> Open(const std::string& path, TOpenMode mode, std::error_code& error);

    std::int64_t Size() const;        // throws std::system_error
    std::uint64_t LinkCount() const;  // throws std::system_error
    // Reads up to n bytes from the start; returns the count read; throws std::system_error.
    std::size_t ReadFromStart(void* buffer, std::size_t n);
    // Reads up to n bytes at offset; returns the count read; throws std::system_error.
    std::size_t ReadAt(void* buffer, std::size_t n, std::int64_t offset);
    std::uint32_t LastWriteDos() const;  // throws std::system_error
    TFileIdentity Identity() const { return IdentityOf(Descriptor.Get()); }
    void SetLastWriteDos(std::uint32_t stamp);  // throws std::system_error
    void Close();                               // throws std::system_error
    int Fd() const { return Descriptor.Get(); }

private:
    explicit TFile(TDescriptor descriptor) : Descriptor(std::move(descriptor)) {}
    TDescriptor Descriptor;
};

// Renames `from` to `to` unless `to` exists (never replaces it). False with `error` on failure.
bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& error);

// Removes a name this program made; a failure is ignored (there is nothing more to do about it).
void RemoveName(const std::string& path);
// The same, telling whether the name is gone: false where it stays (its folder takes no change).
bool RemoveMadeName(const std::string& path);

// The folder part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path);
// The last name of a path, the bytes as they are (std::filesystem would convert them on Windows).
std::string FileNameOf(const std::string& path);
// A path below `folder` as the user is shown it: `relative` ('/'-separated, as a tree's walk names
// it) after the folder as it was typed, with '/' between them.
std::string JoinedPath(const std::string& folder, const std::string& relative);

// Temporary files are named ".zor-PID-XXXXXX.tmp" (PID the process that made them) and stand
// beside the file they are to become, so that the final rename stays within one folder and a
// later run can tell its own leftovers from everything else.
struct TTemporaryFile {
    std::string Name;
    TDescriptor File;
};

// Creates a new, empty temporary file beside `target` (permission bits 0600 on POSIX).
// Throws std::system_error when the folder takes no new file.
TTemporaryFile CreateTemporaryBeside(const std::string& target);

// True for a name of the pattern above; `pid` is the number of the process that made it.
bool IsTemporaryName(std::string_view name, long& pid);

// Removes from `directory` the temporary files of ours whose process has ended (left by a run
// that was killed); the names removed are returned. Nothing else is touched, nor the temporary
// files of a run still going on: a temporary carries a mark (an extended attribute; on Windows
// the "system" file attribute) that only this program writes, and a file named like one without
// that mark is a user's file.
std::vector<std::string> RemoveStaleTemporaries(const std::string& directory);

// A new file written beside its target and flushed, waiting to be made durable and renamed.
// Where `Watched` is set, the file there must still have the identity `Expected` (the file as it
// was read) when the new file is to take its target's place; otherwise the target is left as it
// is and the new file removed (TFileError::ChangedMeanwhile).
// `RemoveOnFailure` names a second name made for this replacement (a backup), removed again when
// the file does not take its target's place.
struct TPreparedFile {
    std::string Target;
    TTemporaryFile Temporary;
    std::string Watched;
    TFileIdentity Expected;
    std::string RemoveOnFailure;
    TFileError WhenChanged = TFileError::ChangedMeanwhile;  // the error for a Watched file that changed
    // A further name that shows the new file of the batch's entry at this position (see
    // TReplacementBatch::AddSecondName); none where it is the size's largest value.
    std::size_t SecondNameOf = static_cast<std::size_t>(-1);
};

// Writes a new file beside the file at `path` (links followed, so a link stays a link) through
// `write`, with the owner and permission bits of that file, or of `permissionsFrom` where it
// does not exist. On failure the temporary file is removed and the exception raised.
TPreparedFile PrepareReplacement(const std::string& path, const std::string& permissionsFrom,
                                 const std::function<void(TBufferedWriter&)>& write);

// A copy of the regular file at `source` (a link there is refused, never followed), written
// beside `target` to replace it in a TReplacementBatch: the file's blocks shared where the file
// system can (a reflink, so that a later change of either file leaves the other as it is), else
// copied. It gets the owner and permission bits of an existing regular file at `target`, else
// those of the source, and the source's dates. With `listed` the source must still be that
// file. A source that changes while it is copied, or afterwards until the copy takes its name,
// is left out (TFileError::CopyChangedMeanwhile). Throws std::system_error; nothing is left then.
TPreparedFile PrepareCopy(const std::string& source, const std::string& target, const TFileIdentity* listed);

// The same, the new file's bytes written by `write` from the open source (of `size` bytes, read
// with ReadAtOf) instead of copied: a file sealed for publishing. What `write` throws leaves nothing.
using TDerivedWrite = std::function<void(int sourceFd, std::uint64_t size, TBufferedWriter& out)>;
TPreparedFile PrepareDerivedCopy(const std::string& source, const std::string& target, const TFileIdentity* listed,
                                 const TDerivedWrite& write);

// Reads up to n bytes at `offset` of the open file; returns the count read, fewer only at its
// end. Throws std::system_error.
std::size_t ReadAtOf(int fd, void* buffer, std::size_t n, std::int64_t offset);

// Files that replace their targets together: their bytes are made durable in one pass, then each
// is renamed over its target and each folder synced once. Until then the targets are untouched;
// whatever is not committed is removed with the batch.
class TReplacementBatch {
public:
    TReplacementBatch() = default;
    ~TReplacementBatch();
    TReplacementBatch(const TReplacementBatch&) = delete;
    TReplacementBatch& operator=(const TReplacementBatch&) = delete;

    // Returns the file's position in the batch, the index that Commit's errors refer to.
    std::size_t Add(TPreparedFile file);
    // Another name, `target`, is to show the new file waiting at position `of` too, once that is
    // in place: a second link to it (a copy where the folder takes none). With `expected`, the file
    // at `target` must still be that one then (its change time aside, which the first rename moves),
    // else it is left as it is. Returns its own position.
    std::size_t AddSecondName(std::size_t of, const std::string& target, const TFileIdentity* expected);
    std::size_t Size() const { return Files.size(); }
    // Makes every file durable and renames it into place. Returns one error per file, empty
    // where the file now stands at its target; a file that failed is removed, its target untouched.
    std::vector<std::error_code> Commit();
    void Abandon();
    // The names made for files that did not take their targets' places and that could not be
    // removed again (their folder became read-only meanwhile), since the last call.
    std::vector<std::string> TakeLeftBehind() { return std::exchange(LeftBehind, {}); }

private:
    void RemoveMade(const std::string& path);
    void CommitSecondName(TPreparedFile& file, std::error_code& error, std::set<std::string>& folders);
    std::vector<TPreparedFile> Files;
    std::vector<std::string> LeftBehind;
};

// Writes a new file beside `path`, syncs it and renames it over the file at `path` (see
// PrepareReplacement). On any failure the file at `path` is left as it was and the exception
// (std::system_error) is raised to the caller.
void ReplaceFileContents(const std::string& path, const std::function<void(TBufferedWriter&)>& write);

// The same, for a target that may not exist yet: the permission bits then come from the file at
// `permissionsFrom`. Bits of an existing target win.
void ReplaceFileContents(const std::string& path, const std::string& permissionsFrom,
                         const std::function<void(TBufferedWriter&)>& write);

// A second name for the file at `path`, made as a hard link, or, where the file system cannot
// link, as a synced copy written under a temporary name. Never replaces an existing name: false
// with `error` (EEXIST among others). An existing `name` that is already a link to the same file
// (left by a run that was interrupted) is taken as it is, and `created` is then false.
bool MakeSecondName(const std::string& path, const std::string& name, bool& created, std::error_code& error);

// The path with every symbolic link at its end followed (also a dangling one), so that a backup
// rename or a replacement acts on the file the link points to and leaves the link in place.
// Throws std::system_error for a loop of links.
std::string ResolveSymbolicLinks(const std::string& path);

// Folders of a tree walked through directory handles, never through a symbolic link.
enum class TTreeEntryKind { File, SymbolicLink, Unreadable };

struct TTreeEntry {
    TTreeEntryKind Kind = TTreeEntryKind::File;
    std::string Relative;    // below the tree's root, '/' between names
    TFileIdentity Identity;  // File: the file as it was listed
    std::string Problem;     // Unreadable: why the folder could not be gone through
};

// Every regular file below `root` for which `wanted` (given the name) holds, and every symbolic
// link that has such a name or points to a folder, in no particular order. Folders are opened
// with openat(O_NOFOLLOW | O_DIRECTORY) from their parent's handle, so a folder swapped for a
// link while the tree is walked is never entered. The root itself is the user's choice and may be a link.
std::vector<TTreeEntry> WalkTree(const std::string& root, const std::function<bool(std::string_view)>& wanted);

// A folder below `root` opened through handles, each step refusing a symbolic link (ELOOP or
// ENOTDIR, TFileError::SymbolicLink); with `create`, missing folders are made on the way.
// Paths made with AnchoredPath name entries of exactly this folder, whatever is later renamed
// or swapped on the way from `root` to it, for as long as the handle stays open.
bool OpenFolderBelow(const std::string& root, const std::string& relativeFolder, bool create, TDescriptor& folder,
                     std::error_code& error);
std::string AnchoredPath(const TDescriptor& folder, const std::string& name);

// Whether `name` in `folder` may receive a new file: missing, or a regular file (replaced as a
// name, never written through). Anything else is refused with the reason.
bool MayReplaceName(const TDescriptor& folder, const std::string& name, std::error_code& error);

// Exclusive advisory locks on folders, so that two runs of this program never work in one folder
// at once. A folder is locked once however often it is asked for; all are released together.
#ifdef _WIN32
using TFolderLockHold = std::shared_ptr<void>;  // a named mutex's handle, closed when released
#else
using TFolderLockHold = TDescriptor;  // the folder open with an exclusive flock
#endif
// How long a run waits for a folder another run works in before it leaves the file.
inline constexpr int FolderLockWaitMilliseconds = 1000;
class TFolderLocks {
public:
    // Tries for up to `waitMilliseconds`; fails with TFileError::InUse while another run holds it.
    bool Lock(const std::string& folder, int waitMilliseconds, std::error_code& error);
    // Locks the folder that receives the page or the original of the file at `path`: that of the
    // file a symbolic link names. A loop of links locks nothing and gives true: the job refuses it.
    bool LockFolderOfFile(const std::string& path, int waitMilliseconds, std::error_code& error);
    void ReleaseAll() { Held.clear(); }

private:
    std::map<std::pair<std::uint64_t, std::uint64_t>, TFolderLockHold> Held;
    std::set<std::pair<std::uint64_t, std::uint64_t>> Busy;  // waited for in vain: not waited for again
};

}  // namespace zor::fs
