// SPDX-License-Identifier: MIT
#pragma once
// The sentences of the pages a run protects, by hash, so that a file published in the clear can
// be told to hold a protected page's text: every run of LeakWords words within one sentence a
// page shows is kept (a hash of eight bytes each); a file is read once, its every run of as many
// words looked up. Nothing of the text itself is kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "page_words.h"

namespace zor::cli {

// So many words in a row, within a sentence of a page, are that page's text; fewer are a phrase
// any page may share.
inline constexpr std::size_t LeakWords = 8;

// The hashes of the last LeakWords words read, oldest first once it is full.
class TRecentWords {
public:
    void Push(std::string_view word);
    void Clear() { Count = 0; }
    bool Full() const { return Count == LeakWords; }
    // The hash of the run of the words held; only once it is full.
    std::uint64_t Run() const;

private:
    std::array<std::uint64_t, LeakWords> Hashes{};
    std::size_t Next = 0;   // where the next word's hash goes: the oldest's place
    std::size_t Count = 0;  // how many of them are words of this run
};

class TPageTextIndex {
public:
    // The page's bytes as they are (HTML); `name` is how the user knows it.
    void AddPage(const std::string& name, std::string_view html);
    bool Empty() const { return Names.empty(); }

    // Reads a file in pieces; Pages() then names the pages whose text it holds, in the order
    // they were added.
    class TScan {
    public:
        explicit TScan(const TPageTextIndex& index);
        TScan(const TScan&) = delete;
        TScan& operator=(const TScan&) = delete;
        void Feed(std::string_view bytes) { Words.Feed(bytes); }
        std::vector<std::string> Pages();

    private:
        void Word(std::string_view word);
        const TPageTextIndex& Index;
        TRecentWords Recent;
        std::vector<bool> Found;  // by page
        TPageWords Words;
    };

private:
    void Sort() const;
    std::vector<std::string> Names;
    // (hash of a run of words, page), sorted on the first lookup.
    mutable std::vector<std::pair<std::uint64_t, std::uint32_t>> Runs;
    mutable bool Sorted = true;
    // One bit per hash modulo FilterBits: set for every run above.
    static constexpr std::uint64_t FilterBits = std::uint64_t{1} << 24;
    mutable std::vector<std::uint64_t> Filter = std::vector<std::uint64_t>(FilterBits / 64, 0);
};

}  // namespace zor::cli
