// SPDX-License-Identifier: MIT
#include "path_glob.h"

#include <cstddef>

namespace zor::cli {

namespace {

// The length of the set starting at pattern[at] == '[' up to and with its ']', or 0 when it is
// left open. A ']' first in the set (after a negation) is one of its characters.
std::size_t SetLength(std::string_view pattern, std::size_t at) {
    std::size_t i = at + 1;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) ++i;
    if (i < pattern.size() && pattern[i] == ']') ++i;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
            continue;
        }
        if (pattern[i] == ']') return i - at + 1;
    }
    return 0;
}

// Whether `c` is in `set`, a whole set from its '[' to its ']'; '/' never is.
bool InSet(std::string_view set, char c) {
    std::size_t i = 1;
    const bool negated = set[i] == '!' || set[i] == '^';
    if (negated) ++i;
    const std::size_t end = set.size() - 1;
    bool found = false;
    while (i < end) {
        char low = set[i++];
        if (low == '\\' && i < end) low = set[i++];
        char high = low;
        if (i + 1 < end && set[i] == '-') {
            ++i;
            high = set[i++];
            if (high == '\\' && i < end) high = set[i++];
        }
        const auto u = static_cast<unsigned char>(c);
        if (static_cast<unsigned char>(low) <= u && u <= static_cast<unsigned char>(high)) found = true;
    }
    return found != negated && c != '/';
}

// One character of the pattern at `p` against path[s]: its length in the pattern, 0 when it does
// not match. Not for a star.
std::size_t MatchOne(std::string_view pattern, std::size_t p, char c) {
    switch (pattern[p]) {
        case '?':
            return c == '/' ? 0 : 1;
        case '[': {
            const std::size_t length = SetLength(pattern, p);
            if (length == 0) return c == '[' ? 1 : 0;
            return InSet(pattern.substr(p, length), c) ? length : 0;
        }
        case '\\':
            if (p + 1 < pattern.size()) return pattern[p + 1] == c ? 2 : 0;
            return c == '\\' ? 1 : 0;
        default:
            return pattern[p] == c ? 1 : 0;
    }
}

// Going back to the last `*` is enough for it (it never crosses '/', and a later star only
// needs an earlier one to take more within the same name); `**` tries every place after it.
bool Match(std::string_view pattern, std::string_view path) {
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starPath = 0;
    while (true) {
        if (p < pattern.size() && pattern[p] == '*') {
            if (p + 1 < pattern.size() && pattern[p + 1] == '*') {
                std::size_t rest = p + 2;
                // `**/` may also stand for no folder at all.
                if (rest < pattern.size() && pattern[rest] == '/' && Match(pattern.substr(rest + 1), path.substr(s)))
                    return true;
                while (rest < pattern.size() && pattern[rest] == '*') ++rest;
                for (std::size_t from = s; from <= path.size(); ++from) {
                    if (Match(pattern.substr(rest), path.substr(from))) return true;
                }
                return false;
            }
            starPattern = ++p;
            starPath = s;
            continue;
        }
        if (p < pattern.size() && s < path.size()) {
            if (const std::size_t length = MatchOne(pattern, p, path[s]); length > 0) {
                p += length;
                ++s;
                continue;
            }
        } else if (p == pattern.size() && s == path.size()) {
            return true;
        }
        // A mismatch: the last `*` takes one more character, unless that would cross a name.
        if (starPattern == std::string_view::npos || starPath >= path.size() || path[starPath] == '/') return false;
        p = starPattern;
        s = ++starPath;
    }
}

}  // namespace

std::string PathGlobProblem(std::string_view pattern) {
    if (pattern.empty()) return "an empty pattern matches no file";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            if (i + 1 == pattern.size()) return "the pattern " + std::string(pattern) + " ends in a lone \\";
            ++i;
        } else if (pattern[i] == '[') {
            const std::size_t length = SetLength(pattern, i);
            if (length == 0) return "the pattern " + std::string(pattern) + " leaves a [ set open";
            i += length - 1;
        }
    }
    return {};
}

bool MatchesPathGlob(std::string_view pattern, std::string_view path) { return Match(pattern, path); }

}  // namespace zor::cli
