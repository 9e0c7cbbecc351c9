// SPDX-License-Identifier: MIT
#pragma once
// The classic page's password as the page numbers it: one character per UTF-16 unit of the
// typed text, the byte string MixPassword (zor/cipher.h) takes.
#include <string>
#include <string_view>

namespace zor {

// The page numbers every UTF-16 unit of the typed password. This turns a UTF-8 password into
// the byte string MixPassword takes: one byte per UTF-16 unit, ASCII as itself, any other unit
// as a byte outside every alphabet (so it counts 55). Invalid UTF-8 bytes count one unit each.
std::string PasswordBytesFromUtf8(std::string_view utf8);
std::string PasswordBytesFromUtf16(std::u16string_view utf16);

}  // namespace zor
