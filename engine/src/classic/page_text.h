// SPDX-License-Identifier: MIT
#pragma once
// Texts of the protected page that both the writer and the parser of pages rely on.
#include <string_view>

namespace zor::page_text {

inline constexpr std::string_view HexBlockStart = "var html = \"";
inline constexpr std::string_view KeyLinePassword = "var chck = \"";
inline constexpr std::string_view KeyLineOnlyCrypt = "var zzzz = \"";
inline constexpr std::string_view AlphabetLineStart = "var deci = '";
// The statement that opens the new window: these two around the features text.
inline constexpr std::string_view NewWindowStart = "if (opa==1) {w=open('','','";
inline constexpr std::string_view NewWindowEnd = "');}";

}  // namespace zor::page_text
