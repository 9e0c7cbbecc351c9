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
// Written by zor/strong_page_writer.h, read by zor/strong_page_parser.h.
#include <cstdint>
#include <string>

#include "zor/settings.h"
#include "zor/strong_crypto.h"

namespace zor {

// The version every new page is written in; FirstStrongPageVersion's pages are still read.
inline constexpr std::uint32_t StrongPageVersion = 4;
inline constexpr std::uint32_t FirstStrongPageVersion = 1;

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
    std::string Sealed;  // ciphertext followed by the 16-byte tag
};

}  // namespace zor
