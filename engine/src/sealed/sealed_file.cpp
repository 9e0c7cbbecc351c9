// SPDX-License-Identifier: MIT
// The sealed file's writer and reader: one record in memory at a time.
#include "zor/sealed_file.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "sealed/sealed_record.h"

namespace zor {

namespace {

// The file's key, wiped when it goes.
struct TFileKey {
    // The key comes from the site key and the file's own id. Record nonces restart at index 0 in
    // each sealed file, so a fresh id per file is what keeps a key and nonce pair from repeating.
    TFileKey(const TStrongKeyBytes& siteKey, const TSealedFileId& fileId) : Key(sealed::FileKey(siteKey, fileId)) {}
    ~TFileKey() { OPENSSL_cleanse(Key.data(), Key.size()); }
    TFileKey(const TFileKey&) = delete;
    TFileKey& operator=(const TFileKey&) = delete;
    TStrongKeyBytes Key;
};

std::string_view AsText(const std::uint8_t* data, std::size_t n) { return {reinterpret_cast<const char*>(data), n}; }

[[noreturn]] void SourceChanged() { throw std::system_error(fs::MakeError(fs::TFileError::ChangedMeanwhile)); }

// Fills exactly n bytes from `read`; a source that ends first has changed.
void ReadExactly(const TSealedRead& read, std::uint8_t* into, std::size_t n) {
    // A source may give fewer bytes than asked for, so this goes on until n is used up. With n at
    // 0, as for an empty original, the source is not called.
    while (n > 0) {
        const std::size_t got = read(into, n);
        if (got == 0) SourceChanged();
        // n is unsigned: subtracting a larger count would wrap it round and keep the loop running.
        if (got > n) throw std::logic_error("a sealed file's source gave more bytes than asked for");
        into += got;
        n -= got;
    }
}

// Opens the records that overlap the plaintext range [from, to) and writes just the bytes asked
// for. The caller has checked the header and that from <= to <= header.Length. A record's tag is
// verified before its bytes are written, but records before a damaged one may already be in `out`,
// so on Damaged the caller must discard that output.
TSealedProblem OpenRecords(const TStrongKeyBytes& siteKey, const TSealedHeader& header, TSealedSource& source,
                           std::uint64_t from, std::uint64_t to, TBufferedWriter& out) {
    const std::uint64_t count = sealed::RecordCount(header.Length, header.RecordSize);
    // When from equals a length that fills its records exactly, the division gives one index too
    // many: two full records give 2, and min brings it back to 1.
    const std::uint64_t first = std::min(from / header.RecordSize, count - 1);
    // `to` is exclusive, hence to - 1. An empty range still opens one record, so the key and a tag
    // are checked even when nothing is written.
    const std::uint64_t last = to > from ? (to - 1) / header.RecordSize : first;
    // The header is authenticated with each record, so a change to any of its fields makes the
    // tags fail.
    const sealed::THeaderBytes associated = sealed::HeaderBytes(header);
    const TFileKey key(siteKey, header.FileId);
    std::vector<std::uint8_t> record(std::size_t{header.RecordSize} + SealedTagSize);
    for (std::uint64_t index = first; index <= last; ++index) {
        const std::uint32_t length = sealed::RecordLength(header, index);
        source.ReadAt(sealed::RecordOffset(header, index), record.data(), std::size_t{length} + SealedTagSize);
        TStrongTag tag{};
        // The tag follows the ciphertext directly, so in a short last record it stands at
        // `length`, not at RecordSize.
        std::memcpy(tag.data(), record.data() + length, tag.size());
        // The cast loses nothing: the length limit allows at most 2^32 records, so the highest
        // index fits 32 bits. A record moved to another place, or made last by cutting the file,
        // gets a different nonce here and fails to open.
        const TStrongNonce nonce = sealed::RecordNonce(static_cast<std::uint32_t>(index), index == count - 1);
        if (!AesGcmOpen(key.Key, nonce, AsText(associated.data(), associated.size()), record.data(), length, tag,
                        record.data())) {
            return TSealedProblem::Damaged;
        }
        const std::uint64_t start = index * header.RecordSize;
        // Clips the range to this record, as offsets within it. With records of 65536 bytes, the
        // range 70000 to 140000 takes bytes 4464 to 65536 of record 1 and 0 to 8928 of record 2.
        const std::uint64_t begin = std::max(from, start) - start;
        const std::uint64_t end = std::min(to, start + length) - start;
        if (end > begin) out.Write(AsText(record.data() + begin, end - begin));
    }
    return TSealedProblem::None;
}

// Reads the most significant byte first: 01 02 gives 258. More than 8 bytes would push the first
// ones out of the value.
std::uint64_t BigEndian(const std::uint8_t* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}

}  // namespace

std::string_view SealedProblemText(TSealedProblem problem) {
    switch (problem) {
        case TSealedProblem::None:
            return "";
        case TSealedProblem::NotSealed:
            return "This is not a sealed file.";
        case TSealedProblem::NewerVersion:
            return "This file was sealed by a newer version of the program; update it to open the file.";
        case TSealedProblem::OtherKey:
            return "This file was sealed under an earlier key of the site; seal it again with the site's current key.";
        case TSealedProblem::Damaged:
            return "This sealed file has been changed or is not of this site; it cannot be opened.";
        case TSealedProblem::OutsideRange:
            return "The range asked for lies outside the file.";
    }
    // Reached by a value that none of the cases names.
    return "This sealed file cannot be opened.";
}

std::uint64_t SealedLargestLength(std::uint32_t recordSize) {
    if (!sealed::IsRecordSize(recordSize)) throw std::invalid_argument("not a sealed file's record size");
    // A record's index has 32 bits in its nonce, so a file holds at most 2^32 records; at 65536
    // bytes each that is 2^48 bytes. Widening before the shift keeps the product in 64 bits.
    return std::uint64_t{recordSize} << 32;
}

std::uint64_t SealedFileSize(std::uint64_t length, std::uint32_t recordSize) {
    if (length > SealedLargestLength(recordSize)) throw std::invalid_argument("too long for a sealed file");
    // Each record adds one tag, and an empty original has one record too, so its sealed file is
    // the header and a single tag.
    return SealedHeaderSize + length + SealedTagSize * sealed::RecordCount(length, recordSize);
}

// Writes the header, then each record as ciphertext and tag. The length must be known beforehand,
// because the header goes out first and the last record is marked in its nonce. The caller flushes
// `out`, and discards what was written if this throws.
void SealFile(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, std::uint64_t length, const TSealedRead& read,
              TBufferedWriter& out, std::uint32_t recordSize) {
    if (length > SealedLargestLength(recordSize)) throw std::invalid_argument("too long for a sealed file");
    TSealedHeader header;
    header.RecordSize = recordSize;
    header.Length = length;
    header.KeyId = keyId;
    // The id must be drawn before the header is encoded and the key derived, as both take it in.
    // The reader derives the same key from the id in the header.
    StrongRandomBytes(header.FileId.data(), header.FileId.size());
    const sealed::THeaderBytes associated = sealed::HeaderBytes(header);
    out.Write(AsText(associated.data(), associated.size()));

    const TFileKey key(siteKey, header.FileId);
    const std::uint64_t count = sealed::RecordCount(length, recordSize);
    std::vector<std::uint8_t> record(std::size_t{recordSize} + SealedTagSize);
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::uint32_t plain = sealed::RecordLength(header, index);
        // For an empty original this reads nothing, and the one record sealed is just a tag over
        // the header.
        ReadExactly(read, record.data(), plain);
        const TStrongNonce nonce = sealed::RecordNonce(static_cast<std::uint32_t>(index), index == count - 1);
        TStrongTag tag{};
        // Seals in place: the ciphertext replaces the plaintext in the same buffer, which has room
        // for the tag behind it.
        AesGcmSeal(key.Key, nonce, AsText(associated.data(), associated.size()), record.data(), plain, record.data(),
                   tag);
        std::memcpy(record.data() + plain, tag.data(), tag.size());
        out.Write(AsText(record.data(), std::size_t{plain} + SealedTagSize));
    }
    // The header already states the length, so a source that still has a byte has grown. Without
    // this probe the file would be sealed cut short, with no sign of it.
    std::uint8_t more = 0;
    if (read(&more, 1) != 0) SourceChanged();
}

std::string SealBytes(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, std::string_view original,
                      std::uint32_t recordSize) {
    TStringSink sink;
    sink.Text.reserve(SealedFileSize(original.size(), recordSize));
    TBufferedWriter out(sink);
    std::size_t at = 0;
    SealFile(
        siteKey, keyId, original.size(),
        [&](std::uint8_t* into, std::size_t most) {
            // Gives 0 once all is taken, which is the answer SealFile's closing probe expects.
            const std::size_t n = std::min(most, original.size() - at);
            if (n > 0) std::memcpy(into, original.data() + at, n);
            at += n;
            return n;
        },
        out, recordSize);
    // The end of the sealed text may still be in the buffer, so flush before the sink's text is
    // moved out.
    out.Flush();
    return std::move(sink.Text);
}

void TSealedBytesSource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) {
    // Checking the offset first keeps the subtraction from wrapping; testing offset + n instead
    // could overflow.
    if (offset > Sealed.size() || n > Sealed.size() - offset) throw std::out_of_range("read past a sealed file's end");
    // An empty view may have a null data pointer, which memcpy must not be given even for 0 bytes.
    if (n > 0) std::memcpy(into, Sealed.data() + offset, n);
}

std::uint64_t TSealedFileSource::Size() { return static_cast<std::uint64_t>(File.Size()); }

void TSealedFileSource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) {
    while (n > 0) {
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) SourceChanged();
        const std::size_t got = File.ReadAt(into, n, static_cast<std::int64_t>(offset));
        // ReadSealedHeader has matched the size with the header, so an end met within a record
        // means the file shrank since.
        if (got == 0) SourceChanged();
        into += got;
        offset += got;
        n -= got;
    }
}

// Sets `header` only on success, so a refused one leaves the caller's value as it was.
TSealedProblem ParseSealedHeader(const std::uint8_t* data, std::size_t n, TSealedHeader& header) {
    if (n < SealedMagic.size() || AsText(data, SealedMagic.size()) != SealedMagic) return TSealedProblem::NotSealed;
    if (n == SealedMagic.size()) return TSealedProblem::Damaged;
    const std::uint8_t version = data[SealedMagic.size()];
    // Judged before the header's size, since a newer format may have a header of another length.
    if (version > SealedVersion) return TSealedProblem::NewerVersion;
    if (version != SealedVersion || n < SealedHeaderSize) return TSealedProblem::Damaged;
    TSealedHeader parsed;
    // These offsets mirror the order HeaderBytes writes: record size at 11, length at 15, key id
    // at 23, file id at 39. Change both together.
    parsed.RecordSize = static_cast<std::uint32_t>(BigEndian(data + 11, 4));
    parsed.Length = BigEndian(data + 15, 8);
    std::memcpy(parsed.KeyId.data(), data + 23, parsed.KeyId.size());
    std::memcpy(parsed.FileId.data(), data + 39, parsed.FileId.size());
    // The record size is tested first because SealedLargestLength throws on one the format does
    // not take.
    if (!sealed::IsRecordSize(parsed.RecordSize) || parsed.Length > SealedLargestLength(parsed.RecordSize)) {
        return TSealedProblem::Damaged;
    }
    header = parsed;
    return TSealedProblem::None;
}

TSealedProblem ReadSealedHeader(TSealedSource& source, TSealedHeader& header) {
    const std::uint64_t size = source.Size();
    sealed::THeaderBytes bytes{};
    // A source shorter than a header is read as far as it goes, so the parser can tell a foreign
    // file from a damaged one.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size()));
    source.ReadAt(0, bytes.data(), n);
    TSealedHeader parsed;
    const TSealedProblem problem = ParseSealedHeader(bytes.data(), n, parsed);
    if (problem != TSealedProblem::None) return problem;
    // The size must match exactly, so a file cut short or added to is refused before a record is
    // read.
    if (size != SealedFileSize(parsed.Length, parsed.RecordSize)) return TSealedProblem::Damaged;
    header = parsed;
    return TSealedProblem::None;
}

namespace {

// The header, of a file sealed under the generation `keyId` of the site key.
TSealedProblem ReadHeaderOfKey(TSealedSource& source, const TSiteKeyId& keyId, TSealedHeader& header) {
    const TSealedProblem problem = ReadSealedHeader(source, header);
    if (problem != TSealedProblem::None) return problem;
    // Compared before any record is opened, since a wrong key would otherwise show up as Damaged.
    // `header` is filled even when the answer is OtherKey.
    return header.KeyId == keyId ? TSealedProblem::None : TSealedProblem::OtherKey;
}

}  // namespace

TSealedProblem OpenSealedRange(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, TSealedSource& source,
                               std::uint64_t from, std::uint64_t to, TBufferedWriter& out) {
    TSealedHeader header;
    const TSealedProblem problem = ReadHeaderOfKey(source, keyId, header);
    if (problem != TSealedProblem::None) return problem;
    if (from > to || to > header.Length) return TSealedProblem::OutsideRange;
    return OpenRecords(siteKey, header, source, from, to, out);
}

TSealedProblem OpenSealedFile(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, TSealedSource& source,
                              TBufferedWriter& out) {
    TSealedHeader header;
    const TSealedProblem problem = ReadHeaderOfKey(source, keyId, header);
    if (problem != TSealedProblem::None) return problem;
    return OpenRecords(siteKey, header, source, 0, header.Length, out);
}

TSealedProblem OpenSealedBytes(const TStrongKeyBytes& siteKey, const TSiteKeyId& keyId, std::string_view sealed,
                               std::string& original) {
    // Cleared first and set only after every record has opened, so a damaged file leaves the
    // caller an empty string and not a part of the text.
    original.clear();
    TSealedBytesSource source(sealed);
    TStringSink sink;
    TBufferedWriter out(sink);
    const TSealedProblem problem = OpenSealedFile(siteKey, keyId, source, out);
    if (problem != TSealedProblem::None) return problem;
    out.Flush();
    original = std::move(sink.Text);
    return TSealedProblem::None;
}

}  // namespace zor
