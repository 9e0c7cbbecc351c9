// SPDX-License-Identifier: MIT
#pragma once
// A sealed file: any file of a site that is not a page, its bytes under the site key S, in
// records that open one by one (a request for a range opens only the records it covers).
//
// Layout, version 1 (integers big-endian):
//   offset size
//   0      10   magic, ASCII "zor-sealed"
//   10     1    version, 1
//   11     4    record size R: the plaintext bytes of every record but the last; a power of two
//               from 1024 to 1048576 (the writer writes 65536)
//   15     8    length L of the original, at most R * 2^32
//   23     16   key id: the generation of S the file is sealed under
//   39     16   file id: random, drawn anew for every sealing
//   55          records 0 .. N-1, N = max(1, ceil(L / R)); record i is the ciphertext of the
//               original's bytes [i*R, min(L, (i+1)*R)) followed by its 16-byte tag. An empty
//               original is one record of a tag alone.
// The file is exactly 55 + L + 16 * N bytes; record i starts at 55 + i * (R + 16).
//
// Record i = AES-256-GCM(K, nonce_i, associated data = the 55 header bytes, plaintext), where
//   K       = HKDF-SHA256(IKM = S, salt = file id, info = ASCII "zor-html sealed file"), 32 bytes:
//             a key of its own for every file, so that records of two files never share a nonce;
//   nonce_i = 7 zero bytes || i as 4 bytes || 0x01 for the last record (i = N-1), else 0x00.
// The header is bound to every record, so no field of it can change; the index in the nonce keeps
// records in their place, the last flag and the exact size keep the end where the length says it
// is, and the file id keeps each record to its own file. The header is trusted only once a record
// has opened, so every open here opens at least one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zor/file_system.h"
#include "zor/site_access.h"
#include "zor/strong_crypto.h"
#include "zor/text_writer.h"

namespace zor {

using TSealedFileId = std::array<std::uint8_t, 16>;

inline constexpr std::string_view SealedMagic = "zor-sealed";
inline constexpr std::uint8_t SealedVersion = 1;
inline constexpr std::size_t SealedHeaderSize = 55;
inline constexpr std::size_t SealedTagSize = 16;
inline constexpr std::uint32_t SealedRecordSize = 65536;
inline constexpr std::uint32_t SealedSmallestRecordSize = 1024;
inline constexpr std::uint32_t SealedLargestRecordSize = 1048576;

struct TSealedHeader {
    std::uint32_t RecordSize = SealedRecordSize;
    std::uint64_t Length = 0;
    TSiteKeyId KeyId{};
    TSealedFileId FileId{};
};

// Why a sealed file does not open.
enum class TSealedProblem {
    None,
    NotSealed,     // no sealed file's magic at its start
    NewerVersion,  // sealed by a later version of the program
    OtherKey,      // sealed under another generation of the site key (it was renewed since)
    Damaged,       // changed, cut or lengthened, or the key is not the one it was sealed under
    OutsideRange,  // the range asked for is not within the original
};
// A sentence for the user.
std::string_view SealedProblemText(TSealedProblem problem);

// The exact size of the sealed file of an original of `length` bytes.
std::uint64_t SealedFileSize(std::uint64_t length, std::uint32_t recordSize = SealedRecordSize);
// The greatest original a record size can carry.
std::uint64_t SealedLargestLength(std::uint32_t recordSize);

// Reads up to `most` bytes of the original into `into`; returns how many, 0 at its end.
using TSealedRead = std::function<std::size_t(std::uint8_t* into, std::size_t most)>;

// Seals the `length` bytes that `read` gives under `siteKey`, a record at a time, into `out`.
// A source that ends early or goes on after `length` bytes changed while it was read: throws
// std::system_error (fs::TFileError::ChangedMeanwhile); what was written is then to be dropped.
// Throws std::invalid_argument for a record size or length the format does not take.
void SealFile(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, std::uint64_t length, const TSealedRead& read,
              TBufferedWriter& out, std::uint32_t recordSize = SealedRecordSize);
std::string SealBytes(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, std::string_view original,
                      std::uint32_t recordSize = SealedRecordSize);

// Random access to a sealed file's bytes.
class TSealedSource {
public:
    virtual ~TSealedSource() = default;
    virtual std::uint64_t Size() = 0;
    // Exactly n bytes at `offset` (within Size()); throws std::system_error when they cannot be read.
    virtual void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) = 0;
};

class TSealedBytesSource final : public TSealedSource {
public:
    explicit TSealedBytesSource(std::string_view sealed) : Sealed(sealed) {}
    std::uint64_t Size() override { return Sealed.size(); }
    void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) override;

private:
    std::string_view Sealed;
};

// An open file; a file that ends before the bytes asked for changed while it was read.
class TSealedFileSource final : public TSealedSource {
public:
    explicit TSealedFileSource(fs::TFile& file) : File(file) {}
    std::uint64_t Size() override;
    void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) override;

private:
    fs::TFile& File;
};

// Parses the header strictly from the first bytes of a file (fewer than SealedHeaderSize: NotSealed).
// It is not yet authentic: only an opened record vouches for it.
TSealedProblem ParseSealedHeader(const std::uint8_t* data, std::size_t n, TSealedHeader& header);
// The header of `source`, which must also be exactly the size the header says.
TSealedProblem ReadSealedHeader(TSealedSource& source, TSealedHeader& header);

// Opens the original's bytes [from, to) into `out`, reading the header and only the records the
// range covers (an empty range opens the record at `from`). On a problem, whatever was already
// written to `out` is to be dropped.
TSealedProblem OpenSealedRange(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, TSealedSource& source,
                               std::uint64_t from, std::uint64_t to, TBufferedWriter& out);
TSealedProblem OpenSealedFile(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, TSealedSource& source,
                              TBufferedWriter& out);
// The whole original in memory; `original` is left empty on a problem.
TSealedProblem OpenSealedBytes(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, std::string_view sealed,
                               std::string& original);

}  // namespace zor
