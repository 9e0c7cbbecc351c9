#pragma once
// The protected page: head and start of the hex block before the content is enciphered,
// the rest after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zor/cipher.h"
#include "zor/content_encoding.h"
#include "zor/settings.h"
#include "zor/text_writer.h"

namespace zor {

// The content's encoding (DecideContentEncoding) is decided once, before the page is written,
// and given to both halves: the head declares it and the output statement decodes with it.

// Pieces 1 and 2: the head and "var html = \"".
void StartProtectedPage(TBufferedWriter& out, std::string_view contentEncoding = FallbackContentEncoding);

// Pieces 3 to 15: hex block, key line, alphabet, script, body. Does not flush.
void FinishProtectedPage(TBufferedWriter& out, const std::uint8_t* content, std::size_t n,
                         const TKey& KeySeed, std::int32_t PageChecksum, const TProtectSettings& settings,
                         std::string_view contentEncoding = FallbackContentEncoding);

// The features text of the new window ("width=...,height=...,toolbar=Yes,...").
std::string WindowFeatures(const TProtectSettings& settings);

// Piece 13: the statement that decodes the deciphered bytes of `htmN` with the content's
// encoding and writes them into the document (the new window's when newWindow, the page
// itself when the browser refused that window), then closes it. Any page format that
// deciphers into `htmN` inside `if (opa==1)` can end with it.
std::string OutputStatement(bool newWindow, std::string_view contentEncoding);

// A whole page in memory, for tests and benchmarks: draws a key, mixes the password,
// appends the add-ons, enciphers and writes. `content` must leave room for the add-ons.
std::string ProtectToString(std::string_view content, const TProtectSettings& settings);

}  // namespace zor
