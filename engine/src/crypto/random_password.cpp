// SPDX-License-Identifier: MIT
// The generated password: its length, then one character of the set per position, all drawn
// from the system's cryptographic generator.
#include "zor/random_password.h"

#include <array>

#include "zor/strong_crypto.h"

namespace zor {

namespace {

// A byte drawn below `bound` (at most 256), every value equally likely: bytes past the last
// whole multiple of `bound` are drawn again.
std::size_t DrawBelow(const TRandomSource& source, std::size_t bound) {
    const std::size_t limit = 256 / bound * bound;
    for (;;) {
        std::array<std::uint8_t, 1> byte{};
        source(byte.data(), byte.size());
        if (byte[0] < limit) return byte[0] % bound;
    }
}

}  // namespace

std::string RandomPassword(TPageFormat format, const TRandomSource& source) {
    const TRandomSource& draw = source ? source : TRandomSource(StrongRandomBytes);
    const std::size_t length = format == TPageFormat::Strong ? StrongRandomPasswordLength : 5 + DrawBelow(draw, 5);
    std::string password;
    password.reserve(length);
    for (std::size_t position = 0; position < length; ++position) {
        password.push_back(RandomPasswordCharacters[DrawBelow(draw, RandomPasswordCharacters.size())]);
    }
    return password;
}

}  // namespace zor
