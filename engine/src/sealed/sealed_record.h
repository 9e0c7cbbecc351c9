// SPDX-License-Identifier: MIT
#pragma once
// The pieces of a sealed file's layout (zor/sealed_file.h): the header's bytes, the file's key,
// a record's nonce and place. The writer and the reader build on these, and the tests forge
// records with them.
#include <array>
#include <cstdint>

#include "zor/sealed_file.h"
#include "zor/strong_crypto.h"

namespace zor::sealed {

using THeaderBytes = std::array<std::uint8_t, SealedHeaderSize>;

THeaderBytes HeaderBytes(const TSealedHeader& header);
// Whether the record size is one the format takes.
bool IsRecordSize(std::uint32_t recordSize);
// N: how many records an original of `length` bytes takes (an empty one takes one).
std::uint64_t RecordCount(std::uint64_t length, std::uint32_t recordSize);
// The plaintext bytes of record `index`.
std::uint32_t RecordLength(const TSealedHeader& header, std::uint64_t index);
// Where record `index` starts in the sealed file.
std::uint64_t RecordOffset(const TSealedHeader& header, std::uint64_t index);

// K = HKDF-SHA256(S, file id, "zor-html sealed file"); the caller wipes it.
TStrongKeyBytes FileKey(const TStrongKeyBytes& siteKey, const TSealedFileId& fileId);
TStrongNonce RecordNonce(std::uint32_t index, bool last);

}  // namespace zor::sealed
