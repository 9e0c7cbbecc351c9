// SPDX-License-Identifier: MIT
// Page key and cipher: key seed, password mixing, the chained byte cipher and its checksum.
#include "zor/cipher.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace zor {

// Every printable ASCII character except the blank, once each, in our own order. The page
// carries it as `deci` (the writer escapes the backslash and the quote there). Kept free of
// "</" and "<!" so that the text can never end or confuse the page's script element.
const std::string_view CipherAlphabet =
    R"alpha(3cF:H']!Y|n$R6VIj+\QTOih[pX#a"At7W%?`Gk<S5oPJ/{}D;l8=f*L9s~1-zM(umwZ4^Uy.q@&Ev,Bg)>2xeKrdbC_0N)alpha";

namespace {
constexpr int OutsideAlphabetNumber = 55;
}  // namespace

int CharacterNumber(char c, std::string_view alphabet) {
    const auto position = alphabet.find(c);
    return position == std::string_view::npos ? OutsideAlphabetNumber : static_cast<int>(position);
}

TPageKeys DrawKeySeed() {
    // A fresh generator per job, seeded from the clock at nanosecond resolution. Seeded with the
    // number itself: a seed sequence would cost more than the rest of a small page's job.
    const auto ticks = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::mt19937_64 generator(ticks);
    std::uniform_int_distribution<int> below255(0, 254);

    TPageKeys keys;
    for (auto& byte : keys.KeySeed) {
        byte = static_cast<std::uint8_t>(below255(generator));
    }
    keys.PageKey = keys.KeySeed;
    return keys;
}

void MixPassword(TKey& PageKey, const TKey& KeySeed, std::string_view Password, std::string_view alphabet) {
    // An empty password is what the page sees for an empty entry: no character matches,
    // so every key byte takes the number of a character outside the alphabet.
    std::size_t p = 0;
    for (std::size_t k = 0; k < PageKey.size(); ++k) {
        int x = OutsideAlphabetNumber;
        if (!Password.empty()) {
            if (p >= Password.size()) p = 0;
            x = CharacterNumber(Password[p], alphabet);
            ++p;
        }
        const auto number = static_cast<std::uint8_t>(x);
        const auto rotated = static_cast<std::uint8_t>((number << 1) | (number >> 7));
        PageKey[k] = static_cast<std::uint8_t>(PageKey[k] + static_cast<std::uint8_t>(KeySeed[k] + rotated));
    }
}

namespace {
inline std::uint32_t ChecksumStep(std::uint32_t sum, std::uint32_t b) { return (sum + b * b) ^ 4u; }
}  // namespace

std::int32_t EncipherContent(std::uint8_t* content, std::size_t n, const TKey& PageKey) {
    std::uint32_t sum = 0;
    std::uint8_t prev = 0;
    std::size_t r = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = content[i];
        sum = ChecksumStep(sum, b);
        content[i] = static_cast<std::uint8_t>((b ^ prev) - PageKey[r]);
        prev = b;
        if (++r == PageKey.size()) r = 0;
    }
    return static_cast<std::int32_t>(sum);
}

std::int32_t DecipherContent(std::uint8_t* content, std::size_t n, const TKey& PageKey) {
    std::uint32_t sum = 0;
    std::uint8_t prev = 0;
    std::size_t r = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(content[i] + PageKey[r]) ^ prev);
        content[i] = b;
        sum = ChecksumStep(sum, b);
        prev = b;
        if (++r == PageKey.size()) r = 0;
    }
    return static_cast<std::int32_t>(sum);
}

std::int32_t ContentChecksum(const std::uint8_t* content, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum = ChecksumStep(sum, content[i]);
    return static_cast<std::int32_t>(sum);
}

}  // namespace zor
