// SPDX-License-Identifier: MIT
// The protection job on the largest file it accepts, and the detector on the page that job
// writes, both on real files in a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "zor/addons.h"
#include "zor/content_buffer.h"
#include "zor/detector.h"
#include "zor/protect_job.h"

namespace {

// Each benchmark makes its own scratch folder, writes a page of the largest accepted size from
// fixed-seed random bytes and hands its path to the library. The protection benchmark puts the
// plain content back before every timed run, because the job leaves its page under the same path.
// The detection benchmark protects the page once, ahead of its loop, and then only searches it.
// The folder object has to outlive the loop, since its destructor deletes everything below it.
class TBenchFolder {
public:
    TBenchFolder() {
        // mkdtemp overwrites the six X's in this string, so it must be writable; afterwards it
        // holds the folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zor-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Root = pattern;
    }
    ~TBenchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    std::string Path(const char* name) const { return (Root / name).string(); }
    std::filesystem::path Root;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

zor::TProtectSettings BenchSettings() {
    zor::TProtectSettings settings;
    settings.Password = "benchmark";
    settings.MakeBak = false;
    return settings;
}

// 640 KiB less the add-ons: the largest file the job takes with these settings.
std::string LargestContent(const zor::TProtectSettings& settings) {
    std::string bytes(zor::ContentBufferSize - zor::AddOnsLength(settings), '\0');
    // The fixed seed gives the same bytes in every run, so timings stay comparable.
    std::mt19937 random(11);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void BM_ProtectFile(benchmark::State& state) {
    const TBenchFolder folder;
    const std::string path = folder.Path("page.html");
    const zor::TProtectSettings settings = BenchSettings();
    const std::string content = LargestContent(settings);
    std::uint32_t date = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(path, content);
        state.ResumeTiming();
        const zor::ProtectOutcome outcome = zor::ProtectFile(path, settings, date);
        if (outcome.Kind != zor::TOutcomeKind::Done) {
            state.SkipWithError("the job did not finish");
            // The loop has to be left after SkipWithError, or it would go on with the remaining
            // iterations.
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // Throughput counts the content going in, not the size of the page written.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(content.size()));
}
BENCHMARK(BM_ProtectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectLargestPage(benchmark::State& state) {
    const TBenchFolder folder;
    const std::string path = folder.Path("page.html");
    const zor::TProtectSettings settings = BenchSettings();
    WriteFile(path, LargestContent(settings));
    std::uint32_t date = 0;
    if (zor::ProtectFile(path, settings, date).Kind != zor::TOutcomeKind::Done) {
        state.SkipWithError("no page to search");
        return;
    }
    // Measured after the job, so this is the page's size, not the content's.
    const auto pageSize = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        if (!zor::SearchProtectedPageMarkers(path, pageSize, nullptr, nullptr)) {
            state.SkipWithError("the page was not recognised");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // Bytes of the page judged; the detector itself reads only its head and tail.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pageSize);
}
BENCHMARK(BM_DetectLargestPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
