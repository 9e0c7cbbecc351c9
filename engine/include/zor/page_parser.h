// SPDX-License-Identifier: MIT
#pragma once
// Reading a protected page of this program's format: the pieces a restore needs, and which kind
// of page a text is. The page is untrusted input.
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

struct TParsedPage {
    bool OnlyCrypt = false;
    std::string HexText;   // the joined `html` digits
    std::string SeedHex;   // 64 digits of `chck` or `zzzz`
    std::string Alphabet;  // `deci` unescaped
    std::int32_t Checksum = 0;
};

// Parses a page written by this program (or one of the same format with another alphabet or
// addresses). Returns false with a message for anything else.
bool ParseProtectedPage(std::string_view page, TParsedPage& parsed, std::string& message);

// Reads a page of either format without opening it: false with a message when it is not one
// (a damaged page is told before any password is asked for); `needsPassword` is false only
// for an "only crypt" page.
bool ParseAnyProtectedPage(std::string_view page, bool& needsPassword, std::string& message);

// True when the page is an "only crypt" page (no password needed).
bool PageIsOnlyCrypt(std::string_view page);

}  // namespace zor
