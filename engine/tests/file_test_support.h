// SPDX-License-Identifier: MIT
#pragma once
// Real files for the file-system, job and detector tests: a fresh folder per test, whole-file
// reads and writes, and (POSIX) a lowered file-size limit that makes writes fail for real.
// Paths are UTF-8, as the engine takes them, also on Windows.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace zor::testing {

// A UTF-8 name as a path, and back: the narrow string of a path is the code page's on Windows.
inline std::filesystem::path FsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

class TTempFolder {
public:
    TTempFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && Root.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / ("zor-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) Root = candidate;
        }
        if (Root.empty()) throw std::runtime_error("no temporary folder");
    }
    ~TTempFolder() {
        std::error_code ignored;
        // Windows removes no read-only file: a test may have left one.
        for (auto entry = std::filesystem::recursive_directory_iterator(Root, ignored);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
            if (!entry->is_symlink(ignored)) {
                std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(Root, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path(std::string_view name) const { return Utf8(Root / FsPath(name)); }

    // Names in the folder, hidden ones included (a leftover temporary file must show).
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Root)) names.insert(Utf8(entry.path().filename()));
        return names;
    }

    std::filesystem::path Root;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Bytes that look like nothing in particular, reproducible from the seed.
inline std::string SampleBytes(std::size_t n, unsigned seed = 1) {
    std::string bytes(n, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

#ifndef _WIN32
// Writes beyond `limit` bytes fail with EFBIG while this lives (SIGXFSZ ignored, so the
// process sees the error instead of being killed); the old limit and handler come back after.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &Saved);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = Saved;
        lowered.rlim_cur = limit;
        if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Saved);
        static_cast<void>(std::signal(SIGXFSZ, OldHandler));
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit Saved{};
    void (*OldHandler)(int) = SIG_DFL;
};
#endif

// For a test of what only POSIX systems have (file modes, a file-size limit, FIFOs, signals):
// on Windows the test is skipped with the reason, and its body is left out of the build there.
#ifdef _WIN32
#define ZOR_POSIX_ONLY(reason) GTEST_SKIP() << "POSIX only: " << (reason)
#else
#define ZOR_POSIX_ONLY(reason) static_cast<void>(0)
#endif

}  // namespace zor::testing
