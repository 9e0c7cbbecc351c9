// SPDX-License-Identifier: MIT
// Passwords as the page numbers them: one character per UTF-16 unit of the typed text.
#include "zor/password.h"

#include <cstdint>

namespace zor {

namespace {
// Stands for every non-ASCII unit: no alphabet holds it, so it counts as a character
// outside the alphabet, exactly as the page counts such a unit.
constexpr char NonAsciiUnit = static_cast<char>(0x80);

void AppendUnits(std::string& out, std::size_t units, bool ascii, char c) {
    if (ascii) {
        out.push_back(c);
    } else {
        out.append(units, NonAsciiUnit);
    }
}
}  // namespace

std::string PasswordBytesFromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80) {
            AppendUnits(out, 1, true, utf8[i]);
            ++i;
            continue;
        }
        // Length of a well-formed sequence starting here; 0 when the lead byte is invalid.
        std::size_t length = 0;
        std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) secondLow = 0xA0;
            if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) secondLow = 0x90;
            if (lead == 0xF4) secondHigh = 0x8F;
        }
        bool wellFormed = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto byte = static_cast<std::uint8_t>(utf8[i + k]);
            const std::uint8_t low = k == 1 ? secondLow : 0x80;
            const std::uint8_t high = k == 1 ? secondHigh : 0xBF;
            wellFormed = byte >= low && byte <= high;
        }
        if (!wellFormed) {
            AppendUnits(out, 1, false, 0);  // an invalid byte counts one unit
            ++i;
            continue;
        }
        // Four-byte sequences lie outside the BMP: two UTF-16 units (a surrogate pair).
        AppendUnits(out, length == 4 ? 2 : 1, false, 0);
        i += length;
    }
    return out;
}

std::string PasswordBytesFromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (const char16_t unit : utf16) {
        AppendUnits(out, 1, unit < 0x80, static_cast<char>(unit));
    }
    return out;
}

}  // namespace zor
