// SPDX-License-Identifier: MIT
// What the engine's file-system layer decides, the same on every platform: the order of the
// steps, which failures are refused how, what a walk takes and a sweep removes. The system calls
// are in file_system_posix.cpp and file_system_windows.cpp, behind file_system_platform.h.
#include "zor/file_system.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "files/file_system_platform.h"
#include "zor/problem.h"

namespace zor::fs {
namespace {

class TFileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "zor-file"; }
    std::string message(int value) const override {
        switch (static_cast<TFileError>(value)) {
            case TFileError::NotRegularFile:
                return "not a regular file";
            case TFileError::ChangedMeanwhile:
                return "changed while being protected; left as it is";
            case TFileError::SymbolicLink:
                return "a symbolic link";
            case TFileError::InUse:
                return "in use by another zor run";
            case TFileError::CopyChangedMeanwhile:
                return "changed while being copied; left out";
            case TFileError::LockedByAnotherProgram:
                return "locked by another program";
        }
        return "file error";
    }
};

const TFileErrorCategory& FileErrorCategory() {
    static const TFileErrorCategory category;
    return category;
}

}  // namespace

TDescriptor::TDescriptor(TDescriptor&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}

int TDescriptor::Release() { return std::exchange(Fd, -1); }

TDescriptor::~TDescriptor() {
    if (Fd >= 0) CloseDescriptor(Fd);
}

TDescriptor& TDescriptor::operator=(TDescriptor&& other) noexcept {
    if (this != &other) {
        if (Fd >= 0) CloseDescriptor(Fd);
        Fd = std::exchange(other.Fd, -1);
    }
    return *this;
}

void TDescriptor::Close() {
    const int fd = std::exchange(Fd, -1);
    if (fd >= 0 && CloseDescriptor(fd) != 0) throw std::system_error(errno, std::generic_category(), "close");
}

std::error_code MakeError(TFileError error) { return {static_cast<int>(error), FileErrorCategory()}; }

std::int64_t TFile::Size() const { return SizeOf(Descriptor.Get()); }

std::size_t TFile::ReadFromStart(void* buffer, std::size_t n) { return ReadAt(buffer, n, 0); }

std::size_t TFile::ReadAt(void* buffer, std::size_t n, std::int64_t offset) {
    return ReadAtOf(Descriptor.Get(), buffer, n, offset);
}

std::uint32_t TFile::LastWriteDos() const { return LastWriteDosOf(Descriptor.Get()); }

void TFile::SetLastWriteDos(std::uint32_t stamp) { SetLastWriteDosOf(Descriptor.Get(), stamp); }

void TFile::Close() { Descriptor.Close(); }

bool IsTemporaryName(std::string_view name, long& pid) {
    // The shortest is a one-digit process number (1 to 9, as in a container).
    if (name.size() < TemporaryPrefix.size() + TemporarySuffix.size() + 8) return false;
    if (name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix) return false;
    if (name.substr(name.size() - TemporarySuffix.size()) != TemporarySuffix) return false;
    name.remove_prefix(TemporaryPrefix.size());
    name.remove_suffix(TemporarySuffix.size());
    // PID-XXXXXX: digits, a dash, six letters or digits.
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != 6 || dash > 10) return false;
    long value = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + (name[i] - '0');
    }
    for (const char c : name.substr(dash + 1)) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
    }
    pid = value;
    return true;
}

namespace {

// The window makes temporaries from several threads.
struct TOwnTemporaries {
    std::mutex Guard;
    std::set<std::string, std::less<>> Names;
};

TOwnTemporaries& OwnTemporaries() {
    static TOwnTemporaries own;
    return own;
}

}  // namespace

void NoteOwnTemporary(const std::string& path) {
    TOwnTemporaries& own = OwnTemporaries();
    const std::lock_guard lock(own.Guard);
    own.Names.insert(FileNameOf(path));
}

void ForgetOwnTemporary(const std::string& path) {
    TOwnTemporaries& own = OwnTemporaries();
    const std::lock_guard lock(own.Guard);
    const auto found = own.Names.find(std::string_view(path).substr(path.find_last_of('/') + 1));
    if (found != own.Names.end()) own.Names.erase(found);
}

bool IsOwnTemporary(std::string_view fileName) {
    TOwnTemporaries& own = OwnTemporaries();
    const std::lock_guard lock(own.Guard);
    return own.Names.find(fileName) != own.Names.end();
}

TReplacementBatch::~TReplacementBatch() { Abandon(); }

std::size_t TReplacementBatch::Add(TPreparedFile file) {
    Files.push_back(std::move(file));
    return Files.size() - 1;
}

std::size_t TReplacementBatch::AddSecondName(std::size_t of, const std::string& target, const TFileIdentity* expected) {
    TPreparedFile second;
    second.Target = target;
    second.SecondNameOf = of;
    if (expected) {
        second.Watched = target;
        second.Expected = *expected;
    }
    Files.push_back(std::move(second));
    return Files.size() - 1;
}

bool RemoveMadeName(const std::string& path) {
    RemoveName(path);
    TFileIdentity left;
    std::error_code error;
    return !IdentityOfName(path, left, error);
}

void TReplacementBatch::RemoveMade(const std::string& path) {
    if (!RemoveMadeName(path)) LeftBehind.push_back(path);
}

void TReplacementBatch::Abandon() {
    for (TPreparedFile& file : Files) {
        if (file.Temporary.Name.empty()) continue;
        file.Temporary.File = TDescriptor();
        RemoveMade(file.Temporary.Name);
        ForgetOwnTemporary(file.Temporary.Name);
        if (!file.RemoveOnFailure.empty()) RemoveMade(file.RemoveOnFailure);
    }
    Files.clear();
}

namespace {

// How long a replacing rename is tried again while another program has its target open.
constexpr auto ReplaceRetryTime = std::chrono::milliseconds(2000);
constexpr auto ReplaceRetryPause = std::chrono::milliseconds(10);

// Renames `from` over `to`. A name cannot be replaced while another program has its file open
// at that moment where the system refuses it (wine whatever the share mode, Windows where the
// handle does not share deletion): a virus scanner, an indexer, or another run of ours listing
// the folder before it waits for the folder's lock. Such opens are brief, so the rename is
// tried again for a while; any other failure is final at once.
void ReplaceName(const std::string& from, const std::string& to) {
    const auto giveUp = std::chrono::steady_clock::now() + ReplaceRetryTime;
    for (;;) {
        std::error_code error;
        bool briefly = false;
        if (platform::RenameOver(from, to, error, briefly)) return;
        if (!briefly || std::chrono::steady_clock::now() >= giveUp) throw std::system_error(error, "rename");
        std::this_thread::sleep_for(ReplaceRetryPause);
    }
}

// The same file as read, but for its change time, which a rename of another name of it moves.
bool StillAsRead(const TFileIdentity& now, const TFileIdentity& read) {
    return now.SameFileAs(read) && now.Size == read.Size && now.ModifiedSeconds == read.ModifiedSeconds &&
           now.ModifiedNanoseconds == read.ModifiedNanoseconds;
}

// A temporary name beside `target` for the new file waiting at `page` (closed where marks stay on
// files, see UnmarksOnceNamed): a second link to it, else a durable copy of it.
TTemporaryFile SecondNameOfPage(const std::string& page, const std::string& target) {
    TTemporaryFile name = CreateTemporaryBeside(target);
    name.File = TDescriptor();
    RemoveName(name.Name);
    std::error_code error;
    bool linkable = true;
    if (platform::MakeHardLink(page, name.Name, error, linkable)) return name;
    if (linkable) throw std::system_error(error, "link");
    TTemporaryFile copy = CreateTemporaryBeside(target);
    try {
        platform::CopyFileInto(platform::OpenToCopy(page), copy.File.Get());
        platform::MakeDurable(copy.File.Get());
        if (!platform::UnmarksOnceNamed()) copy.File.Close();
    } catch (...) {
        copy.File = TDescriptor();
        RemoveName(copy.Name);
        throw;
    }
    return copy;
}

// A write can land between the check of a watched file and the rename over it. Once the names
// are swapped, the file replaced stands at the temporary's name, where no one writes: if it is
// no longer as it was read (its change time is the swap's own), it goes back to its name and
// the new file is dropped; otherwise that last name of it is let go. It carries a temporary's
// mark meanwhile (MarkName), so that a run ended in between leaves nothing the next one keeps.
void PutInPlaceIfUnchanged(TPreparedFile& file) {
    // Whatever happens now, that name holds the user's file: it is never removed as a failure's.
    const std::string original = std::exchange(file.Temporary.Name, std::string());
    TDescriptor opened;
    bool unchanged = false;
    try {
        opened = platform::OpenToCopy(original);
        unchanged = StillAsRead(IdentityOf(opened.Get()), file.Expected);
    } catch (const std::system_error&) {
        unchanged = false;
    }
    if (unchanged) {
        RemoveName(original);
        platform::Unmark(opened.Get());  // its other names (a backup) keep no mark
        return;
    }
    platform::UnmarkName(original);
    ReplaceName(original, file.Target);
    throw std::system_error(MakeError(file.WhenChanged));
}

// Makes a batch durable by syncing each file system it was written on once, which writes the
// whole batch in one go, instead of a sync per file; one file alone keeps its own sync. False
// where that cannot be done for every file: then each file is synced on its own, so that a file
// is renamed only once its bytes are durable.
bool SyncByFileSystem(const std::vector<TPreparedFile>& files) {
    if (files.size() < 2 || !platform::SyncsWholeFileSystem()) return false;
    bool synced = true;
    std::set<std::uint64_t> devices;
    for (const TPreparedFile& file : files) {
        if (file.SecondNameOf != static_cast<std::size_t>(-1)) continue;  // made from another's bytes
        std::uint64_t device = 0;
        if (!platform::FileSystemOf(file.Temporary.File.Get(), device)) return false;
        if (devices.insert(device).second && !platform::SyncFileSystem(file.Temporary.File.Get())) synced = false;
    }
    return synced;
}

// Makes the renames in `folders` durable: each folder synced once, or, where the batch was
// synced by file system and touched several folders, each file system synced once more. A
// failure costs nothing more than that durability, the names themselves are in place.
void SyncFolders(const std::set<std::string>& folders, bool byFileSystem) {
    if (platform::RenamesAreDurable()) return;
    const bool perFileSystem = byFileSystem && folders.size() > 1;
    std::set<std::uint64_t> devices;
    for (const std::string& folder : folders) {
        const TDescriptor opened = platform::OpenFolderToSync(folder);
        if (!opened.IsOpen()) continue;
        std::uint64_t device = 0;
        if (perFileSystem && platform::FileSystemOf(opened.Get(), device)) {
            if (devices.insert(device).second && !platform::SyncFileSystem(opened.Get())) {
                platform::SyncFolder(opened.Get());
            }
        } else {
            platform::SyncFolder(opened.Get());
        }
    }
}

// A file that holds its name is no temporary: the mark goes, through the handle still open or
// else by the name.
void TakeOffTemporaryMark(TPreparedFile& file) {
    if (file.Temporary.File.IsOpen()) {
        platform::Unmark(file.Temporary.File.Get());
        file.Temporary.File.Close();
    } else {
        platform::UnmarkName(file.Target);
    }
}

}  // namespace

std::vector<std::error_code> TReplacementBatch::Commit() {
    std::vector<std::error_code> errors(Files.size());
    const bool synced = SyncByFileSystem(Files);
    std::set<std::string> folders;
    std::multimap<std::size_t, std::size_t> secondNames;  // first's position: the second's
    for (std::size_t i = 0; i < Files.size(); ++i) {
        if (Files[i].SecondNameOf < i) secondNames.emplace(Files[i].SecondNameOf, i);
    }
    for (std::size_t i = 0; i < Files.size(); ++i) {
        TPreparedFile& file = Files[i];
        // Renamed or removed below: a run of many files keeps no name of it.
        const std::string made = file.Temporary.Name;
        if (file.SecondNameOf != static_cast<std::size_t>(-1)) {
            // Put in place with its first; left as it is where that one is not.
            if (file.Target.empty()) continue;
            errors[i] = errors[file.SecondNameOf] ? errors[file.SecondNameOf] : MakeError(file.WhenChanged);
            continue;
        }
        const auto [firstSecond, endSecond] = secondNames.equal_range(i);
        try {
            if (!synced) platform::MakeDurable(file.Temporary.File.Get());
            // Where the mark stays on the file, it is closed first, so that a failure to close
            // (the last bytes not written after all) leaves the target as it is.
            if (!platform::UnmarksOnceNamed()) file.Temporary.File.Close();
            if (!file.Watched.empty()) {
                TFileIdentity now;
                std::error_code watchError;
                if (!IdentityOfName(file.Watched, now, watchError) || !(now == file.Expected)) {
                    throw std::system_error(MakeError(file.WhenChanged));
                }
            }
            // The further names are made while the new file still waits under its temporary name.
            for (auto second = firstSecond; second != endSecond; ++second) {
                try {
                    Files[second->second].Temporary =
                        SecondNameOfPage(file.Temporary.Name, Files[second->second].Target);
                } catch (const std::system_error& failure) {
                    errors[second->second] = failure.code();  // that name alone keeps its file
                }
            }
            if (file.Watched == file.Target && platform::MarkName(file.Target)) {
                if (platform::ExchangeNames(file.Temporary.Name, file.Target)) {
                    PutInPlaceIfUnchanged(file);
                } else {
                    platform::UnmarkName(file.Target);
                    ReplaceName(file.Temporary.Name, file.Target);
                }
            } else {
                ReplaceName(file.Temporary.Name, file.Target);
            }
            file.Temporary.Name.clear();
            folders.insert(DirectoryOf(file.Target));
            for (auto second = firstSecond; second != endSecond; ++second) {
                if (!errors[second->second]) CommitSecondName(Files[second->second], errors[second->second], folders);
            }
            // A run ended between the rename and this step leaves the file marked until it is
            // written again; a sweep never takes it, its name being no temporary's.
            TakeOffTemporaryMark(file);
        } catch (const std::system_error& failure) {
            errors[i] = failure.code();
            file.Temporary.File = TDescriptor();
            if (!file.Temporary.Name.empty()) RemoveMade(file.Temporary.Name);
            file.Temporary.Name.clear();
            if (!file.RemoveOnFailure.empty()) RemoveMade(file.RemoveOnFailure);
            for (auto second = firstSecond; second != endSecond; ++second) {
                TPreparedFile& other = Files[second->second];
                other.Temporary.File = TDescriptor();
                if (!other.Temporary.Name.empty()) RemoveMade(other.Temporary.Name);
                other.Temporary.Name.clear();
                if (!errors[second->second]) errors[second->second] = errors[i];
            }
        }
        // Whatever became of them, the further names are done with.
        for (auto second = firstSecond; second != endSecond; ++second) Files[second->second].Target.clear();
        ForgetOwnTemporary(made);
    }
    SyncFolders(folders, synced);
    Files.clear();
    return errors;
}

void TReplacementBatch::CommitSecondName(TPreparedFile& file, std::error_code& error, std::set<std::string>& folders) {
    try {
        if (!file.Watched.empty()) {
            TFileIdentity now;
            std::error_code watchError;
            if (!IdentityOfName(file.Watched, now, watchError) || !StillAsRead(now, file.Expected)) {
                throw std::system_error(MakeError(file.WhenChanged));
            }
        }
        ReplaceName(file.Temporary.Name, file.Target);
        file.Temporary.Name.clear();
        folders.insert(DirectoryOf(file.Target));
        TakeOffTemporaryMark(file);
    } catch (const std::system_error& failure) {
        error = failure.code();
        file.Temporary.File = TDescriptor();
        if (!file.Temporary.Name.empty()) RemoveMade(file.Temporary.Name);
        file.Temporary.Name.clear();
    }
}

TPreparedFile PrepareReplacement(const std::string& path, const std::string& permissionsFrom,
                                 const std::function<void(TBufferedWriter&)>& write) {
    TPreparedFile prepared;
    prepared.Target = ResolveSymbolicLinks(path);

    // The bits of an existing target win; a new one takes those of `permissionsFrom`, else what
    // any new file here gets.
    platform::TFileMetadata original;
    platform::TTakeOver how = platform::TTakeOver::Replaced;
    bool replacesFile = true;
    std::error_code error;
    if (!platform::MetadataOf(prepared.Target, original, error)) {
        replacesFile = false;
        if (error != std::errc::no_such_file_or_directory) throw std::system_error(error, "stat");
        how = platform::TTakeOver::Nothing;
        if (!permissionsFrom.empty()) {
            if (!platform::MetadataOf(permissionsFrom, original, error)) throw std::system_error(error, "stat");
            how = platform::TTakeOver::Replaced;
        }
    }

    prepared.Temporary = CreateTemporaryBeside(prepared.Target);
    const int fd = prepared.Temporary.File.Get();
    try {
        platform::TakeOver(fd, how, original);
        if (replacesFile) platform::TakeOverOwnAttributes(prepared.Target, fd);
        TFdSink sink(fd);
        TBufferedWriter writer(sink);
        write(writer);
        writer.Flush();
    } catch (...) {
        RemoveName(prepared.Temporary.Name);
        throw;
    }
    return prepared;
}

namespace {

// A copy of `source` at `target` (see PrepareCopy), its bytes put into the new file by `fill`.
TPreparedFile PrepareCopyFilled(const std::string& source, const std::string& target, const TFileIdentity* listed,
                                const std::function<void(const TDescriptor& from, std::int64_t size, int to)>& fill) {
    // The name itself: a link there is refused, never followed. Not waited on: a FIFO swapped in
    // is refused, never read from.
    TDescriptor from;
    try {
        from = platform::OpenUnfollowed(source);
    } catch (const std::system_error& failure) {
        if (failure.code() == std::errc::too_many_symbolic_link_levels) {
            throw std::system_error(MakeError(TFileError::SymbolicLink));
        }
        throw;
    }
    const platform::TSourceFacts facts = platform::SourceFactsOf(from);
    if (facts.Kind == platform::TEntryKind::Link) throw std::system_error(MakeError(TFileError::SymbolicLink));
    if (facts.Kind != platform::TEntryKind::File) throw std::system_error(MakeError(TFileError::NotRegularFile));
    const TFileIdentity& before = facts.Identity;
    if (listed && !before.SameFileAs(*listed)) throw std::system_error(MakeError(TFileError::CopyChangedMeanwhile));

    // The bits of a file already at the name win, as they do for a page written there.
    platform::TFileMetadata kept = facts.Metadata;
    platform::TTakeOver how = platform::TTakeOver::Copied;
    platform::TEntryKind existingKind = platform::TEntryKind::Unknown;
    platform::TFileMetadata existing;
    if (platform::NameFactsOf(target, existingKind, existing) && existingKind == platform::TEntryKind::File) {
        kept = existing;
        how = platform::TTakeOver::Replaced;
    }

    TPreparedFile prepared;
    prepared.Target = target;
    prepared.Temporary = CreateTemporaryBeside(target);
    const int to = prepared.Temporary.File.Get();
    try {
        platform::TakeOver(to, how, kept);
        fill(from, before.Size, to);
        platform::CopyDates(from, facts, to);
        // Changed while it was copied: left out. Changed later, until the copy takes its name:
        // left out too (Watched).
        const TFileIdentity after = IdentityOf(from.Get());
        if (!(after == before)) throw std::system_error(MakeError(TFileError::CopyChangedMeanwhile));
        prepared.Watched = source;
        prepared.Expected = after;
        prepared.WhenChanged = TFileError::CopyChangedMeanwhile;
    } catch (...) {
        RemoveName(prepared.Temporary.Name);
        throw;
    }
    return prepared;
}

}  // namespace

TPreparedFile PrepareCopy(const std::string& source, const std::string& target, const TFileIdentity* listed) {
    return PrepareCopyFilled(source, target, listed,
                             [](const TDescriptor& from, std::int64_t, int to) { platform::CopyContents(from, to); });
}

TPreparedFile PrepareDerivedCopy(const std::string& source, const std::string& target, const TFileIdentity* listed,
                                 const TDerivedWrite& write) {
    return PrepareCopyFilled(source, target, listed, [&](const TDescriptor& from, std::int64_t size, int to) {
        TFdSink sink(to);
        TBufferedWriter out(sink);
        write(from.Get(), static_cast<std::uint64_t>(size), out);
        out.Flush();
    });
}

namespace {

// A copy of the file at `path` under `name`, written beside it under a temporary name with the
// same permission bits and dates, made durable, then given the name (never replacing one).
bool CopyUnderNewName(const std::string& path, const std::string& name, std::error_code& error) {
    try {
        const TDescriptor source = platform::OpenToCopy(path);
        TTemporaryFile copy = CreateTemporaryBeside(name);
        try {
            platform::CopyFileInto(source, copy.File.Get());
            platform::MakeDurable(copy.File.Get());
            if (!platform::UnmarksOnceNamed()) copy.File.Close();
            if (!RenameNoReplace(copy.Name, name, error)) {
                copy.File = TDescriptor();
                RemoveName(copy.Name);
                return false;
            }
            if (copy.File.IsOpen()) {
                platform::Unmark(copy.File.Get());
                copy.File.Close();
            } else {
                platform::UnmarkName(name);
            }
        } catch (...) {
            copy.File = TDescriptor();
            RemoveName(copy.Name);
            throw;
        }
    } catch (const std::system_error& failure) {
        error = failure.code();
        return false;
    }
    return true;
}

}  // namespace

bool MakeSecondName(const std::string& path, const std::string& name, bool& created, std::error_code& error) {
    error.clear();
    created = false;
    bool linkable = true;
    if (platform::MakeHardLink(path, name, error, linkable)) {
        created = true;
        return true;
    }
    if (error == std::errc::file_exists) {
        // Already a link to the same file: left by a run that was interrupted, taken as it is.
        if (platform::NameIsFileAt(name, path)) {
            error.clear();
            return true;
        }
        error = std::make_error_code(std::errc::file_exists);
        return false;
    }
    if (linkable) return false;
    // No hard links here: a copy.
    error.clear();
    if (!CopyUnderNewName(path, name, error)) return false;
    created = true;
    return true;
}

void ReplaceFileContents(const std::string& path, const std::function<void(TBufferedWriter&)>& write) {
    ReplaceFileContents(path, std::string(), write);
}

void ReplaceFileContents(const std::string& path, const std::string& permissionsFrom,
                         const std::function<void(TBufferedWriter&)>& write) {
    TReplacementBatch batch;
    batch.Add(PrepareReplacement(path, permissionsFrom, write));
    const std::error_code error = batch.Commit().front();
    if (error) throw std::system_error(error);
}

namespace {

// Whether the run that made a temporary named with `pid` may still be going on: a process that
// still runs keeps its files, ours or another run's. Where names do not tell (see
// NamesTellTheirMaker) the open of the file tells instead.
bool MakerMayRun(long pid, std::string_view name) {
    if (!platform::NamesTellTheirMaker()) return false;
    if (pid <= 0) return true;
    if (pid == platform::ThisProcess()) return IsOwnTemporary(name);
    return platform::ProcessMayRun(pid);
}

}  // namespace

std::vector<std::string> RemoveStaleTemporaries(const std::string& directory) {
    std::vector<std::string> removed;
    const std::unique_ptr<platform::TFolderListing> listing = platform::ListFolder(directory);
    if (!listing) return removed;
    platform::TFolderEntry entry;
    for (;;) {
        try {
            if (!listing->Next(entry)) break;
        } catch (const std::system_error&) {
            break;  // what was listed so far is swept; the rest waits for the next run
        }
        long pid = 0;
        if (!IsTemporaryName(entry.Name, pid)) continue;
        // Only a regular file carrying the mark is ours: a file named like one without that mark
        // is a user's file.
        if (entry.Kind == platform::TEntryKind::Folder || entry.Kind == platform::TEntryKind::Link) continue;
        if (!entry.MayCarryMark) continue;
        if (MakerMayRun(pid, entry.Name)) continue;
        const TDescriptor file = listing->OpenTemporary(entry);
        if (!file.IsOpen() || !listing->IsMarkedTemporary(entry, file)) continue;
        // The name must still be the file that carries the mark.
        if (listing->RemoveTemporary(entry, file)) removed.push_back(directory + "/" + entry.Name);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

namespace {

// True for "." and "..", which a walk never takes.
bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

std::string Below(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : std::string(relative).append("/").append(name);
}

void WalkFolder(platform::TTreeFolder& folder, const std::string& relative,
                const std::function<bool(std::string_view)>& wanted, std::vector<TTreeEntry>& entries) {
    std::vector<platform::TFolderEntry> subfolders;
    {
        const std::unique_ptr<platform::TFolderListing> listing = folder.List();
        platform::TFolderEntry entry;
        while (listing->Next(entry)) {
            if (IsDotName(entry.Name)) continue;
            if (!listing->Classify(entry)) continue;  // gone meanwhile
            switch (entry.Kind) {
                case platform::TEntryKind::Folder:
                    subfolders.push_back(entry);
                    break;
                case platform::TEntryKind::File:
                    if (wanted(entry.Name) && listing->Identify(entry)) {
                        entries.push_back({TTreeEntryKind::File, Below(relative, entry.Name), entry.Identity, {}});
                    }
                    break;
                case platform::TEntryKind::Link:
                    // Never followed: reported where it has a wanted name or points to a folder.
                    if (entry.LinkToFolder || wanted(entry.Name)) {
                        entries.push_back({TTreeEntryKind::SymbolicLink, Below(relative, entry.Name), {}, {}});
                    }
                    break;
                case platform::TEntryKind::Unknown:
                case platform::TEntryKind::Other:
                    break;  // a device, a FIFO, a socket
            }
        }
    }
    for (const platform::TFolderEntry& entry : subfolders) {
        const std::string below = Below(relative, entry.Name);
        std::unique_ptr<platform::TTreeFolder> subfolder;
        if (const std::error_code error = folder.OpenSubfolder(entry, subfolder)) {
            if (error == std::errc::permission_denied || error == std::errc::no_such_file_or_directory) {
                continue;  // not ours to go through, or gone meanwhile
            }
            if (error == MakeError(TFileError::SymbolicLink) || error == std::errc::too_many_symbolic_link_levels ||
                error == std::errc::not_a_directory) {
                entries.push_back({TTreeEntryKind::SymbolicLink, below, {}, {}});  // swapped for a link since listed
                continue;
            }
            entries.push_back({TTreeEntryKind::Unreadable, below, {}, ReasonText(error)});
            continue;
        }
        try {
            WalkFolder(*subfolder, below, wanted, entries);
        } catch (const std::system_error& failure) {
            entries.push_back({TTreeEntryKind::Unreadable, below, {}, ReasonText(failure.code())});
        }
    }
}

}  // namespace

std::vector<TTreeEntry> WalkTree(const std::string& root, const std::function<bool(std::string_view)>& wanted) {
    std::vector<TTreeEntry> entries;
    std::unique_ptr<platform::TTreeFolder> folder;
    if (const std::error_code error = platform::OpenTreeRoot(root, folder)) {
        entries.push_back({TTreeEntryKind::Unreadable, {}, {}, ReasonText(error)});
        return entries;
    }
    try {
        WalkFolder(*folder, {}, wanted, entries);
    } catch (const std::system_error& failure) {
        entries.push_back({TTreeEntryKind::Unreadable, {}, {}, ReasonText(failure.code())});
    }
    return entries;
}

namespace {

// The folder names of a path below a tree's root, split at any of `separators`, empty names and
// "." left out. False, with the error of a link out of the tree, for a "..": never up and out.
bool FolderNamesBelow(const std::string& relativeFolder, std::string_view separators, std::vector<std::string>& names,
                      std::error_code& error) {
    names.clear();
    std::size_t start = 0;
    while (start <= relativeFolder.size()) {
        std::size_t end = relativeFolder.find_first_of(separators, start);
        if (end == std::string::npos) end = relativeFolder.size();
        std::string name = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            error = MakeError(TFileError::SymbolicLink);
            return false;
        }
        names.push_back(std::move(name));
    }
    return true;
}

}  // namespace

bool OpenFolderBelow(const std::string& root, const std::string& relativeFolder, bool create, TDescriptor& folder,
                     std::error_code& error) {
    error.clear();
    TDescriptor current;
    if (!platform::OpenRootFolder(root, current, error)) return false;
    std::vector<std::string> names;
    if (!FolderNamesBelow(relativeFolder, platform::FolderSeparators(), names, error)) return false;
    // Every folder on the way stays held until the last is open, so that none is swapped meanwhile
    // where a held folder's path is what names the next.
    std::vector<TDescriptor> way;
    std::string path = root;
    for (const std::string& name : names) {
        TDescriptor next;
        if (!platform::OpenFolderIn(current, path, name, next, error) && create &&
            error == std::errc::no_such_file_or_directory) {
            if (!platform::MakeFolderIn(current, path, name, error)) return false;
            platform::OpenFolderIn(current, path, name, next, error);
        }
        if (!next.IsOpen()) {
            platform::TEntryKind kind = platform::TEntryKind::Unknown;
            std::error_code kindError;
            if (platform::KindOfNameIn(current, name, kind, kindError) && kind == platform::TEntryKind::Link) {
                error = MakeError(TFileError::SymbolicLink);
            }
            return false;
        }
        way.push_back(std::move(current));
        current = std::move(next);
        path = platform::ChildPath(path, name);
    }
    folder = std::move(current);
    error.clear();
    return true;
}

bool MayReplaceName(const TDescriptor& folder, const std::string& name, std::error_code& error) {
    error.clear();
    platform::TEntryKind kind = platform::TEntryKind::Unknown;
    if (!platform::KindOfNameIn(folder, name, kind, error)) {
        if (error != std::errc::no_such_file_or_directory) return false;
        error.clear();
        return true;  // a new name
    }
    // A regular file is replaced as a name, never written through; anything else is refused.
    if (kind == platform::TEntryKind::File) return true;
    error = MakeError(kind == platform::TEntryKind::Link ? TFileError::SymbolicLink : TFileError::NotRegularFile);
    return false;
}

namespace {

// How often a lock another run holds is tried again while it is waited for.
constexpr auto LockRetryPause = std::chrono::milliseconds(20);

}  // namespace

bool TFolderLocks::Lock(const std::string& folder, int waitMilliseconds, std::error_code& error) {
    error.clear();
    TFolderLockHold hold;
    std::pair<std::uint64_t, std::uint64_t> key;
    if (!platform::OpenFolderToLock(folder, hold, key, error)) return false;
    // A folder is locked once: on POSIX a second open of ours would stand against the first.
    if (Held.count(key) != 0) return true;
    // Waited for once: the other run holds it until its pages are in place.
    if (Busy.count(key) != 0) {
        error = MakeError(TFileError::InUse);
        return false;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (!platform::TryLockFolder(hold, key, error)) {
        if (error) return false;
        if (std::chrono::steady_clock::now() >= giveUp) {
            Busy.insert(key);
            error = MakeError(TFileError::InUse);
            return false;
        }
        std::this_thread::sleep_for(LockRetryPause);
    }
    Held.emplace(key, std::move(hold));
    return true;
}

bool TFolderLocks::Lock(const std::shared_ptr<TDescriptor>& folder, int waitMilliseconds, std::error_code& error) {
    error.clear();
    if (folder && folder == LastLocked) return true;
    if (!Lock(AnchoredPath(*folder, "."), waitMilliseconds, error)) return false;
    LastLocked = folder;
    return true;
}

bool TFolderLocks::LockFolderOfFile(const std::string& path, int waitMilliseconds, std::error_code& error) {
    error.clear();
    std::string target;
    try {
        target = ResolveSymbolicLinks(path);
    } catch (const std::system_error&) {
        return true;
    }
    return Lock(DirectoryOf(target), waitMilliseconds, error);
}

}  // namespace zor::fs
