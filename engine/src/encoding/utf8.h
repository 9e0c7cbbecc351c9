// SPDX-License-Identifier: MIT
#pragma once
// Reading UTF-8 one code point at a time, as browsers' UTF-8 decoder reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zor::utf8 {

// The code point at `at`, advancing `at` past it. A byte that starts no well-formed sequence
// (overlong forms, surrogates and values above U+10FFFF included) gives -1 and is passed alone.
inline std::int32_t Next(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at++);
    if (lead < 0x80) return lead;
    std::size_t more = 0;
    std::int32_t point = 0;
    std::uint8_t low = 0x80;   // the range of the first continuation byte, narrowed for the
    std::uint8_t high = 0xBF;  // leads whose sequences would be overlong, surrogates or too big
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    std::size_t p = at;
    for (std::size_t k = 0; k < more; ++k, ++p) {
        if (p >= text.size()) return -1;
        const std::uint8_t next = byte(p);
        if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) return -1;
        point = (point << 6) | (next & 0x3F);
    }
    at = p;
    return point;
}

}  // namespace zor::utf8
