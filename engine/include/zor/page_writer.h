#pragma once
// The protected page: head and start of the hex block before the content is enciphered,
// the rest after it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zor/cipher.h"
#include "zor/settings.h"
#include "zor/text_writer.h"

namespace zor {

// Pieces 1 and 2: the head and "var html = \"".
void StartProtectedPage(TBufferedWriter& out);

// Pieces 3 to 15: hex block, key line, alphabet, script, body. Does not flush.
void FinishProtectedPage(TBufferedWriter& out, const std::uint8_t* content, std::size_t n,
                         const TKey& KeySeed, std::int32_t PageChecksum, const TProtectSettings& settings);

// The features text of the new window ("width=...,height=...,toolbar=Yes,...").
std::string WindowFeatures(const TProtectSettings& settings);

// Piece 13: the statement that writes the deciphered content into the document
// (the new window's when newWindow). Kept apart: it decides how the bytes are decoded.
std::string_view OutputStatement(bool newWindow);

// A whole page in memory, for tests and benchmarks: draws a key, mixes the password,
// appends the add-ons, enciphers and writes (the strong page, sealed under settings.StrongKey,
// when the settings ask for it). `content` must leave room for the add-ons.
std::string ProtectToString(std::string_view content, const TProtectSettings& settings);

}  // namespace zor
