// SPDX-License-Identifier: MIT
#include "sealed/sealed_record.h"

#include <string_view>

#include "zor/hkdf.h"

namespace zor::sealed {

namespace {

// Part of the key derivation: with another text here, files already sealed could no longer be
// opened.
constexpr std::string_view FileKeyInfo = "zor-html sealed file";

// Fills from the last byte back: 258 in 4 bytes becomes 00 00 01 02. Bits above the given width
// are dropped.
void PutBigEndian(std::uint8_t* at, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

// These bytes are both the start of the file and the associated data of its records, so the reader
// must rebuild them exactly.
THeaderBytes HeaderBytes(const TSealedHeader& header) {
    THeaderBytes bytes{};
    std::uint8_t* at = bytes.data();
    for (const char c : SealedMagic) *at++ = static_cast<std::uint8_t>(c);
    *at++ = SealedVersion;
    PutBigEndian(at, header.RecordSize, 4);
    at += 4;
    PutBigEndian(at, header.Length, 8);
    at += 8;
    for (const std::uint8_t b : header.KeyId) *at++ = b;
    for (const std::uint8_t b : header.FileId) *at++ = b;
    return bytes;
}

bool IsRecordSize(std::uint32_t recordSize) {
    // A power of two has a single bit set, so clearing the lowest set bit leaves 0.
    return recordSize >= SealedSmallestRecordSize && recordSize <= SealedLargestRecordSize &&
           (recordSize & (recordSize - 1)) == 0;
}

std::uint64_t RecordCount(std::uint64_t length, std::uint32_t recordSize) {
    if (length == 0) return 1;
    // With records of 65536 bytes, a length of 65536 takes 1 record and 65537 takes 2.
    return (length - 1) / recordSize + 1;  // no overflow near the top of the range
}

// The index must be below RecordCount; past it, start could exceed Length and `left` would wrap.
std::uint32_t RecordLength(const TSealedHeader& header, std::uint64_t index) {
    const std::uint64_t start = index * header.RecordSize;
    const std::uint64_t left = header.Length - start;
    return static_cast<std::uint32_t>(left < header.RecordSize ? left : header.RecordSize);
}

std::uint64_t RecordOffset(const TSealedHeader& header, std::uint64_t index) {
    // Records before the last are full, so a record's place follows from its index alone, which
    // lets a range be opened without reading what precedes it.
    return SealedHeaderSize + index * (std::uint64_t{header.RecordSize} + SealedTagSize);
}

TStrongKeyBytes FileKey(const TStrongKeyBytes& siteKey, const TSealedFileId& fileId) {
    TStrongKeyBytes key{};
    HkdfSha256(siteKey.data(), siteKey.size(), fileId.data(), fileId.size(), FileKeyInfo, key.data(), key.size());
    return key;
}

TStrongNonce RecordNonce(std::uint32_t index, bool last) {
    TStrongNonce nonce{};
    // Bytes 0 to 6 stay zero, 7 to 10 hold the index and 11 marks the last record.
    PutBigEndian(nonce.data() + 7, index, 4);
    nonce[11] = last ? 1 : 0;
    return nonce;
}

}  // namespace zor::sealed
