// SPDX-License-Identifier: MIT
#pragma once
// The encoding of a page's content, decided once when the protected page is written, the way a
// browser decides it for the original opened directly. Encodings are named by their WHATWG
// names in lower case ("utf-8", "shift_jis", "windows-1251"), which every browser's
// TextDecoder and meta tag take as labels.
#include <string>
#include <string_view>

namespace zor {

// Where nothing else decides: the encoding browsers give an undeclared page they cannot place.
inline constexpr std::string_view FallbackContentEncoding = "windows-1252";

// The content's encoding: its byte-order mark; else the charset its meta tag declares (see
// PrescanCharset); else UTF-8 when the bytes are valid UTF-8 and not all ASCII; else the
// encoding the detector finds in the bytes; else windows-1252.
std::string DecideContentEncoding(std::string_view bytes);

// The charset a meta tag of the content declares, found as the browsers' prescan finds it:
// outside comments, scripts, styles and other tags' attributes, through the first 1024 bytes
// and further while only head elements have been seen. A declared UTF-16 means UTF-8 and
// x-user-defined windows-1252. Empty when nothing known is declared.
std::string PrescanCharset(std::string_view bytes);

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
