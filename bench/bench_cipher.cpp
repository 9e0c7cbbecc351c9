// SPDX-License-Identifier: MIT
// Throughput of the cipher and of writing a whole page to memory, on a full content buffer.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/page_writer.h"
#include "zor/text_writer.h"

namespace {

std::unique_ptr<zor::TContentBuffer> RandomContent() {
    auto buffer = std::make_unique<zor::TContentBuffer>();
    std::mt19937 random(7);
    for (auto& byte : *buffer) byte = static_cast<std::uint8_t>(random());
    return buffer;
}

void BM_EncipherContent(benchmark::State& state) {
    auto buffer = RandomContent();
    zor::TPageKeys keys = zor::DrawKeySeed();
    zor::MixPassword(keys.PageKey, keys.KeySeed, "benchmark password");
    for (auto _ : state) {
        benchmark::DoNotOptimize(zor::EncipherContent(buffer->data(), buffer->size(), keys.PageKey));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(buffer->size()));
}
BENCHMARK(BM_EncipherContent)->Unit(benchmark::kMicrosecond);

// Pieces 1 to 15 for an enciphered full buffer, into memory.
void BM_WritePage(benchmark::State& state) {
    auto buffer = RandomContent();
    const zor::TPageKeys keys = zor::DrawKeySeed();
    zor::TProtectSettings settings;
    settings.Password = "benchmark password";
    for (auto _ : state) {
        zor::TStringSink sink;
        sink.Text.reserve(2 * buffer->size() + buffer->size() / 8 + 4096);
        zor::TBufferedWriter out(sink);
        zor::StartProtectedPage(out);
        zor::FinishProtectedPage(out, buffer->data(), buffer->size(), keys.KeySeed, 0, settings);
        out.Flush();
        benchmark::DoNotOptimize(sink.Text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(buffer->size()));
}
BENCHMARK(BM_WritePage)->Unit(benchmark::kMicrosecond);

// The whole protection in memory: copy, key, add-ons, cipher and page, for content that
// fills the buffer together with its add-ons.
void BM_ProtectToString(benchmark::State& state) {
    zor::TProtectSettings settings;
    settings.Password = "benchmark password";
    auto buffer = RandomContent();
    const std::string content(buffer->begin(),
                              buffer->end() - static_cast<std::ptrdiff_t>(zor::AddOnsLength(settings)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(zor::ProtectToString(content, settings));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(zor::ContentBufferSize));
}
BENCHMARK(BM_ProtectToString)->Unit(benchmark::kMicrosecond);

}  // namespace
