// SPDX-License-Identifier: MIT
#pragma once
// The sentences of the pages a run protects, by hash, so that a file published in the clear can
// be told to hold a protected page's text: every run of LeakWords words within one sentence a
// page shows is kept (a hash of eight bytes each); a file is read once, its every run of as many
// words looked up. Nothing of the text itself is kept.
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
        std::vector<std::uint64_t> Recent;  // the last words' hashes, the latest last
        std::vector<bool> Found;            // by page
        TPageWords Words;
    };

private:
    void Sort() const;
    std::vector<std::string> Names;
    // (hash of a run of words, page), sorted on the first lookup.
    mutable std::vector<std::pair<std::uint64_t, std::uint32_t>> Runs;
    mutable bool Sorted = true;
};

}  // namespace zor::cli
