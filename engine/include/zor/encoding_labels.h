// SPDX-License-Identifier: MIT
#pragma once
// The encodings by their WHATWG names: the labels that name them, and what the page makes of
// UTF-16.
#include <string_view>

namespace zor {

// The encoding a label names (case and surrounding blanks ignored), or empty for a label that
// no browser decodes with (unknown, or one of the "replacement" labels).
std::string_view EncodingForLabel(std::string_view label);

// The byte order of a UTF-16 encoding; None for every other encoding.
enum class TUtf16Order { None, LittleEndian, BigEndian };
TUtf16Order Utf16OrderOf(std::string_view encoding);

// The encoding the protected page declares for itself: the content's, except UTF-8 for UTF-16
// content (the page itself is ASCII, which UTF-16 cannot declare).
std::string_view PageDeclaredEncoding(std::string_view contentEncoding);

}  // namespace zor
