// SPDX-License-Identifier: MIT
#pragma once
// Reading the strong page (zor/strong_page.h): recognising it, parsing it and opening its
// sealed content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zor/content_buffer.h"
#include "zor/settings.h"
#include "zor/strong_key.h"
#include "zor/strong_page.h"

namespace zor {

// Reads a REMEMBER field as RememberField writes it (days 1 to 365, no sign, no leading zero);
// false, with mode and days untouched, for anything else.
bool ReadRememberChoice(std::string_view text, TRememberMode& mode, std::uint32_t& days);

// True when the page holds a strong header directly followed by sealed text: a strong page,
// whole or damaged, so that a restore takes the strong path and reports that path's faults.
// Only the header and the sealed text count, never the prompt or the script around them.
bool IsStrongPageText(std::string_view page);

// Reads a strong page written by this program: exactly one header, read strictly, directly
// followed by exactly one sealed text, and no classic page's content beside them; line ends
// CR LF as written or LF. False with a message for anything else.
bool ParseStrongPage(std::string_view page, TStrongPage& parsed, std::string& message);

// Opens the sealed content with the key; `length` gets the sealed content's length (the original
// and its add-ons). False when the tag does not match: a wrong password, or a page changed anywhere.
bool OpenStrongPage(const TStrongPage& page, const TStrongKey& key, TContentBuffer& plain, std::size_t& length);

enum class TStrongScan { NotStrong, Strong, Damaged };

// The detector's test on its scan buffer: no header followed by sealed text (NotStrong), or
// one that ParseStrongPage takes (Strong) or refuses (Damaged). `gapAt` is where the scan of a
// large file left out the file's middle (one zero byte stands there); when it falls inside the
// sealed text, the part left out is not judged.
TStrongScan ScanStrongPage(std::string_view text, std::size_t gapAt = std::string_view::npos);

}  // namespace zor
