// SPDX-License-Identifier: MIT
// Sealed files: what goes in comes out, whole or by range, reading only the records a range needs;
// any change to a sealed file is refused; the vectors the page's reader is tested with open here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "file_test_support.h"
#include "sealed/sealed_record.h"
#include "zor/file_system.h"
#include "zor/sealed_file.h"

namespace zor {
namespace {

// Seals generated bytes under fixed keys, opens them again and checks either the bytes or the
// reason for refusal. Sealing writes a header followed by records that each end in a tag; opening
// goes through OpenSealedBytes for a whole file or OpenSealedRange for part of one. The refusal
// tests alter good files, or build them record by record with Forged, to reach faults the writer
// would not produce. The last tests write and read a JSON file of sealed samples. All of them
// share the site key and key ids below, so changing those makes the stored samples unusable until
// they are written again.
TStrongKeyBytes KeyOf(std::uint8_t first) {
    TStrongKeyBytes key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(first + i);
    return key;
}
const TStrongKeyBytes SiteKey = KeyOf(1);
const TSiteKeyId KeyId = {0x6b, 0x65, 0x79, 0x20, 0x69, 0x64, 0x20, 0x6f, 0x6e, 0x65, 0, 0, 0, 0, 0, 1};
// Differs from KeyId while the tests keep the same SiteKey, so a refusal under this id comes from
// comparing ids and not from a key that fails to decipher.
const TSiteKeyId OtherKeyId = {0x6b, 0x65, 0x79, 0x20, 0x69, 0x64, 0x20, 0x74, 0x77, 0x6f, 0, 0, 0, 0, 0, 2};

// The generator's sequence is fixed by the C++ standard, so the same length and seed give the same
// bytes on each platform. A shorter content is the beginning of a longer one with the same seed.
std::string Content(std::size_t n, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A header that does not parse is recorded as a failure, but the function still returns, so later
// failures in the same test may only be consequences of this one.
TSealedHeader HeaderOf(std::string_view sealed) {
    TSealedHeader header;
    EXPECT_EQ(ParseSealedHeader(reinterpret_cast<const std::uint8_t*>(sealed.data()), sealed.size(), header),
              TSealedProblem::None);
    return header;
}

// Record `index` of a sealed file, tag included.
std::string RecordOf(std::string_view sealed, std::uint64_t index) {
    // Offsets and lengths are worked out from the header, so this must be given a file whose
    // header is intact. The last record may be shorter than the others.
    const TSealedHeader header = HeaderOf(sealed);
    return std::string(
        sealed.substr(sealed::RecordOffset(header, index), sealed::RecordLength(header, index) + SealedTagSize));
}

// A file sealed as the writer would, but with the last flag of each record chosen by `last`.
std::string Forged(const TSealedHeader& header, std::string_view original,
                   const std::function<bool(std::uint64_t index, std::uint64_t count)>& last) {
    const sealed::THeaderBytes bytes = sealed::HeaderBytes(header);
    // The whole header goes into each record's tag as associated data. Changing any header byte
    // therefore makes the records fail, even where the header still looks valid.
    const std::string associated(bytes.begin(), bytes.end());
    std::string file = associated;
    // The key depends on the file id as well as the site key. Reusing a header gives the same key
    // again, which lets the forger reproduce the writer's bytes.
    const TStrongKeyBytes key = sealed::FileKey(SiteKey, header.FileId);
    // Empty content still has one record, with no bytes and only a tag. That tag is what proves
    // that the file is meant to be empty.
    const std::uint64_t count = sealed::RecordCount(header.Length, header.RecordSize);
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::uint32_t n = sealed::RecordLength(header, index);
        // Copies this record's share of the original: with a record size of 1024, record 2 starts
        // at byte 2048. The copy is then enciphered in place.
        std::string record(original.substr(index * header.RecordSize, n));
        TStrongTag tag{};
        // The nonce carries both the record's position and the last flag. A record moved
        // elsewhere, or one with the wrong flag, is opened with another nonce and its tag does not
        // match.
        AesGcmSeal(key, sealed::RecordNonce(static_cast<std::uint32_t>(index), last(index, count)), associated,
                   reinterpret_cast<const std::uint8_t*>(record.data()), n,
                   reinterpret_cast<std::uint8_t*>(record.data()), tag);
        // The tag follows its record directly, so each full record takes the record size plus the
        // tag's size in the file.
        file += record;
        file.append(tag.begin(), tag.end());
    }
    return file;
}

// A row's reason as a test's name: "a record dropped" -> ARecordDropped.
std::string NameOf(std::string_view why) {
    std::string name;
    bool start = true;
    for (const char c : why) {
        // Digits count as letters here, so "version 0" becomes Version0. Test names may not hold
        // blanks or punctuation, and two rows of one suite must not end up with the same name.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter) name += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        // A character that is left out makes the next letter a capital: "nothing, at the end"
        // gives NothingAtTheEnd.
        start = !letter;
    }
    return name;
}

// The parameter is the length of the original in bytes.
class SealedRoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SealedRoundTrip, OpensToTheOriginalFromASourceOfShortReads) {
    const std::string original = Content(GetParam());
    TStringSink sink;
    TBufferedWriter out(sink);
    std::size_t at = 0;
    // A source that never gives more than an odd few thousand bytes at a time, as a file may.
    SealFile(
        SiteKey, KeyId, original.size(),
        [&](std::uint8_t* into, std::size_t most) {
            // Gives the smallest of what is asked for, what is left, and 7777. Filling 65536 bytes
            // takes at least nine calls, so the sealer must keep asking until a record is full and
            // must not take a short read for the end. Once all is given the result is 0.
            const std::size_t n = std::min({most, original.size() - at, std::size_t{7777}});
            std::copy_n(original.data() + at, n, into);
            at += n;
            return n;
        },
        out);
    out.Flush();
    const std::string& sealed = sink.Text;
    // The size can be foretold from the original's length alone, because neither the header nor
    // the tags vary in size.
    EXPECT_EQ(sealed.size(), SealedFileSize(original.size()));
    const TSealedHeader header = HeaderOf(sealed);
    EXPECT_EQ(header.Length, original.size());
    EXPECT_EQ(header.RecordSize, SealedRecordSize);
    EXPECT_EQ(header.KeyId, KeyId);
    // Text from before must be replaced, not added to; for the empty original this also shows that
    // the output is cleared.
    std::string opened = "left over";
    ASSERT_EQ(OpenSealedBytes(SiteKey, KeyId, sealed, opened), TSealedProblem::None);
    EXPECT_EQ(opened, original);
    // Every sealing draws its own file id, so the same original never gives the same records.
    EXPECT_NE(SealBytes(SiteKey, KeyId, original).substr(SealedHeaderSize),
              std::string_view(sealed).substr(SealedHeaderSize));
}

// Lengths just below, at and just above 65536 try the record boundary. A length that is an exact
// multiple must not gain an empty extra record, and 0 must still give one.
INSTANTIATE_TEST_SUITE_P(Sizes, SealedRoundTrip,
                         ::testing::Values(0, 1, 65535, 65536, 65537, 131072, 3 * 65536 + 4321));

// Reads of a sealed file in memory, each noted.
class TNotingSource final : public TSealedSource {
public:
    explicit TNotingSource(std::string_view sealed) : Bytes(sealed) {}
    std::uint64_t Size() override { return Bytes.Size(); }
    // Notes the request before passing it on, so a read is on the list even if the inner source
    // fails.
    void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) override {
        Reads.emplace_back(offset, n);
        Bytes.ReadAt(offset, into, n);
    }
    TSealedBytesSource Bytes;
    // Offset and length of each read, in the order made. The test compares the order too, not just
    // which parts were read.
    std::vector<std::pair<std::uint64_t, std::size_t>> Reads;
};

struct TRangeCase {
    const char* Why;
    // The range takes in From and leaves out To, so equal values mean no bytes.
    std::uint64_t Length, From, To;
    std::vector<std::uint64_t> Records;  // the records the range needs
};

class SealedRange : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(SealedRange, OpensTheBytesReadingOnlyTheHeaderAndTheRecordsNeeded) {
    const TRangeCase& c = GetParam();
    const std::string original = Content(c.Length, 2);
    const std::string sealed = SealBytes(SiteKey, KeyId, original);
    TNotingSource source(sealed);
    TStringSink sink;
    TBufferedWriter out(sink);
    // The bytes go to the writer and are compared after the flush; the source keeps its notes for
    // the second check.
    ASSERT_EQ(OpenSealedRange(SiteKey, KeyId, source, c.From, c.To, out), TSealedProblem::None);
    out.Flush();
    EXPECT_EQ(sink.Text, original.substr(c.From, c.To - c.From));
    const TSealedHeader header = HeaderOf(sealed);
    // One read for the header, then one per record with its tag. Reading several records at once,
    // or the same one twice, would fail even if the bytes came out right.
    std::vector<std::pair<std::uint64_t, std::size_t>> expected = {{0, SealedHeaderSize}};
    for (const std::uint64_t index : c.Records) {
        expected.emplace_back(sealed::RecordOffset(header, index), sealed::RecordLength(header, index) + SealedTagSize);
    }
    EXPECT_EQ(source.Reads, expected);
}

constexpr std::uint64_t R = SealedRecordSize;
// Three full records and a short one of 100 bytes, so the rows can reach a first, a middle and a
// short last record.
constexpr std::uint64_t FourRecords = 3 * R + 100;

// An empty range still opens one record, so the caller learns whether the file is genuine there.
// At the end of the file that is the last record: for 2 * R bytes the range starts where a third
// record would, yet record 1 is opened, since records 0 and 1 are all there are.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SealedRange,
    ::testing::Values(TRangeCase{"the first byte", FourRecords, 0, 1, {0}},
                      TRangeCase{"within the first record", FourRecords, 10, 2000, {0}},
                      TRangeCase{"within a middle record", FourRecords, R + 4464, R + 14464, {1}},
                      TRangeCase{"exactly one record", FourRecords, R, 2 * R, {1}},
                      TRangeCase{"across one boundary", FourRecords, R - 500, R + 500, {0, 1}},
                      TRangeCase{"across every record", FourRecords, 100, 3 * R + 50, {0, 1, 2, 3}},
                      TRangeCase{"the whole file", FourRecords, 0, FourRecords, {0, 1, 2, 3}},
                      TRangeCase{"the end", FourRecords, 3 * R + 20, FourRecords, {3}},
                      TRangeCase{"the last byte", FourRecords, FourRecords - 1, FourRecords, {3}},
                      TRangeCase{"nothing, within a record", FourRecords, R + 7, R + 7, {1}},
                      TRangeCase{"nothing, at the end", FourRecords, FourRecords, FourRecords, {3}},
                      TRangeCase{"nothing, at the end of full records", 2 * R, 2 * R, 2 * R, {1}},
                      TRangeCase{"the last byte of full records", 2 * R, 2 * R - 1, 2 * R, {1}},
                      TRangeCase{"nothing, of an empty file", 0, 0, 0, {0}}),
    [](const ::testing::TestParamInfo<TRangeCase>& row) { return NameOf(row.param.Why); });

TEST(SealedRange, RefusesARangeOutsideTheOriginal) {
    const std::string sealed = SealBytes(SiteKey, KeyId, Content(100));
    // The original has 100 bytes. The pairs are an end one too far, an end before its start, an
    // empty range beyond the end, and a range wholly outside. All must be refused, the empty one
    // included.
    const std::pair<std::uint64_t, std::uint64_t> ranges[] = {{0, 101}, {50, 49}, {101, 101}, {101, 200}};
    for (const auto& [from, to] : ranges) {
        TSealedBytesSource source(sealed);
        TStringSink sink;
        TBufferedWriter out(sink);
        EXPECT_EQ(OpenSealedRange(SiteKey, KeyId, source, from, to, out), TSealedProblem::OutsideRange)
            << from << "-" << to;
    }
}

// Two files of four records under one key; the first is the one changed.
struct TTamperFiles {
    std::string Original = Content(FourRecords, 3);
    // Made from Original, so it has to be declared after it: members are initialised in the order
    // of declaration.
    std::string Sealed = SealBytes(SiteKey, KeyId, Original);
    // Has the same length but other content and its own file id, so its records fit into Sealed by
    // size and differ in everything that is checked.
    std::string Other = SealBytes(SiteKey, KeyId, Content(FourRecords, 4));
};

// Flips the bits set in `mask`, so any mask but 0 really changes the byte. Setting a fixed value
// could by chance leave it as it was. `at` must lie inside the string.
std::string Changed(std::string bytes, std::size_t at, std::uint8_t mask) {
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
    return bytes;
}

// Fills from the last byte backwards, taking the lowest eight bits each time: the value 1000 in 4
// bytes becomes 00 00 03 E8. The file keeps its size, because bytes are overwritten and not
// inserted.
std::string WithBigEndian(std::string bytes, std::size_t at, std::size_t n, std::uint64_t value) {
    for (std::size_t i = n; i-- > 0; value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
    return bytes;
}

// The file with records listed in this order (header kept).
std::string Records(const std::string& sealed, std::initializer_list<std::uint64_t> order) {
    std::string file = sealed.substr(0, SealedHeaderSize);
    // An index may be left out, repeated or out of order; that is how the cases drop, duplicate
    // and swap records. The header still states the original length.
    for (const std::uint64_t index : order) file += RecordOf(sealed, index);
    return file;
}

struct TTamperCase {
    const char* Why;
    std::function<std::string(const TTamperFiles&)> Make;
    TSealedProblem Expected;
    std::uint64_t Noticed = 0;  // a range that opens this record alone refuses the file too
    // Key and id used for opening, by default those the file was sealed with. Only the last two
    // rows change them.
    TStrongKeyBytes OpenWith = SiteKey;
    TSiteKeyId OpenAs = KeyId;
};

class SealedTampered : public ::testing::TestWithParam<TTamperCase> {};

TEST_P(SealedTampered, IsRefusedWholeAndByARangeOverTheRecordChanged) {
    const TTamperCase& c = GetParam();
    // Sealed anew for each case, with new file ids, so the outcome cannot depend on one particular
    // set of bytes.
    const TTamperFiles files;
    const std::string tampered = c.Make(files);
    std::string opened = "left over";
    EXPECT_EQ(OpenSealedBytes(c.OpenWith, c.OpenAs, tampered, opened), c.Expected);
    // Nothing may be left in the output after a refusal, not even the records that opened
    // correctly before the bad one.
    EXPECT_EQ(opened, "");
    TSealedBytesSource source(tampered);
    TStringSink sink;
    TBufferedWriter out(sink);
    // An empty range at the start of a record opens just that record: with Noticed 2 it runs from
    // 2 * R to 2 * R. The damage must show there without the rest of the file being read.
    EXPECT_EQ(OpenSealedRange(c.OpenWith, c.OpenAs, source, c.Noticed * R, c.Noticed * R, out), c.Expected);
    EXPECT_NE(SealedProblemText(c.Expected), "");
}

// Positions in the header: the version is byte 10, the record size takes bytes 11 to 14 and the
// length bytes 15 to 22. The rows also change byte 23, which belongs to the key id, and byte 39,
// which belongs to the file id.
constexpr std::size_t LengthAt = 15;
constexpr std::size_t RecordSizeAt = 11;

// The rows go roughly in the order in which faults can be noticed: magic, version, header fields,
// file size against the stated length, then the tags. Where the size still agrees with the header,
// only a tag can give the change away, and Noticed names the record whose tag fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, SealedTampered,
    ::testing::Values(
        TTamperCase{"nothing at all", [](const TTamperFiles&) { return std::string(); }, TSealedProblem::NotSealed},
        TTamperCase{"a page", [](const TTamperFiles&) { return std::string("<!DOCTYPE html>"); },
                    TSealedProblem::NotSealed},
        TTamperCase{"the magic changed", [](const TTamperFiles& f) { return Changed(f.Sealed, 0, 0x20); },
                    TSealedProblem::NotSealed},
        TTamperCase{"the magic alone", [](const TTamperFiles& f) { return f.Sealed.substr(0, SealedMagic.size()); },
                    TSealedProblem::Damaged},
        TTamperCase{"cut within the header", [](const TTamperFiles& f) { return f.Sealed.substr(0, 30); },
                    TSealedProblem::Damaged},
        TTamperCase{"the header alone", [](const TTamperFiles& f) { return f.Sealed.substr(0, SealedHeaderSize); },
                    TSealedProblem::Damaged},
        TTamperCase{"a later version", [](const TTamperFiles& f) { return WithBigEndian(f.Sealed, 10, 1, 2); },
                    TSealedProblem::NewerVersion},
        TTamperCase{"version 0", [](const TTamperFiles& f) { return WithBigEndian(f.Sealed, 10, 1, 0); },
                    TSealedProblem::Damaged},
        TTamperCase{"the record size halved",
                    [](const TTamperFiles& f) { return WithBigEndian(f.Sealed, RecordSizeAt, 4, R / 2); },
                    TSealedProblem::Damaged},
        TTamperCase{"a record size not a power of two",
                    [](const TTamperFiles& f) { return WithBigEndian(f.Sealed, RecordSizeAt, 4, R + 1); },
                    TSealedProblem::Damaged},
        TTamperCase{"a record size beyond the largest",
                    [](const TTamperFiles& f) {
                        // Doubled as a 64-bit number, the type WithBigEndian takes, and still
                        // small enough for the field's four bytes.
                        return WithBigEndian(f.Sealed, RecordSizeAt, 4, 2 * std::uint64_t{SealedLargestRecordSize});
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"the length one more",
                    [](const TTamperFiles& f) { return WithBigEndian(f.Sealed, LengthAt, 8, FourRecords + 1); },
                    TSealedProblem::Damaged},
        TTamperCase{"the length beyond what the record size carries",
                    [](const TTamperFiles& f) { return WithBigEndian(f.Sealed, LengthAt, 8, ~std::uint64_t{0}); },
                    TSealedProblem::Damaged},
        TTamperCase{"the length one less, with a byte cut to match",
                    [](const TTamperFiles& f) {
                        // Length and file size agree again after the cut, so the size check
                        // passes. The refusal comes from the tags, which cover the header and so
                        // the length.
                        const std::string file = WithBigEndian(f.Sealed, LengthAt, 8, FourRecords - 1);
                        return file.substr(0, file.size() - 1);
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"the length lowered by the last record, which is dropped",
                    [](const TTamperFiles& f) {
                        // Drops the last record and corrects the length to match, so that the
                        // sizes agree. Record 2 was not sealed as the last one, and the header its
                        // tag covers is no longer the same.
                        return WithBigEndian(Records(f.Sealed, {0, 1, 2}), LengthAt, 8, 3 * R);
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"the file id changed", [](const TTamperFiles& f) { return Changed(f.Sealed, 39, 0x01); },
                    TSealedProblem::Damaged},
        TTamperCase{"the key id changed", [](const TTamperFiles& f) { return Changed(f.Sealed, 23, 0x01); },
                    TSealedProblem::OtherKey},
        TTamperCase{"a bit of a record flipped",
                    [](const TTamperFiles& f) { return Changed(f.Sealed, SealedHeaderSize + 2 * (R + 16) + 9, 0x04); },
                    TSealedProblem::Damaged, 2},
        TTamperCase{"a bit of the last tag flipped",
                    [](const TTamperFiles& f) { return Changed(f.Sealed, f.Sealed.size() - 1, 0x80); },
                    TSealedProblem::Damaged, 3},
        TTamperCase{"the last record cut by a byte",
                    [](const TTamperFiles& f) { return f.Sealed.substr(0, f.Sealed.size() - 1); },
                    TSealedProblem::Damaged},
        TTamperCase{"the last record dropped",
                    [](const TTamperFiles& f) {
                        return Records(f.Sealed, {0, 1, 2});
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"a middle record dropped",
                    [](const TTamperFiles& f) {
                        return Records(f.Sealed, {0, 2, 3});
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"two records swapped",
                    [](const TTamperFiles& f) {
                        // All records here but the last have equal size, so the swap leaves the
                        // layout intact. The position in the nonce is what makes record 0 fail.
                        return Records(f.Sealed, {1, 0, 2, 3});
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"a record duplicated over its neighbour",
                    [](const TTamperFiles& f) {
                        // Place 2 holds a copy of record 1, which is genuine but was sealed for
                        // another position, so a range over record 2 must fail.
                        return Records(f.Sealed, {0, 1, 1, 3});
                    },
                    TSealedProblem::Damaged, 2},
        TTamperCase{"a record from another file",
                    [](const TTamperFiles& f) {
                        // The foreign record stands at its own position and was sealed under the
                        // same site key. It fails because the key for its file was made from
                        // another file id.
                        return Records(f.Sealed, {0}) + RecordOf(f.Other, 1) + RecordOf(f.Sealed, 2) +
                               RecordOf(f.Sealed, 3);
                    },
                    TSealedProblem::Damaged, 1},
        TTamperCase{"another file's header on this file's records",
                    [](const TTamperFiles& f) {
                        // Both files have the same length, so the header fits these records in
                        // size. Its file id leads to another key, and record 0 already fails.
                        return f.Other.substr(0, SealedHeaderSize) + f.Sealed.substr(SealedHeaderSize);
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"the last record not flagged as last",
                    [](const TTamperFiles& f) {
                        // Header, key and content are all genuine; the missing flag on the last
                        // record is the single fault. Accepting it would mean that a file cut at a
                        // record boundary could pass for a complete one.
                        return Forged(HeaderOf(f.Sealed), f.Original,
                                      [](std::uint64_t, std::uint64_t) { return false; });
                    },
                    TSealedProblem::Damaged, 3},
        TTamperCase{"a middle record flagged as last",
                    [](const TTamperFiles& f) {
                        return Forged(HeaderOf(f.Sealed), f.Original, [](std::uint64_t index, std::uint64_t count) {
                            // Keeps the flag on the true last record, so the one at index 1 is the
                            // only fault and a range over record 1 has to notice it.
                            return index == 1 || index == count - 1;
                        });
                    },
                    TSealedProblem::Damaged, 1},
        TTamperCase{"an empty file's record not flagged as last",
                    [](const TTamperFiles& f) {
                        TSealedHeader header = HeaderOf(f.Sealed);
                        // With the length 0 the forger writes one record with no bytes, just a
                        // tag. The wrong flag must be noticed even though there is nothing to
                        // decipher.
                        header.Length = 0;
                        return Forged(header, "", [](std::uint64_t, std::uint64_t) { return false; });
                    },
                    TSealedProblem::Damaged},
        TTamperCase{"a byte appended", [](const TTamperFiles& f) { return f.Sealed + '\0'; }, TSealedProblem::Damaged},
        TTamperCase{"the last record appended again",
                    [](const TTamperFiles& f) { return f.Sealed + RecordOf(f.Sealed, 3); }, TSealedProblem::Damaged},
        TTamperCase{"opened with another key", [](const TTamperFiles& f) { return f.Sealed; }, TSealedProblem::Damaged,
                    0, KeyOf(2)},
        TTamperCase{"opened as another generation of the key", [](const TTamperFiles& f) { return f.Sealed; },
                    TSealedProblem::OtherKey, 0, SiteKey, OtherKeyId}),
    [](const ::testing::TestParamInfo<TTamperCase>& row) { return NameOf(row.param.Why); });

TEST(SealedTampered, TheForgerSealsAsTheWriterDoes) {
    // Else the forged cases above would be refused for a fault of the forger.
    const TTamperFiles files;
    // The comparison can be exact because the header brings the file id along: same key, same
    // nonces and same content give the same bytes.
    EXPECT_EQ(Forged(HeaderOf(files.Sealed), files.Original,
                     [](std::uint64_t index, std::uint64_t count) { return index == count - 1; }),
              files.Sealed);
}

TEST(SealedTampered, ARangeAwayFromAChangedRecordStillOpens) {
    const TTamperFiles files;
    // Changes the tenth byte of record 2: past the header come two full records with 16 bytes of
    // tag each, then 9 more bytes.
    const std::string tampered = Changed(files.Sealed, SealedHeaderSize + 2 * (R + 16) + 9, 0x04);
    TSealedBytesSource source(tampered);
    TStringSink sink;
    TBufferedWriter out(sink);
    // The end is left out, so this range stops just before record 2 and opens record 1 alone. A
    // fault elsewhere in the file does not hinder it.
    EXPECT_EQ(OpenSealedRange(SiteKey, KeyId, source, R, 2 * R, out), TSealedProblem::None);
    TSealedBytesSource again(tampered);
    // One byte further on is the first byte of record 2, and the whole record has to be checked
    // before that byte is given out.
    EXPECT_EQ(OpenSealedRange(SiteKey, KeyId, again, 2 * R, 2 * R + 1, out), TSealedProblem::Damaged);
}

struct TSourceCase {
    const char* Why;
    // Declared is the length told to SealFile, Given the number of bytes the source really has.
    std::size_t Declared, Given;
};

class SealedSourceChanged : public ::testing::TestWithParam<TSourceCase> {};

TEST_P(SealedSourceChanged, IsRaisedAsAFileThatChangedMeanwhile) {
    const TSourceCase& c = GetParam();
    const std::string given = Content(c.Given);
    std::size_t at = 0;
    TStringSink sink;
    TBufferedWriter out(sink);
    try {
        SealFile(
            SiteKey, KeyId, c.Declared,
            [&](std::uint8_t* into, std::size_t most) {
                // Returns 0 once everything has been given, which is how the source says that it
                // has ended.
                const std::size_t n = std::min(most, given.size() - at);
                std::copy_n(given.data() + at, n, into);
                at += n;
                return n;
            },
            out);
        // Reached only when SealFile returns normally. Without it a missing exception would let
        // the test pass.
        ADD_FAILURE() << "sealed a source that " << c.Why;
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), fs::MakeError(fs::TFileError::ChangedMeanwhile));
    }
}

// The second row stops exactly at a record boundary, so no partly filled record gives it away. In
// the two rows that go on, the sealer has to ask once more after the declared length to find out
// that the source has not ended, even when that length is 0.
INSTANTIATE_TEST_SUITE_P(Sources, SealedSourceChanged,
                         ::testing::Values(TSourceCase{"ends a byte early", 1000, 999},
                                           TSourceCase{"ends a record early", 2 * R, R}, TSourceCase{"is empty", 1, 0},
                                           TSourceCase{"goes on by a byte", 1000, 1001},
                                           TSourceCase{"goes on past an empty file", 0, 1}),
                         [](const ::testing::TestParamInfo<TSourceCase>& row) { return NameOf(row.param.Why); });

TEST(SealFile, RefusesWhatTheFormatCannotCarry) {
    // Ends at once, which agrees with the length 0 used in the loop, so the record size is the
    // only thing wrong there.
    const auto nothing = [](std::uint8_t*, std::size_t) { return std::size_t{0}; };
    TStringSink sink;
    TBufferedWriter out(sink);
    // Four of these are not usable as powers of two; 2097152 is one, but lies beyond the largest
    // record size.
    for (const std::uint32_t size : {0U, 1000U, 1023U, 65535U, 2097152U}) {
        EXPECT_THROW(SealFile(SiteKey, KeyId, 0, nothing, out, size), std::invalid_argument) << size;
    }
    // One byte more than records of this size can carry. The source has no bytes at all, so the
    // expected exception must come from the declared length and not from the source ending early.
    EXPECT_THROW(SealFile(SiteKey, KeyId, SealedLargestLength(R) + 1, nothing, out), std::invalid_argument);
    out.Flush();
    // Shows that the arguments are checked before anything is written, the header included.
    EXPECT_EQ(sink.Text, "");
}

TEST(SealedFileSource, OpensARangeOfAFileOnDisk) {
    testing::TTempFolder folder;
    const std::string original = Content(2 * R + 10, 5);
    const std::string path = folder.Path("picture.png.sealed");
    testing::WriteFile(path, SealBytes(SiteKey, KeyId, original));
    std::error_code error;
    std::optional<fs::TFile> file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    ASSERT_TRUE(file) << error.message();
    TSealedFileSource source(*file);
    TStringSink sink;
    TBufferedWriter out(sink);
    // The range takes the last 3 bytes of record 0, all of record 1 and the first 4 bytes of
    // record 2, R + 7 in all, so the source must read at several places in the file.
    ASSERT_EQ(OpenSealedRange(SiteKey, KeyId, source, R - 3, 2 * R + 4, out), TSealedProblem::None);
    out.Flush();
    EXPECT_EQ(sink.Text, original.substr(R - 3, R + 7));
}

// The sealed files the page's reader is tested with (engine/page/tests/sealed-vectors.json), small
// records so that a file of three stays small. Written again, after a change of the format, by
// build/engine/tests/engine_tests --gtest_also_run_disabled_tests --gtest_filter=SealedVectors.DISABLED_WriteThem
// with ZOR_WRITE_SEALED_VECTORS=engine/page/tests/sealed-vectors.json.
constexpr std::uint32_t VectorRecordSize = SealedSmallestRecordSize;

// These words are stored in the vectors and compared when they are read, so changing one means
// writing the vectors again. The switch has no default, which lets a compiler warn when a new
// problem is not handled.
std::string_view ProblemName(TSealedProblem problem) {
    switch (problem) {
        case TSealedProblem::None:
            return "";
        case TSealedProblem::NotSealed:
            return "not-sealed";
        case TSealedProblem::NewerVersion:
            return "newer-version";
        case TSealedProblem::OtherKey:
            return "other-key";
        case TSealedProblem::Damaged:
            return "damaged";
        case TSealedProblem::OutsideRange:
            return "outside-range";
    }
    return "?";
}

std::string Base64Of(std::string_view bytes) {
    return Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Disabled because it replaces a file in the source tree. Sealing draws new file ids, so each run
// changes the samples even when the format has not changed.
TEST(SealedVectors, DISABLED_WriteThem) {
    const char* path = std::getenv("ZOR_WRITE_SEALED_VECTORS");
    ASSERT_NE(path, nullptr) << "ZOR_WRITE_SEALED_VECTORS names the file to write";
    struct TVector {
        std::string Name, Original, Sealed;
        // None marks a sample that must open, and its original is written out; any other value is
        // written as the expected refusal instead.
        TSealedProblem Refused = TSealedProblem::None;
    };
    std::vector<TVector> vectors;
    const auto sealed = [&](std::string name, std::string original) {
        // Sealed before the next statement moves `original` away. The other order would seal an
        // emptied string.
        std::string file = SealBytes(SiteKey, KeyId, original, VectorRecordSize);
        vectors.push_back({std::move(name), std::move(original), std::move(file)});
    };
    sealed("empty", "");
    sealed("one byte", "z");
    sealed("one full record", Content(VectorRecordSize, 6));
    // Two full records and one of 52 bytes, the smallest shape that has a first, a middle and a
    // short last record.
    sealed("three records", Content(2 * VectorRecordSize + 52, 7));
    sealed("three records of another file", Content(2 * VectorRecordSize + 52, 8));
    // Index 3 is "three records", counting from 0, so the samples above must keep their order.
    // These are copies, because the push_back calls below may move the vector's elements.
    const std::string three = vectors[3].Sealed;
    const std::string original = vectors[3].Original;
    vectors.push_back({"the last record not flagged as last", "",
                       Forged(HeaderOf(three), original, [](std::uint64_t, std::uint64_t) { return false; }),
                       TSealedProblem::Damaged});
    // With three records, index >= 1 flags records 1 and 2. The last one is right, so record 1
    // carries the only fault.
    vectors.push_back({"a middle record flagged as last", "",
                       Forged(HeaderOf(three), original, [](std::uint64_t index, std::uint64_t) { return index >= 1; }),
                       TSealedProblem::Damaged});
    // Sealed with the same site key under the other id, so a reader has to refuse it by the id,
    // before trying to decipher.
    vectors.push_back({"another generation of the key", "", SealBytes(SiteKey, OtherKeyId, "rotated", VectorRecordSize),
                       TSealedProblem::OtherKey});

    // The JSON is put together by hand without escaping. That holds as long as the names have no
    // quotes or backslashes; Base64 has neither.
    std::string json = "{\n";
    json += "  \"about\": \"Sealed files written by engine/tests/sealed_file_test.cpp, opened by sealed.js\",\n";
    json += "  \"siteKey\": \"" + Base64Encode(SiteKey.data(), SiteKey.size()) + "\",\n";
    json += "  \"keyId\": \"" + Base64Encode(KeyId.data(), KeyId.size()) + "\",\n";
    json += "  \"files\": [\n";
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const TVector& v = vectors[i];
        // Each sample stays on one line, because the test that reads them works line by line.
        json += "    {\"name\": \"" + v.Name + "\", ";
        json += v.Refused == TSealedProblem::None ? "\"original\": \"" + Base64Of(v.Original) + "\", "
                                                  : "\"refused\": \"" + std::string(ProblemName(v.Refused)) + "\", ";
        // A comma follows each sample except the last, as JSON does not allow a trailing one.
        json += "\"sealed\": \"" + Base64Of(v.Sealed) + "\"}" + (i + 1 < vectors.size() ? ",\n" : "\n");
    }
    json += "  ]\n}\n";
    testing::WriteFile(path, json);
}

// The text of "field": "..." in a line of the vectors.
std::string FieldOf(std::string_view line, std::string_view field) {
    const std::string start = "\"" + std::string(field) + "\": \"";
    const std::size_t at = line.find(start);
    // A missing field and an empty one both give an empty string, so callers that need to tell
    // them apart must look for the field's name themselves.
    if (at == std::string_view::npos) return "";
    const std::size_t from = at + start.size();
    // Stops at the next double quote and undoes no escapes, which fits the plain names and Base64
    // that are stored.
    return std::string(line.substr(from, line.find('"', from) - from));
}

// Invalid Base64 is recorded as a failure, and the test goes on with whatever was decoded.
std::string DecodedBase64(std::string_view text) {
    std::string bytes;
    EXPECT_TRUE(Base64Decode(text, bytes)) << text;
    return bytes;
}

TEST(SealedVectors, OpenHereAsThePageIsToOpenThem) {
    const std::string json = testing::ReadFile(ZOR_SEALED_VECTORS);
    // Checked first: with vectors made under other keys each sample would fail, and the cause
    // would be hard to see.
    ASSERT_EQ(FieldOf(json, "siteKey"), Base64Encode(SiteKey.data(), SiteKey.size()));
    ASSERT_EQ(FieldOf(json, "keyId"), Base64Encode(KeyId.data(), KeyId.size()));
    std::size_t files = 0;
    for (std::size_t start = 0, end = 0; start < json.size(); start = end + 1) {
        end = json.find('\n', start);
        // Lets the last line be read even when the file does not end in a line feed.
        if (end == std::string::npos) end = json.size();
        const std::string_view line = std::string_view(json).substr(start, end - start);
        const std::string name = FieldOf(line, "name");
        // Skips the lines that hold no sample, such as the braces and the two key fields.
        if (name.empty()) continue;
        ++files;
        const std::string sealedFile = DecodedBase64(FieldOf(line, "sealed"));
        std::string opened;
        const TSealedProblem problem = OpenSealedBytes(SiteKey, KeyId, sealedFile, opened);
        // Looks for the field's name and not for a value, because the sample named "empty" has an
        // original that is an empty string.
        if (line.find("\"original\"") != std::string_view::npos) {
            EXPECT_EQ(problem, TSealedProblem::None) << name;
            EXPECT_EQ(opened, DecodedBase64(FieldOf(line, "original"))) << name;
        } else {
            EXPECT_EQ(ProblemName(problem), FieldOf(line, "refused")) << name;
        }
    }
    // Without this check a file in which no line is recognised, for example after reformatting,
    // would pass with nothing tested.
    EXPECT_GT(files, 0U);
}

}  // namespace
}  // namespace zor
