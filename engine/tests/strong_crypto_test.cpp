// SPDX-License-Identifier: MIT
// Known answers for the strong page's wrappers over libcrypto, and the strict Base64 reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zor/strong_crypto.h"

namespace zor {
namespace {

// Holds the PBKDF2, AES-GCM and Base64 wrappers to published answers, so that a change in how they
// call the library shows as a wrong byte. The vectors are written as hex and turned into bytes by
// two helpers, one for any length and one for the fixed sizes of keys, nonces and tags. Sealing
// and encoding are checked against the known output, and opening and decoding must then lead back
// to the input. The other half is refusal: zero iterations, a changed tag, other associated data
// and any loose spelling of Base64 must fail.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    // Two digits make a byte, so "4ddc" gives 4D and DC. An odd digit at the end is dropped, and
    // empty text gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

template <std::size_t N>
std::array<std::uint8_t, N> Array(std::string_view hex) {
    const auto bytes = FromHex(hex);
    // Zeros fill what a shorter text leaves. The text must not give more than N bytes, as the copy
    // does not check.
    std::array<std::uint8_t, N> array{};
    std::copy(bytes.begin(), bytes.end(), array.begin());
    return array;
}

TEST(Pbkdf2HmacSha256, GivesTheVectorsOfRfc7914Section11) {
    struct TCase {
        std::string_view Password, Salt;
        std::uint32_t Iterations;
        std::string_view Key;
    };
    const TCase cases[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const TCase& c : cases) {
        // 64 bytes are two blocks of SHA-256 output, so the second block's derivation is checked
        // as well as the first.
        std::vector<std::uint8_t> key(64);
        Pbkdf2HmacSha256(c.Password, reinterpret_cast<const std::uint8_t*>(c.Salt.data()), c.Salt.size(), c.Iterations,
                         key.data(), key.size());
        EXPECT_EQ(key, FromHex(c.Key)) << c.Password;
    }
}

TEST(Pbkdf2HmacSha256, RefusesZeroIterations) {
    std::uint8_t key[32];
    const std::uint8_t salt[16] = {};
    // PBKDF2 needs at least one iteration, so a count of zero must throw and not hand back a key.
    EXPECT_THROW(Pbkdf2HmacSha256("p", salt, sizeof salt, 0, key, sizeof key), std::invalid_argument);
}

// Test cases 13, 14 and 16 of the GCM submission's vectors, which NIST's validation lists carry.
struct TGcmCase {
    // All fields are hex. Sealed is as long as Plain, since the tag is kept apart from it.
    std::string_view Key, Nonce, Plain, AssociatedData, Sealed, Tag;
};
// The cases grow from no text at all, where only the tag is checked, to one block of 16 bytes and
// then 60 bytes, which end in a partial block and come with 20 bytes of associated data.
const TGcmCase GcmCases[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657b"
     "a637b39",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0ab"
     "cc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcm, SealsAndOpensTheKnownVectors) {
    for (const TGcmCase& c : GcmCases) {
        const auto key = Array<32>(c.Key);
        const auto nonce = Array<12>(c.Nonce);
        const auto plain = FromHex(c.Plain);
        const auto ad = FromHex(c.AssociatedData);
        // Built with an explicit length, because the associated data is raw bytes and not text
        // ended by a zero.
        const std::string_view associated(reinterpret_cast<const char*>(ad.data()), ad.size());
        std::vector<std::uint8_t> sealed(plain.size());
        TStrongTag tag{};
        AesGcmSeal(key, nonce, associated, plain.data(), plain.size(), sealed.data(), tag);
        EXPECT_EQ(sealed, FromHex(c.Sealed));
        EXPECT_EQ(tag, (Array<16>(c.Tag)));

        std::vector<std::uint8_t> opened(plain.size());
        EXPECT_TRUE(AesGcmOpen(key, nonce, associated, sealed.data(), sealed.size(), tag, opened.data()));
        EXPECT_EQ(opened, plain);

        TStrongTag wrongTag = tag;
        // One flipped bit in the last byte must be enough, which shows that the tag is compared to
        // its end.
        wrongTag[15] ^= 1;
        EXPECT_FALSE(AesGcmOpen(key, nonce, associated, sealed.data(), sealed.size(), wrongTag, opened.data()));
        // Here the sealed text and tag are right and only the associated data differs; "x" matches
        // none of the cases, the empty ones included.
        EXPECT_FALSE(AesGcmOpen(key, nonce, "x", sealed.data(), sealed.size(), tag, opened.data()));
    }
}

TEST(AesGcm, SealsInPlace) {
    // The longest vector, so that overwriting the input while sealing is tried over several blocks
    // and a partial one.
    const TGcmCase& c = GcmCases[2];
    auto bytes = FromHex(c.Plain);
    const auto ad = FromHex(c.AssociatedData);
    TStrongTag tag{};
    AesGcmSeal(Array<32>(c.Key), Array<12>(c.Nonce),
               std::string_view(reinterpret_cast<const char*>(ad.data()), ad.size()), bytes.data(), bytes.size(),
               bytes.data(), tag);
    EXPECT_EQ(bytes, FromHex(c.Sealed));
}

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
    // One, two and three bytes over a group show two, one and no padding characters. The last row
    // reaches "/" in the standard alphabet: FF FE FD splits into 63, 63, 59 and 61, which is
    // "//79".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(Base64Encode(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), text);
        std::string decoded;
        EXPECT_TRUE(Base64Decode(text, decoded)) << text;
        EXPECT_EQ(decoded, plain);
    }
}

TEST(Base64, RefusesEveryOtherSpelling) {
    // Wrong lengths, misplaced padding, blanks, line ends and the URL alphabet. "Zh==" and "Zm9="
    // differ from "Zg==" and "Zm8=" only in spare bits that must be zero, so each byte string
    // keeps a single spelling.
    for (const std::string_view text :
         {"Zg=", "Zg", "Zg=a", "Z===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "Zm-_", "=Zm9"}) {
        // Filled beforehand to show that a refused text leaves the caller's string as it was.
        std::string decoded = "kept";
        EXPECT_FALSE(Base64Decode(text, decoded)) << text;
        EXPECT_EQ(decoded, "kept");
    }
}

}  // namespace
}  // namespace zor
