// SPDX-License-Identifier: MIT
#pragma once
// The least of a strong page's own markup, for a test that builds a page around a header and a
// sealed text of its own: what stands before the header's element (one html, head, body and main
// element, the unlocking form in it), and the unlocking script and the end after the sealed text.
#include <string_view>

namespace zor {

inline constexpr std::string_view LeastPagePrompt =
    "<!DOCTYPE html>\r\n<html><head></head><body><main><form id=\"zor-unlock\"></form></main>\r\n";
inline constexpr std::string_view LeastPageEnd = "<script>\r\n</script>\r\n</body>\r\n</html>";

}  // namespace zor
