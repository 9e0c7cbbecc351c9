// SPDX-License-Identifier: MIT
// Sealing and opening a 50 MB file beside a plain copy of it: in memory (against memcpy) and
// between real files in a temporary folder (against a copy through the same reads and writes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "zor/file_system.h"
#include "zor/sealed_file.h"
#include "zor/text_writer.h"

namespace {

constexpr std::size_t FileSize = 50'000'000;
constexpr std::size_t Chunk = 65536;

const zor::TStrongKeyBytes SiteKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const zor::TSiteKeyId KeyId = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

const std::string& Original() {
    static const std::string bytes = [] {
        std::string random(FileSize, '\0');
        std::mt19937 generator(13);
        for (char& c : random) c = static_cast<char>(generator());
        return random;
    }();
    return bytes;
}

const std::string& Sealed() {
    static const std::string bytes = zor::SealBytes(SiteKey, KeyId, Original());
    return bytes;
}

// Writes into memory set aside once, as memcpy does, so that no run pays for a growing string.
class TFixedSink final : public zor::TTextSink {
public:
    explicit TFixedSink(std::size_t capacity) : Bytes(capacity) {}
    void WriteAll(const char* data, std::size_t n) override {
        if (n > Bytes.size() - Used) throw std::length_error("the sink is full");
        std::memcpy(Bytes.data() + Used, data, n);
        Used += n;
    }
    std::vector<char> Bytes;
    std::size_t Used = 0;
};

zor::TSealedRead ReaderOf(const std::string& bytes, std::size_t& at) {
    return [&bytes, &at](std::uint8_t* into, std::size_t most) {
        const std::size_t n = std::min(most, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, into);
        at += n;
        return n;
    };
}

void Processed(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileSize));
}

void BM_MemcpyInMemory(benchmark::State& state) {
    const std::string& original = Original();
    std::vector<char> copy(original.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), original.data(), original.size());
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_MemcpyInMemory)->Unit(benchmark::kMillisecond);

void BM_SealInMemory(benchmark::State& state) {
    const std::string& original = Original();
    TFixedSink sink(zor::SealedFileSize(original.size()));
    for (auto _ : state) {
        sink.Used = 0;
        std::size_t at = 0;
        zor::TBufferedWriter out(sink);
        zor::SealFile(SiteKey, KeyId, original.size(), ReaderOf(original, at), out);
        out.Flush();
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_SealInMemory)->Unit(benchmark::kMillisecond);

void BM_OpenInMemory(benchmark::State& state) {
    const std::string& sealed = Sealed();
    TFixedSink sink(FileSize);
    for (auto _ : state) {
        sink.Used = 0;
        zor::TSealedBytesSource source(sealed);
        zor::TBufferedWriter out(sink);
        if (zor::OpenSealedFile(SiteKey, KeyId, source, out) != zor::TSealedProblem::None) {
            state.SkipWithError("the sealed file did not open");
            break;
        }
        out.Flush();
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_OpenInMemory)->Unit(benchmark::kMillisecond);

// A Range request of 1 MB from the middle: the records it covers, not the file.
void BM_OpenRangeInMemory(benchmark::State& state) {
    const std::string& sealed = Sealed();
    constexpr std::uint64_t From = FileSize / 2;
    constexpr std::uint64_t Length = 1'000'000;
    TFixedSink sink(Length);
    for (auto _ : state) {
        sink.Used = 0;
        zor::TSealedBytesSource source(sealed);
        zor::TBufferedWriter out(sink);
        if (zor::OpenSealedRange(SiteKey, KeyId, source, From, From + Length, out) != zor::TSealedProblem::None) {
            state.SkipWithError("the range did not open");
            break;
        }
        out.Flush();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Length));
}
BENCHMARK(BM_OpenRangeInMemory)->Unit(benchmark::kMicrosecond);

// The original and its sealed file on disk, in a folder of their own, removed at the end.
class TBenchFiles {
public:
    TBenchFiles() {
        std::random_device random;
        Root = std::filesystem::temp_directory_path() / ("zor-bench-sealed-" + std::to_string(random()));
        std::filesystem::create_directory(Root);
        Write(OriginalPath(), Original());
        Write(SealedPath(), Sealed());
    }
    ~TBenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TBenchFiles(const TBenchFiles&) = delete;
    TBenchFiles& operator=(const TBenchFiles&) = delete;

    std::string OriginalPath() const { return (Root / "film.mp4").string(); }
    std::string SealedPath() const { return (Root / "film.mp4.sealed").string(); }
    std::string OutputPath() const { return (Root / "out").string(); }

private:
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    std::filesystem::path Root;
};

zor::fs::TFile OpenForReading(const std::string& path) {
    std::error_code error;
    std::optional<zor::fs::TFile> file = zor::fs::TFile::Open(path, zor::fs::TOpenMode::ReadOnlyShared, error);
    if (!file) throw std::system_error(error, path);
    return std::move(*file);
}

// One run's output file: written through the engine's writer, removed before the next run.
template <typename TWrite>
void IntoNewFile(benchmark::State& state, const TBenchFiles& files, const TWrite& write) {
    zor::fs::TTemporaryFile output = zor::fs::CreateTemporaryBeside(files.OutputPath());
    zor::fs::TFdSink sink(output.File.Get());
    zor::TBufferedWriter out(sink);
    write(out);
    out.Flush();
    state.PauseTiming();
    output.File.Close();
    zor::fs::RemoveName(output.Name);
    state.ResumeTiming();
}

void BM_CopyFile(benchmark::State& state) {
    const TBenchFiles files;
    zor::fs::TFile source = OpenForReading(files.OriginalPath());
    std::vector<char> chunk(Chunk);
    for (auto _ : state) {
        IntoNewFile(state, files, [&](zor::TBufferedWriter& out) {
            std::int64_t at = 0;
            while (const std::size_t n = source.ReadAt(chunk.data(), chunk.size(), at)) {
                out.Write(std::string_view(chunk.data(), n));
                at += static_cast<std::int64_t>(n);
            }
        });
    }
    Processed(state);
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SealFile(benchmark::State& state) {
    const TBenchFiles files;
    zor::fs::TFile source = OpenForReading(files.OriginalPath());
    for (auto _ : state) {
        IntoNewFile(state, files, [&](zor::TBufferedWriter& out) {
            std::int64_t at = 0;
            zor::SealFile(
                SiteKey, KeyId, static_cast<std::uint64_t>(source.Size()),
                [&](std::uint8_t* into, std::size_t most) {
                    const std::size_t n = source.ReadAt(into, most, at);
                    at += static_cast<std::int64_t>(n);
                    return n;
                },
                out);
        });
    }
    Processed(state);
}
BENCHMARK(BM_SealFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenFile(benchmark::State& state) {
    const TBenchFiles files;
    zor::fs::TFile file = OpenForReading(files.SealedPath());
    for (auto _ : state) {
        IntoNewFile(state, files, [&](zor::TBufferedWriter& out) {
            zor::TSealedFileSource source(file);
            if (zor::OpenSealedFile(SiteKey, KeyId, source, out) != zor::TSealedProblem::None) {
                throw std::runtime_error("the sealed file did not open");
            }
        });
    }
    Processed(state);
}
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
