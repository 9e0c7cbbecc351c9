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

// The run of the last LeakWords words' hashes.
std::uint64_t HashRun(const std::vector<std::uint64_t>& words) {
    std::uint64_t hash = HashStart;
    for (std::size_t i = words.size() - LeakWords; i < words.size(); ++i) {
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (words[i] >> shift) & 0xFF;
            hash *= HashPrime;
        }
    }
    return hash;
}

// Keeps the last LeakWords hashes: true once there are as many.
bool Push(std::vector<std::uint64_t>& recent, std::string_view word) {
    if (recent.size() == LeakWords) recent.erase(recent.begin());
    recent.push_back(HashBytes(word));
    return recent.size() == LeakWords;
}

}  // namespace

void TPageTextIndex::AddPage(const std::string& name, std::string_view html) {
    const auto page = static_cast<std::uint32_t>(Names.size());
    Names.push_back(name);
    std::vector<std::uint64_t> recent;
    const std::size_t first = Runs.size();
    TPageWords words(TPageWords::TReading::Visible, [&](std::string_view word) {
        if (word.empty()) {
            recent.clear();  // a run never reaches over a sentence's end
            return;
        }
        if (Push(recent, word)) Runs.emplace_back(HashRun(recent), page);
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
    Sorted = true;
}

TPageTextIndex::TScan::TScan(const TPageTextIndex& index)
    : Index(index),
      Found(index.Names.size(), false),
      Words(TPageWords::TReading::Anything, [this](std::string_view word) { Word(word); }) {
    Index.Sort();
}

void TPageTextIndex::TScan::Word(std::string_view word) {
    if (!Push(Recent, word)) return;
    const std::uint64_t run = HashRun(Recent);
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
