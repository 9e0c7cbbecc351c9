// SPDX-License-Identifier: MIT
// The part of the engine's file-system layer that is the same on every platform; the system
// calls are in file_system_posix.cpp and file_system_windows.cpp.
#include "zor/file_system.h"

#include <cctype>
#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "files/file_system_platform.h"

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

std::uint32_t TFile::LastWriteDos() const { return LastWriteDosOf(Descriptor.Get()); }

void TFile::SetLastWriteDos(std::uint32_t stamp) { SetLastWriteDosOf(Descriptor.Get(), stamp); }

void TFile::Close() { Descriptor.Close(); }

bool IsTemporaryName(std::string_view name, long& pid) {
    if (name.size() <= TemporaryPrefix.size() + TemporarySuffix.size() + 8) return false;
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

void TReplacementBatch::Abandon() {
    for (TPreparedFile& file : Files) {
        if (file.Temporary.Name.empty()) continue;
        RemoveName(file.Temporary.Name);
        if (!file.RemoveOnFailure.empty()) RemoveName(file.RemoveOnFailure);
    }
    Files.clear();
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

}  // namespace zor::fs
