// SPDX-License-Identifier: MIT
#pragma once
// Page key and cipher: the key seed written into the page, the password mixed into it,
// and the chained byte cipher with its checksum. The password's bytes: zor/password.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zor {

using TKey = std::array<std::uint8_t, 32>;

struct TPageKeys {
    TKey KeySeed{};
    TKey PageKey{};
};

// 94 distinct printable ASCII characters in an order of our own; the page carries it as `deci`.
extern const std::string_view CipherAlphabet;

// Position of c in `alphabet` (0..93), or 55 when c is not in it.
int CharacterNumber(char c, std::string_view alphabet = CipherAlphabet);

// Re-seeds the generator from the clock and draws 32 bytes below 255; PageKey is a copy.
TPageKeys DrawKeySeed();

// Mixes a non-empty password into PageKey (PageKey must still equal KeySeed).
void MixPassword(TKey& PageKey, const TKey& KeySeed, std::string_view Password,
                 std::string_view alphabet = CipherAlphabet);

// Enciphers content[0..n) in place; returns the checksum of the plain bytes.
std::int32_t EncipherContent(std::uint8_t* content, std::size_t n, const TKey& PageKey);

// The inverse: deciphers content[0..n) in place; returns the checksum of the plain bytes it produced.
std::int32_t DecipherContent(std::uint8_t* content, std::size_t n, const TKey& PageKey);

// Checksum of plain bytes, as EncipherContent computes it.
std::int32_t ContentChecksum(const std::uint8_t* content, std::size_t n);

}  // namespace zor
