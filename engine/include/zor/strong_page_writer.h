// SPDX-License-Identifier: MIT
#pragma once
// Writing the strong page (zor/strong_page.h): its header and the whole page.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "zor/settings.h"
#include "zor/strong_page.h"
#include "zor/text_writer.h"

namespace zor {

// True when the job writes the strong page for these settings: Strong and not "only crypt".
bool UsesStrongPage(const TProtectSettings& settings);

// Appends the add-ons to the `fileLength` bytes in `buffer` (room for them behind) as the classic page does, seals
// them in place under settings.StrongSite's key with a fresh nonce, and writes the whole page
// (version 5, the site's key slots in its header). False, with nothing written, when the add-ons
// do not fit. Throws std::invalid_argument without a site or with slots no page can carry (none,
// more than MaxKeySlots, an expiry out of range), std::system_error for a failed write.
bool WriteStrongPage(TBufferedWriter& out, std::span<std::uint8_t> buffer, std::size_t fileLength,
                     const TProtectSettings& settings);

// The bytes of a strong page's content for a file of `fileSize`: the file, and room behind it for
// its add-ons (two bytes for each of theirs, as UTF-16 content needs), StrongContentLimit at most.
std::size_t StrongContentRoom(std::size_t fileSize, const TProtectSettings& settings);

// The header text for the fields of `page` (all but Header and Sealed), in its version's form.
std::string StrongHeader(const TStrongPage& page);

// The sealed text (the ciphertext's `n` bytes and the tag) as the page carries it from version 4
// on: Base64 in pieces, strong_text::SealedPieceBreak between them.
void WriteSealedText(TBufferedWriter& out, const std::uint8_t* ciphertext, std::size_t n, const TStrongTag& tag);

// The header's REMEMBER field: "off", "session" or the days.
std::string RememberField(TRememberMode mode, std::uint32_t days);

}  // namespace zor
