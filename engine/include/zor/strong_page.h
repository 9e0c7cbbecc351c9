// SPDX-License-Identifier: MIT
#pragma once
// The strong page: the content and its add-ons sealed with AES-256-GCM under a key derived from
// the password with PBKDF2-HMAC-SHA256, opened in the browser with WebCrypto. The page carries a
// header "zor-strong:4:ITERATIONS:SALT:NONCE:REMEMBER:LENGTH" (Base64 salt and nonce; REMEMBER
// "off", "session" or a number of days; LENGTH the original's bytes at the start of the sealed
// content) whose exact bytes are the associated data, so none of its fields can be changed
// unnoticed. Version 3 has version 2's fields and carries the sealed text in a data block
// rather than a string literal; version 4 carries it in data blocks of 64 K characters one after
// the other. Pages of versions 1 ("zor-strong:1:ITERATIONS:SALT:NONCE"), 2 and 3 are still read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zor/content_buffer.h"
#include "zor/settings.h"
#include "zor/strong_crypto.h"
#include "zor/strong_key.h"
#include "zor/text_writer.h"

namespace zor {

// The version every new page is written in; FirstStrongPageVersion's pages are still read.
inline constexpr std::uint32_t StrongPageVersion = 4;
inline constexpr std::uint32_t FirstStrongPageVersion = 1;

// True when the job writes the strong page for these settings: Strong and not "only crypt".
bool UsesStrongPage(const TProtectSettings& settings);

// Appends the add-ons to the `fileLength` bytes in `buffer` as the classic page does, seals
// them in place under settings.StrongKey with a fresh nonce, and writes the whole page.
// False, with nothing written, when the add-ons do not fit. Throws std::invalid_argument
// without a key, std::system_error for a failed write.
bool WriteStrongPage(TBufferedWriter& out, TContentBuffer& buffer, std::size_t fileLength,
                     const TProtectSettings& settings);

struct TStrongPage {
    std::string Header;  // exactly as in the page: the associated data
    std::uint32_t Version = 0;
    std::uint32_t Iterations = 0;
    TStrongSalt Salt{};
    TStrongNonce Nonce{};
    // Version 2 on: what the page's script keeps, and the original's length in the sealed content.
    TRememberMode Remember = TRememberMode::Off;
    std::uint32_t RememberDays = 0;
    std::uint32_t Length = 0;
    std::string Sealed;  // ciphertext followed by the 16-byte tag
};

// The header text for the fields of `page` (all but Header and Sealed), in its version's form.
std::string StrongHeader(const TStrongPage& page);

// The header's REMEMBER field: "off", "session" or the days.
std::string RememberField(TRememberMode mode, std::uint32_t days);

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
