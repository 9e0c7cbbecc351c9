// SPDX-License-Identifier: MIT
#pragma once
// What a protect run made of its files, told in one line at its end:
// "12 pages protected, 30 files sealed, 2 public, 1 excluded, 0 refused".
#include <cstddef>
#include <string>

namespace zor::cli {

// Page: a protected page (or one that was already); Sealed: a sealed file in the copy; Public:
// copied as it is; Excluded: left out (--exclude, a backup, a link, a page protected already in
// place). Refusals are counted by the report.
enum class TFileOutcome { Page, Sealed, Public, Excluded };

class TRunTally {
public:
    void Count(TFileOutcome outcome);
    void CountRemoved() { ++Removed; }
    // `refused`: the files refused or failed; `pruning`: the files --prune removed are told too.
    std::string Summary(std::size_t refused, bool pruning) const;

private:
    std::size_t Pages = 0, Sealed = 0, Public = 0, Excluded = 0, Removed = 0;
};

}  // namespace zor::cli
