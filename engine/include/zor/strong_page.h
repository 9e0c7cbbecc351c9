// SPDX-License-Identifier: MIT
#pragma once
// The strong page: the content and its add-ons sealed with AES-256-GCM, opened in the browser
// with WebCrypto. The page carries a header whose exact bytes are the associated data, so none of
// its fields can be changed unnoticed. Version 5, which every new page is written in:
//   zor-strong:5:ITERATIONS:SALT:NONCE:REMEMBER:LENGTH:KEYID:SLOTS
// the content sealed under the site's key (zor/site_access.h), which the key slots SLOTS wrap;
// KEYID names that key's generation; the header and the sealed text stand in data blocks of
// their own. Versions 1 to 4 seal under the key derived from the password with
// PBKDF2-HMAC-SHA256 and are still read: "zor-strong:4:ITERATIONS:SALT:NONCE:REMEMBER:LENGTH"
// (Base64 salt and nonce; REMEMBER "off", "session" or a number of days; LENGTH the original's
// bytes at the start of the sealed content) in a string literal, the sealed text in data blocks
// of 64 K characters one after the other; version 3 in one data block; versions 1
// ("zor-strong:1:ITERATIONS:SALT:NONCE") and 2 in a string literal.
// Written by zor/strong_page_writer.h, read by zor/strong_page_parser.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zor/settings.h"
#include "zor/site_access.h"
#include "zor/strong_crypto.h"

namespace zor {

// The version every new page is written in; FirstStrongPageVersion's pages are still read.
inline constexpr std::uint32_t StrongPageVersion = 5;
inline constexpr std::uint32_t FirstStrongPageVersion = 1;

// The most a strong page seals: the file and its add-ons, 256 MiB (268,435,456 bytes). Pages of
// versions 1 to 4 were written for the content buffer and hold at most ContentBufferSize. The
// browser holds the sealed text's Base64 in one string where it cannot decode it piece by piece,
// and Chromium's longest string (2^29 - 24 characters) is the Base64 of some 384 MiB.
inline constexpr std::size_t StrongContentLimit = std::size_t{256} * 1024 * 1024;

// A strong page's content in memory, opened or about to be sealed: sized to the page, never to
// the limit, so that memory follows the page.
using TStrongContent = std::vector<std::uint8_t>;

// A strong page's fields: what the parser reads, and what the writer makes the header of.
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
    // Version 5: the site key's generation and the slots that wrap it (labels empty).
    TSiteKeyId KeyId{};
    std::vector<TKeySlot> Slots;
    std::string Sealed;  // ciphertext followed by the 16-byte tag
};

// A version 5 page's access: its site (salt and iterations), key id and slots.
inline TSiteAccess AccessOf(const TStrongPage& page) {
    TSiteAccess access;
    access.Iterations = page.Iterations;
    access.Salt = page.Salt;
    access.KeyId = page.KeyId;
    access.Slots = page.Slots;
    return access;
}

}  // namespace zor
