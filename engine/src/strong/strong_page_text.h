// SPDX-License-Identifier: MIT
#pragma once
// Texts of the strong page that its writer, its parser and the detector rely on: what every
// release keeps around the header and the sealed text. None of them holds a marker text the
// classic page is recognised by.
#include <string_view>

namespace zor::strong_text {

inline constexpr std::string_view HeaderMagic = "zor-strong";
inline constexpr char HeaderSeparator = ':';
inline constexpr std::string_view RememberOff = "off";
inline constexpr std::string_view RememberSession = "session";

// The page around them is engine/page (page.html and its scripts); a test holds those files to
// these texts: each that a script reads stands there, and none that is counted is spelled out.

inline constexpr std::string_view HeaderLineStart = "var zorStrong = \"";
// Versions 1 and 2: the sealed text in a string literal on the line after the header's.
inline constexpr std::string_view SealedLineStart = "\";\r\nvar zorSealed = \"";
inline constexpr std::string_view SealedLineEnd = "\";\r\n";
// How the sealed text's line starts, whatever line end stands before it.
inline constexpr std::string_view SealedVariable = "var zorSealed = \"";
// Version 3 on: the sealed text in a data block (several from version 4) between the header's
// script and the unlocking script, which browsers read far faster than a string literal of the same size (Firefox above
// all). Base64 holds no '<', so nothing in it can end the block early.
inline constexpr std::string_view SealedBlockStart =
    "\";\r\n</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">";
inline constexpr std::string_view SealedBlockEnd = "</script>\r\n<script>\r\n";
// Version 4 on: the sealed text in several data blocks one after the other, this between them.
inline constexpr std::string_view SealedPieceBreak = "</script><script type=\"text/plain\">";
// The parts of the above that are looked for whatever line ends stand between them.
inline constexpr std::string_view HeaderScriptEnd = "</script>";
inline constexpr std::string_view SealedBlockTag = "<script type=\"text/plain\" id=\"zor-sealed\">";
inline constexpr std::string_view SealedBlockId = "id=\"zor-sealed\"";
inline constexpr std::string_view SealedBlockClose = "</script>";
inline constexpr std::string_view ScriptTag = "<script>";

// Version 5: the header in a data block of its own directly before the sealed text's blocks, and
// no script between them and the page's fixed scripts. The header holds no '<' either.
inline constexpr std::string_view HeaderBlockStart = "<script type=\"text/plain\" id=\"zor-header\">";
inline constexpr std::string_view HeaderBlockEnd = "</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">";
inline constexpr std::string_view SealedBlockEnd5 = "</script>\r\n";
inline constexpr std::string_view HeaderBlockId = "id=\"zor-header\"";
// What starts the header's, the sealed text's and each piece's block; none follows the sealed text.
inline constexpr std::string_view TextBlockStart = "<script type=\"text/plain\"";
// The header's key slots: "KIND.EXPIRES.PUBLIC.PRIVATE.EPHEMERAL.WRAPPED", joined by commas.
inline constexpr char SlotSeparator = ',';
inline constexpr char SlotFieldSeparator = '.';
inline constexpr std::string_view PasswordSlotKind = "p";
inline constexpr std::string_view LinkSlotKind = "l";

}  // namespace zor::strong_text
