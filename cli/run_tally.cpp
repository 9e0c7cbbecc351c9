// SPDX-License-Identifier: MIT
#include "run_tally.h"

namespace zor::cli {

namespace {

// `what` brings its own leading space and closing comma: 1 with "page" and " protected, " gives "1
// page protected, ", while 0 takes the plural, "0 pages protected, ".
std::string Counted(std::size_t n, const char* one, const char* many, const char* what) {
    return std::to_string(n) + " " + (n == 1 ? one : many) + what;
}

}  // namespace

void TRunTally::Count(TFileOutcome outcome) {
    // There is no default case: an outcome added to the enumeration changes no counter until it
    // gets a case here.
    switch (outcome) {
        case TFileOutcome::Page:
            ++Pages;
            break;
        case TFileOutcome::Sealed:
            ++Sealed;
            break;
        case TFileOutcome::Public:
            ++Public;
            break;
        case TFileOutcome::Excluded:
            ++Excluded;
            break;
    }
}

std::string TRunTally::Summary(std::size_t refused, bool pruning) const {
    std::string line = Counted(Pages, "page", "pages", " protected, ") + Counted(Sealed, "file", "files", " sealed, ") +
                       std::to_string(Public) + " public, " + std::to_string(Excluded) + " excluded, " +
                       std::to_string(refused) + " refused";
    // Told when pruning even if nothing went, as ", 0 removed".
    if (pruning) line += ", " + std::to_string(Removed) + " removed";
    return line;
}

}  // namespace zor::cli
