// SPDX-License-Identifier: MIT
#pragma once
// What the file-system layer's policy (file_system.cpp: the order of the steps, which failures
// are refused how, what a walk takes and a sweep removes) asks of the one file per platform that
// CMake picks (file_system_posix.cpp or file_system_windows.cpp): system calls, each doing one
// thing, and the few facts in which the systems differ.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "zor/file_system.h"

namespace zor::fs {

// A temporary file is named ".zor-PID-XXXXXX.tmp".
inline constexpr std::string_view TemporaryPrefix = ".zor-";
inline constexpr std::string_view TemporarySuffix = ".tmp";

// The temporaries this process made, by file name. A leftover named with this process's id that
// is not among them was left by an ended process that had the same id (ids are reused: under
// wine or in a fresh container the next run often gets the same one), so it is swept like any
// other run's; our own stay until they are put in place.
void NoteOwnTemporary(const std::string& path);
bool IsOwnTemporary(std::string_view fileName);  // a name without its folder

// Closes a descriptor as the platform's C library does; 0, or -1 with errno set.
int CloseDescriptor(int fd);

// The moment `t` in the local time zone; false for a moment no calendar holds.
bool LocalTimeOf(std::time_t t, std::tm& local);

namespace platform {

// What a name holds: a link is never followed to tell it.
enum class TEntryKind { Unknown, Folder, File, Link, Other };

// --- What the systems do differently.

// One call makes every file written on a file system durable (syncfs).
bool SyncsWholeFileSystem();
// A rename is on the disk when it returns (MOVEFILE_WRITE_THROUGH): no folder is synced after it.
bool RenamesAreDurable();
// A temporary's mark is taken off through its open handle once the file holds its name (the
// Windows "system" attribute); elsewhere the mark stays and the file is closed before the rename.
bool UnmarksOnceNamed();
// The process number in a temporary's name tells whether the run that made it still runs. Where
// it does not (wine soon gives an ended run's number to another process), the file is open for
// writing while a run makes it, and only a file no one writes opens for removal.
bool NamesTellTheirMaker();

// --- Files.

// The file system the open file is on; false when that cannot be told.
bool FileSystemOf(int fd, std::uint64_t& device);
// Makes the bytes of every file on the open file's file system durable; false on failure.
bool SyncFileSystem(int fd);
// Makes the open file's bytes durable; throws std::system_error ("sync").
void MakeDurable(int fd);
// Takes a temporary's mark off the file open at fd, which holds its name by now. A failure
// leaves the mark, and is no failure of the run.
void Unmark(int fd) noexcept;
// The same for the file at `path` (not followed if a link), closed already where the mark stays
// on a file until it is taken off (see UnmarksOnceNamed).
void UnmarkName(const std::string& path) noexcept;
// Renames `from` over `to`. False with `error` on failure; `briefly` then tells a failure that
// passes by itself (another program holds `to` open at that moment) from one that stays.
bool RenameOver(const std::string& from, const std::string& to, std::error_code& error, bool& briefly);
// Puts a temporary's mark on the file at `path` (not followed if a link), so that a name of it
// left under a temporary's name by a run that ended is swept; false where it cannot.
bool MarkName(const std::string& path) noexcept;
// Swaps the files at two names in one step, so that the file replaced keeps a name until it is
// let go. False where the system cannot (then nothing moved).
bool ExchangeNames(const std::string& a, const std::string& b) noexcept;

// --- What a new file takes over.

// What a new file takes over from another: the owner and permission bits on POSIX, the kept
// attributes on Windows.
struct TFileMetadata {
    std::uint32_t Bits = 0;
    std::int64_t Owner = -1, Group = -1;
};

// Of the file at `path`, a link at its end followed. False with `error` on failure.
bool MetadataOf(const std::string& path, TFileMetadata& metadata, std::error_code& error);

enum class TTakeOver {
    Nothing,   // a new file, as any program here makes one
    Replaced,  // the file it replaces: also the owner, as far as this process may give a file away
    Copied,    // the file it is a copy of: bits that give a file's powers to its runner left out
};
// Gives the new temporary file at fd what it takes over (with Nothing, `from` is not read),
// keeping its mark; throws std::system_error.
void TakeOver(int fd, TTakeOver how, const TFileMetadata& from);
// Gives the new temporary file at fd the users' extended attributes of the file at `path` that it
// replaces (user.*; not a temporary's mark), so that a tag a user put on the file stays with its
// name. Whatever cannot be carried over is left behind: the page is no less whole without it.
void TakeOverOwnAttributes(const std::string& path, int fd) noexcept;

// What a copy needs of its open source: its kind, identity, metadata and last access.
struct TSourceFacts {
    TEntryKind Kind = TEntryKind::Unknown;  // Link where the open took the link itself
    TFileIdentity Identity;
    TFileMetadata Metadata;
    std::int64_t AccessedSeconds = 0, AccessedNanoseconds = 0;
};

// Opens the name itself to read it, a link at its end never followed: then on POSIX the open
// fails (ELOOP), on Windows it opens the link. Throws std::system_error ("open").
TDescriptor OpenUnfollowed(const std::string& path);
// Throws std::system_error ("stat").
TSourceFacts SourceFactsOf(const TDescriptor& source);
// The kind and metadata of the name itself, a link at its end not followed; false where there is none.
bool NameFactsOf(const std::string& path, TEntryKind& kind, TFileMetadata& metadata);
// Copies the open source's bytes into the new file `to`, from the start: the file's blocks
// shared where the file system can (a reflink), else copied. Throws std::system_error.
void CopyContents(const TDescriptor& from, int to);
// Gives `to` the source's dates; throws std::system_error ("set dates").
void CopyDates(const TDescriptor& from, const TSourceFacts& facts, int to);

// --- Second names.

// Makes `name` a hard link to the file at `path`, never replacing a name. False with `error` on
// failure; `linkable` is then false where the file system makes no such link here (another
// file system, a file system without them, too many links, links to others' files forbidden).
bool MakeHardLink(const std::string& path, const std::string& name, std::error_code& error, bool& linkable);
// Whether the name itself (a link at its end not followed) is the file at `path`.
bool NameIsFileAt(const std::string& name, const std::string& path);
// The file at `path` opened to be copied; throws std::system_error.
TDescriptor OpenToCopy(const std::string& path);
// Copies the open file's bytes into the new file `to`, from the start, with its permission bits
// (its attributes on Windows) and dates; throws std::system_error.
void CopyFileInto(const TDescriptor& from, int to);

// --- Folders.

// A folder opened to sync the names made in it; not open when it cannot be.
TDescriptor OpenFolderToSync(const std::string& path);
// Syncs the open folder's names; a failure costs durability only.
void SyncFolder(int fd) noexcept;

// The name as the system spells it (UTF-16 on Windows), kept beside the UTF-8 one so that a name
// that is no valid UTF-16 is still found again.
using TNativeName = std::filesystem::path::string_type;

// An entry of a folder as a listing gives it, and as much as is known of it.
struct TFolderEntry {
    std::string Name;  // UTF-8
    TNativeName NativeName;
    TEntryKind Kind = TEntryKind::Unknown;  // Unknown until Classify where the listing does not tell
    bool LinkToFolder = false;              // Link: it points to a folder
    bool MayCarryMark = true;               // false where the listing shows no temporary's mark
    TFileIdentity Identity;                 // File: where Identify (or the listing) has filled it
};

// The names of one folder, read one after the other.
class TFolderListing {
public:
    virtual ~TFolderListing() = default;
    // The next entry; false at the end. Throws std::system_error ("read folder") when the
    // listing breaks off.
    virtual bool Next(TFolderEntry& entry) = 0;
    // Fills Kind (and what is learnt with it) where the listing left it Unknown; false for an
    // entry gone meanwhile.
    virtual bool Classify(TFolderEntry& entry) = 0;
    // A File's identity as IdentityOf reads it; false for one gone meanwhile or no regular file.
    virtual bool Identify(TFolderEntry& entry) = 0;
    // Opens a listed temporary to judge it: the open names this very file from then on. Not open
    // where it cannot be (also, where names do not tell their maker, while a run writes it).
    virtual TDescriptor OpenTemporary(const TFolderEntry& entry) = 0;
    // Whether the open file is a regular file carrying a temporary's mark; fills the entry's
    // Identity with the open file's.
    virtual bool IsMarkedTemporary(TFolderEntry& entry, const TDescriptor& file) = 0;
    // Removes the entry if it is still the open file; true when it is gone.
    virtual bool RemoveTemporary(const TFolderEntry& entry, const TDescriptor& file) = 0;
};

// A folder of a tree, held so that it stays the folder it was when opened while it is gone
// through (a handle on POSIX; on Windows a handle that keeps it from being renamed).
class TTreeFolder {
public:
    virtual ~TTreeFolder() = default;
    // Throws std::system_error ("open folder") when the folder cannot be listed.
    virtual std::unique_ptr<TFolderListing> List() = 0;
    // Opens a listed Folder below this one, never through a link. The error is that of the
    // system, or TFileError::SymbolicLink where a link stands there now.
    virtual std::error_code OpenSubfolder(const TFolderEntry& entry, std::unique_ptr<TTreeFolder>& subfolder) = 0;
};

// The root of a walk, the user's choice: a link there is followed.
std::error_code OpenTreeRoot(const std::string& root, std::unique_ptr<TTreeFolder>& folder);
// The listing of the folder at `path`; empty when it cannot be listed.
std::unique_ptr<TFolderListing> ListFolder(const std::string& path);

// --- Folders below a root, through handles.

// What separates the folder names of a path below a root.
std::string_view FolderSeparators();
// The root, the user's choice: a link there is followed. False with `error`.
bool OpenRootFolder(const std::string& root, TDescriptor& folder, std::error_code& error);
// The folder `name` in the open folder `parent` (whose path is `parentPath`), never through a
// link. False with the system's error, or TFileError::SymbolicLink where the handle shows a link.
bool OpenFolderIn(const TDescriptor& parent, const std::string& parentPath, const std::string& name,
                  TDescriptor& folder, std::error_code& error);
// Makes the folder `name` in `parent`; one that exists already is no failure.
bool MakeFolderIn(const TDescriptor& parent, const std::string& parentPath, const std::string& name,
                  std::error_code& error);
// The path of `name` in the folder at `parentPath`, as OpenFolderIn names it.
std::string ChildPath(const std::string& parentPath, const std::string& name);
// What the name in the open folder holds, a link not followed. False with `error` (no such
// file for a name that is not there).
bool KindOfNameIn(const TDescriptor& folder, const std::string& name, TEntryKind& kind, std::error_code& error);

// --- Locks.

// The identity of a folder to be locked, the key its lock is known by, and what is needed to
// take it (on POSIX the folder open in `hold`). False with `error` when the folder cannot be opened.
bool OpenFolderToLock(const std::string& folder, TFolderLockHold& hold, std::pair<std::uint64_t, std::uint64_t>& key,
                      std::error_code& error);
// Tries once, without waiting, for the exclusive lock of the folder: true with the lock held by
// `hold`; false with `error` empty while another run holds it, else with the error.
bool TryLockFolder(TFolderLockHold& hold, const std::pair<std::uint64_t, std::uint64_t>& key, std::error_code& error);

// --- Processes.

long ThisProcess();
// False only when the process is known to have ended.
bool ProcessMayRun(long pid);

}  // namespace platform
}  // namespace zor::fs
