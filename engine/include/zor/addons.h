// SPDX-License-Identifier: MIT
#pragma once
// HTML and script pieces appended to the content before it is enciphered.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"
#include "zor/settings.h"

namespace zor {

// The trailer, the first add-on (left out of a strong page without its credit line): its first
// piece, the publisher's address, its second piece. Everything from the first piece's last
// occurrence on is add-ons.
inline constexpr std::string_view TrailerHead =
    "</plaintext></iframe></table><center><table><tr><td bgcolor=\"#FFFFFF\"><font size=2><a href=\"";
inline constexpr std::string_view TrailerTail =
    "\">powered by Zor-html"
    "</a></center></font></td></th></table><!-- ><!-- \"><!-- '><!-- --></textarea></form></title>"
    "</comment></a></div></span></ilayer></layer></iframe></noframes></style></noscript></table>"
    "</script></applet></font>";

// Bytes AppendAddOns will append for these settings (known before the file is read).
std::size_t AddOnsLength(const TProtectSettings& settings);

// The text of every script the add-ons put into a strong page's content: the same on every page,
// so that a site's policy can allow them by hash.
std::vector<std::string_view> StrongAddOnScripts();

// Appends the add-ons behind `length` content bytes of `buffer` (the classic page's content buffer,
// or a strong page's content sized to its file) and returns the new length.
// Returns -1 and leaves the buffer untouched when they would not fit. Behind UTF-16 content
// (contentEncoding "utf-16le" or "utf-16be") they are appended as UTF-16 in the same byte
// order, their UTF-8 texts converted, so that they decode with the content; behind any other
// content they are the 8-bit text itself.
std::int32_t AppendAddOns(std::span<std::uint8_t> buffer, std::int32_t length, const TProtectSettings& settings,
                          std::string_view contentEncoding = FallbackContentEncoding);

// Text as UTF-16 bytes in the given byte order; bytes that are not UTF-8 become U+FFFD.
std::string Utf16Bytes(std::string_view utf8Text, TUtf16Order order);

// The comments and timer address as the body of a double-quoted script string inside a
// <script> element: quotes, backslashes and "<" escaped; CR LF, LF and CR become \n.
std::string ScriptStringBody(std::string_view text);

}  // namespace zor
