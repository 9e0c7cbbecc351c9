// SPDX-License-Identifier: MIT
// Reads the pieces a restore needs (hex text, key seed, alphabet, checksum, mode) out of a
// protected page. The page is untrusted: every read is bounded by the text's own end, and
// anything that is not a page of our format gets a message instead of a guess.
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "classic/page_text.h"
#include "zor/content_buffer.h"
#include "zor/page_parser.h"
#include "zor/strong_page_parser.h"

namespace zor {

namespace {

using namespace page_text;

constexpr std::string_view PasswordRoutine = "function cryptPSW(";
constexpr std::string_view DecipherFunction = "function makeHTML(";
constexpr std::string_view CheckFunction = "function decode(";
constexpr std::string_view ChecksumTest = "(csum";
constexpr std::size_t SeedDigits = 64;
// Far longer than any alphabet we write; keeps a foreign page from feeding us megabytes.
constexpr std::size_t MaxAlphabetLength = 4096;

// Looked up rather than compared: the hex text is most of a page's bytes.
constexpr std::array<bool, 256> HexDigitTable = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("0123456789ABCDEFabcdef")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool IsHexDigit(char c) { return HexDigitTable[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A cursor over the page that never moves past its end.
class TCursor {
public:
    TCursor(std::string_view text, std::size_t position) : Text(text), Position(position) {}

    bool AtEnd() const { return Position >= Text.size(); }
    char Peek() const { return AtEnd() ? '\0' : Text[Position]; }
    std::size_t Where() const { return Position; }

    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Text[Position])) ++Position;
    }
    bool Take(char c) {
        if (AtEnd() || Text[Position] != c) return false;
        ++Position;
        return true;
    }
    bool Take(std::string_view word) {
        if (Text.substr(Position).substr(0, word.size()) != word) return false;
        Position += word.size();
        return true;
    }
    char Next() { return AtEnd() ? '\0' : Text[Position++]; }
    // Takes the run of hex digits at the cursor, at most `limit` of them.
    std::string_view TakeHexDigits(std::size_t limit) {
        const std::size_t start = Position;
        while (Position < Text.size() && Position - start < limit && IsHexDigit(Text[Position])) ++Position;
        return Text.substr(start, Position - start);
    }

private:
    std::string_view Text;
    std::size_t Position;
};

// The `html` string: one or more double-quoted pieces of hex digits joined by "+", then ";".
bool ReadHexBlock(TCursor& cursor, std::string& hex, std::string& message) {
    constexpr std::size_t MaxDigits = 2 * ContentBufferSize;
    hex.clear();
    for (;;) {
        hex.append(cursor.TakeHexDigits(MaxDigits - hex.size()));
        if (hex.size() == MaxDigits && IsHexDigit(cursor.Peek())) {
            message = "the page's hex text holds more than 655,360 bytes, more than any protected page can hold";
            return false;
        }
        if (cursor.AtEnd()) {
            message = "the page ends inside its hex text (the page is truncated)";
            return false;
        }
        if (!cursor.Take('"')) {
            message = "the page's hex text holds a character that is not a hexadecimal digit";
            return false;
        }
        cursor.SkipBlanks();
        if (cursor.Take(';')) break;
        if (!cursor.Take('+')) {
            message = "the page's hex text is not followed by \";\" (the page is damaged)";
            return false;
        }
        cursor.SkipBlanks();
        if (!cursor.Take('"')) {
            message = "a line of the page's hex text does not start with a quote (the page is damaged)";
            return false;
        }
    }
    if (hex.size() % 2 != 0) {
        message = "the page's hex text has an odd number of digits (the page is damaged)";
        return false;
    }
    if (hex.empty()) {
        message = "the page's hex text is empty (the page is damaged)";
        return false;
    }
    return true;
}

// The key line: "var chck = \"" (password) or "var zzzz = \"" (only crypt), 64 digits, "\";".
bool ReadKeyLine(TCursor& cursor, TParsedPage& parsed, std::string& message) {
    cursor.SkipBlanks();
    if (cursor.Take(KeyLinePassword)) {
        parsed.OnlyCrypt = false;
    } else if (cursor.Take(KeyLineOnlyCrypt)) {
        parsed.OnlyCrypt = true;
    } else {
        message = "the page has no key line after its hex text (the page is damaged)";
        return false;
    }
    parsed.SeedHex.clear();
    while (IsHexDigit(cursor.Peek()) && parsed.SeedHex.size() <= SeedDigits) parsed.SeedHex.push_back(cursor.Next());
    if (parsed.SeedHex.size() != SeedDigits || !cursor.Take('"')) {
        message = "the page's key seed is not 64 hexadecimal digits (the page is damaged)";
        return false;
    }
    cursor.SkipBlanks();
    if (!cursor.Take(';')) {
        message = "the page's key line does not end in \";\" (the page is damaged)";
        return false;
    }
    return true;
}

// The alphabet line: a single-quoted script string. Only the escapes a plain character can
// need are read; anything the script would turn into something else is refused.
bool ReadAlphabetLine(TCursor& cursor, std::string& alphabet, std::string& message) {
    cursor.SkipBlanks();
    if (!cursor.Take(AlphabetLineStart)) {
        message = "the page has no alphabet line after its key line (the page is damaged)";
        return false;
    }
    alphabet.clear();
    for (;;) {
        if (cursor.AtEnd()) {
            message = "the page ends inside its alphabet (the page is truncated)";
            return false;
        }
        const char c = cursor.Next();
        if (c == '\'') break;
        if (c == '\r' || c == '\n') {
            message = "the page's alphabet breaks its line (the page is damaged)";
            return false;
        }
        if (c == '\\') {
            const char escaped = cursor.Next();
            if (escaped != '\\' && escaped != '\'' && escaped != '"') {
                message = "the page's alphabet holds an escape this program does not read";
                return false;
            }
            alphabet.push_back(escaped);
        } else {
            alphabet.push_back(c);
        }
        if (alphabet.size() > MaxAlphabetLength) {
            message = "the page's alphabet is far too long (the page is damaged)";
            return false;
        }
    }
    cursor.SkipBlanks();
    if (!cursor.Take(';')) {
        message = "the page's alphabet line does not end in \";\" (the page is damaged)";
        return false;
    }
    return true;
}

// "(csum != NUMBER)" in the check function. The decipher loop's "(csum+" comes first.
bool ReadChecksum(std::string_view page, std::size_t from, std::int32_t& checksum, std::string& message) {
    for (std::size_t at = page.find(ChecksumTest, from); at != std::string_view::npos;
         at = page.find(ChecksumTest, at + 1)) {
        TCursor cursor(page, at + ChecksumTest.size());
        cursor.SkipBlanks();
        if (!cursor.Take("!=")) continue;
        cursor.SkipBlanks();
        const std::size_t numberStart = cursor.Where();
        cursor.Take('-');
        while (cursor.Peek() >= '0' && cursor.Peek() <= '9') cursor.Next();
        const std::string_view number = page.substr(numberStart, cursor.Where() - numberStart);
        cursor.SkipBlanks();
        if (!cursor.Take(')')) {
            message = "the page's checksum is not a whole number (the page is damaged)";
            return false;
        }
        const auto result = std::from_chars(number.data(), number.data() + number.size(), checksum);
        if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
            message = "the page's checksum is not a 32-bit whole number (the page is damaged)";
            return false;
        }
        return true;
    }
    message = "the page has no checksum test (the page is damaged or truncated)";
    return false;
}

}  // namespace

bool ParseProtectedPage(std::string_view page, TParsedPage& parsed, std::string& message) {
    parsed = TParsedPage{};
    message.clear();

    const std::size_t hexStart = page.find(HexBlockStart);
    if (hexStart == std::string_view::npos) {
        message = "not a protected page: it holds no enciphered content";
        return false;
    }
    TCursor cursor(page, hexStart + HexBlockStart.size());
    if (!ReadHexBlock(cursor, parsed.HexText, message)) return false;
    if (!ReadKeyLine(cursor, parsed, message)) return false;
    if (!ReadAlphabetLine(cursor, parsed.Alphabet, message)) return false;

    // The rest of the script is the decoder; make sure it is there and of the page's mode.
    const std::string_view script = page.substr(cursor.Where());
    if (script.find(DecipherFunction) == std::string_view::npos ||
        script.find(CheckFunction) == std::string_view::npos) {
        message = "the page's decoding script is missing (the page is damaged or truncated)";
        return false;
    }
    if (!parsed.OnlyCrypt && script.find(PasswordRoutine) == std::string_view::npos) {
        message = "the page has a password key line but no password routine (the page is damaged)";
        return false;
    }
    return ReadChecksum(page, cursor.Where(), parsed.Checksum, message);
}

bool ParseAnyProtectedPage(std::string_view page, bool& needsPassword, std::string& message) {
    needsPassword = true;
    if (IsStrongPageText(page)) {
        TStrongPage strong;
        return ParseStrongPage(page, strong, message);
    }
    TParsedPage parsed;
    if (!ParseProtectedPage(page, parsed, message)) return false;
    needsPassword = !parsed.OnlyCrypt;
    return true;
}

bool PageIsOnlyCrypt(std::string_view page) {
    TParsedPage parsed;
    std::string message;
    return ParseProtectedPage(page, parsed, message) && parsed.OnlyCrypt;
}

}  // namespace zor
