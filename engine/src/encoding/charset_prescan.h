// SPDX-License-Identifier: MIT
#pragma once
// The charset a page declares for itself, read as a browser reads it before parsing.
#include <string>
#include <string_view>

namespace zor {

// The charset a meta tag of the content declares, found as the browsers' prescan finds it:
// outside comments, scripts, styles and other tags' attributes, through the first 1024 bytes
// and further while only head elements have been seen. A declared UTF-16 means UTF-8 and
// x-user-defined windows-1252. Empty when nothing known is declared.
std::string PrescanCharset(std::string_view bytes);

}  // namespace zor
