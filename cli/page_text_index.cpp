// SPDX-License-Identifier: MIT
#include "page_text_index.h"

#include <algorithm>

namespace zor::cli {

namespace {

// FNV-1a: a hash to find runs again, no secret; a collision costs at most a warning too many.
constexpr std::uint64_t HashStart = 0xcbf29ce484222325ULL;
constexpr std::uint64_t HashPrime = 0x100000001b3ULL;

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash = HashStart) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= HashPrime;
    }
    return hash;
}

// Mixes one word's hash into a run's: a run is its words' hashes folded in order.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash ^= word;
    hash *= HashPrime;
    return hash ^ (hash >> 29);
}

}  // namespace

void TRecentWords::Push(std::string_view word) {
    Hashes[Next] = HashBytes(word);
    Next = (Next + 1) % LeakWords;
    if (Count < LeakWords) ++Count;
}

std::uint64_t TRecentWords::Run() const {
    std::uint64_t hash = HashStart;
    for (std::size_t i = 0; i < LeakWords; ++i) hash = Mix(hash, Hashes[(Next + i) % LeakWords]);
    return hash;
}

void TPageTextIndex::AddPage(const std::string& name, std::string_view html) {
    const auto page = static_cast<std::uint32_t>(Names.size());
    Names.push_back(name);
    TRecentWords recent;
    const std::size_t first = Runs.size();
    TPageWords words(TPageWords::TReading::Visible, [&](std::string_view word) {
        if (word.empty()) {
            recent.Clear();  // a run never reaches over a sentence's end
            return;
        }
        recent.Push(word);
        if (recent.Full()) Runs.emplace_back(recent.Run(), page);
    });
    words.Feed(html);
    words.Finish();
    // A page's own runs once each.
    std::sort(Runs.begin() + static_cast<std::ptrdiff_t>(first), Runs.end());
    Runs.erase(std::unique(Runs.begin() + static_cast<std::ptrdiff_t>(first), Runs.end()), Runs.end());
    Sorted = false;
}

void TPageTextIndex::Sort() const {
    if (Sorted) return;
    std::sort(Runs.begin(), Runs.end());
    // Most runs of a file read are of no page: one bit of this filter tells so without the search.
    Filter.assign(FilterBits / 64, 0);
    for (const auto& [run, page] : Runs) Filter[(run % FilterBits) / 64] |= std::uint64_t{1} << (run % 64);
    Sorted = true;
}

TPageTextIndex::TScan::TScan(const TPageTextIndex& index)
    : Index(index),
      Found(index.Names.size(), false),
      Words(TPageWords::TReading::Anything, [this](std::string_view word) { Word(word); }) {
    Index.Sort();
}

void TPageTextIndex::TScan::Word(std::string_view word) {
    Recent.Push(word);
    if (!Recent.Full()) return;
    const std::uint64_t run = Recent.Run();
    if ((Index.Filter[(run % FilterBits) / 64] & (std::uint64_t{1} << (run % 64))) == 0) return;
    const auto& runs = Index.Runs;
    for (auto at = std::lower_bound(runs.begin(), runs.end(), std::make_pair(run, std::uint32_t{0}));
         at != runs.end() && at->first == run; ++at) {
        Found[at->second] = true;
    }
}

std::vector<std::string> TPageTextIndex::TScan::Pages() {
    Words.Finish();
    std::vector<std::string> pages;
    for (std::size_t page = 0; page < Found.size(); ++page) {
        if (Found[page]) pages.push_back(Index.Names[page]);
    }
    return pages;
}

}  // namespace zor::cli
