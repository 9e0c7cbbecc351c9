// SPDX-License-Identifier: MIT
#pragma once
// The encoding of a page's content, decided once when the protected page is written, the way a
// browser decides it for the original opened directly. Encodings are named by their WHATWG
// names in lower case ("utf-8", "shift_jis", "windows-1251"), which every browser's
// TextDecoder and meta tag take as labels (zor/encoding_labels.h).
#include <string>
#include <string_view>

namespace zor {

// Where nothing else decides: the encoding browsers give an undeclared page they cannot place.
inline constexpr std::string_view FallbackContentEncoding = "windows-1252";

// The content's encoding: its byte-order mark; else the charset its meta tag declares (found as
// the browsers' prescan finds it); else UTF-8 when the bytes are valid UTF-8 and not all ASCII;
// else the encoding the detector finds in the bytes; else windows-1252.
std::string DecideContentEncoding(std::string_view bytes);

}  // namespace zor
