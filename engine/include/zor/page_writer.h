// SPDX-License-Identifier: MIT
#pragma once
// The protected page: head and start of the hex block before the content is enciphered,
// the rest after it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/content_encoding.h"
#include "zor/settings.h"
#include "zor/text_writer.h"

namespace zor {

// The content's encoding (DecideContentEncoding) is decided once, before the page is written,
// and given to both halves: the head declares it and the output statement decodes with it.

// Pieces 1 and 2: the head and "var html = \"".
void StartProtectedPage(TBufferedWriter& out, std::string_view contentEncoding = FallbackContentEncoding);

// Pieces 3 to 15: hex block, key line, alphabet, script, body. Does not flush.
void FinishProtectedPage(TBufferedWriter& out, const std::uint8_t* content, std::size_t n, const TKey& KeySeed,
                         std::int32_t PageChecksum, const TProtectSettings& settings,
                         std::string_view contentEncoding = FallbackContentEncoding);

// The features text of the new window ("width=...,height=...,toolbar=Yes,...").
std::string WindowFeatures(const TProtectSettings& settings);

// The page around the `length` bytes of the file in `content`, as the protection job writes it:
// draws a key and mixes the password into it, appends the add-ons to the content, enciphers it
// in place and writes the whole page (the strong page, sealed under settings.StrongSite, when
// the settings ask for it). False when the add-ons do not fit behind the file's bytes; what was
// written then is no page. Does not flush.
bool WriteProtectedPage(TBufferedWriter& out, std::span<std::uint8_t> content, std::size_t length,
                        const TProtectSettings& settings);

// A whole page in memory, for tests, fuzz targets and benchmarks, written by WriteProtectedPage.
// Throws std::length_error when `content` leaves no room for the add-ons (in the content buffer,
// or within StrongContentLimit for the strong page).
std::string ProtectToString(std::string_view content, const TProtectSettings& settings);

}  // namespace zor
