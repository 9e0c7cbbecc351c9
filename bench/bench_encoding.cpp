// SPDX-License-Identifier: MIT
// The content's encoding decided on a full content buffer, beside one pass of memchr over the
// same bytes (the least any look at every byte costs).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zor/content_buffer.h"
#include "zor/content_encoding.h"

namespace {

// A page that fills the buffer, its text `unit` repeated; `head` goes into its head.
std::string FullPage(std::string_view head, std::string_view unit) {
    std::string page = "<html><head>" + std::string(head) + "<title>T</title></head><body><p>";
    while (page.size() + unit.size() + 32 < zor::ContentBufferSize) page.append(unit);
    return page + "</p></body></html>";
}

std::string RandomBytes() {
    std::string bytes(zor::ContentBufferSize, '\0');
    std::mt19937 random(11);
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

void Measure(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) benchmark::DoNotOptimize(zor::DecideContentEncoding(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// The declaration stands in the first bytes: the prescan stops there.
void BM_DecideDeclared(benchmark::State& state) {
    Measure(state, FullPage("<meta charset=\"utf-8\">", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC "));
}
BENCHMARK(BM_DecideDeclared)->Unit(benchmark::kMicrosecond);

// Undeclared UTF-8: the prescan and the UTF-8 check read every byte.
void BM_DecideUndeclaredUtf8(benchmark::State& state) {
    Measure(state, FullPage("", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC "));
}
BENCHMARK(BM_DecideUndeclaredUtf8)->Unit(benchmark::kMicrosecond);

// Random bytes, no UTF-8: the detector reads them all as well, and none of its guesses settles
// early (real legacy text settles far sooner).
void BM_DecideDetected(benchmark::State& state) { Measure(state, RandomBytes()); }
BENCHMARK(BM_DecideDetected)->Unit(benchmark::kMicrosecond);

// A byte that the buffer does not hold, so that memchr reads it all.
void BM_MemchrBaseline(benchmark::State& state) {
    const std::vector<char> bytes(zor::ContentBufferSize, 'a');
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(bytes.data(), 'b', bytes.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_MemchrBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
