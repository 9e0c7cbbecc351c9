#pragma once
// The engine's narrow file-system layer. POSIX here; the operations are those the job and the
// detector need, so that another platform's implementation can stand beside this one.
// Sharing is emulated with advisory locks: a shared open takes a shared flock, an unshared
// open an exclusive one, neither waits, and an open fails while a conflicting holder exists.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "zor/text_writer.h"

namespace zor::fs {

enum class TOpenMode {
    ReadWriteShared,     // fails for a read-only file (no write bit at all), also for root
    ReadOnlyExclusive,
    WriteOnlyExclusive,  // fails for a read-only file, also for root
};

class TFile {
public:
    TFile() = default;
    ~TFile();
    TFile(TFile&& other) noexcept;
    TFile& operator=(TFile&& other) noexcept;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Opens an existing file; returns an empty optional and sets `error` on failure.
    static std::optional<TFile> Open(const std::string& path, TOpenMode mode, std::error_code& error);

    std::int64_t Size() const;                        // throws std::system_error
    // Reads up to n bytes from the start; returns the count read; throws std::system_error.
    std::size_t ReadFromStart(void* buffer, std::size_t n);
    // Reads up to n bytes at offset; returns the count read; throws std::system_error.
    std::size_t ReadAt(void* buffer, std::size_t n, std::int64_t offset);
    std::uint32_t LastWriteDos() const;               // throws std::system_error
    void SetLastWriteDos(std::uint32_t stamp);        // throws std::system_error
    void Close();                                     // throws std::system_error
    int Fd() const { return Descriptor; }

private:
    explicit TFile(int fd) : Descriptor(fd) {}
    int Descriptor = -1;
};

// Renames `from` to `to` unless `to` exists (never replaces it). False with `error` on failure.
bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& error);

// Writes a new file beside `path` through `write`, flushes and syncs it, gives it the permission
// bits of the file at `path`, and renames it over that file (the target of a symbolic link,
// so the link stays a link). On any failure the file at `path` is left as it was and the
// exception (std::system_error) is raised to the caller.
void ReplaceFileContents(const std::string& path, const std::function<void(TBufferedWriter&)>& write);

// The same, for a target that may no longer exist (it was just renamed to its backup): the
// permission bits then come from the file at `permissionsFrom`. Bits of an existing target win.
void ReplaceFileContents(const std::string& path, const std::string& permissionsFrom,
                         const std::function<void(TBufferedWriter&)>& write);

// The path with every symbolic link at its end followed (also a dangling one), so that a backup
// rename or a replacement acts on the file the link points to and leaves the link in place.
// Throws std::system_error for a loop of links.
std::string ResolveSymbolicLinks(const std::string& path);

}  // namespace zor::fs
