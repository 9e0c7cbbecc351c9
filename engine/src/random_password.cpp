// SPDX-License-Identifier: MIT
// The generated password: a length of 5 to 9, then one character of the set per position.
#include "zor/random_password.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace zor {

std::string RandomPassword() {
    // Seeded from the clock at every call; the operating system's entropy is mixed in as well,
    // because a password drawn from the clock alone could be guessed from the page's file date.
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::random_device entropy;
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                       entropy(), entropy(), entropy(), entropy()};
    std::mt19937 generator(seed);

    // Draws below 10 until one is 5 or more: every length from 5 to 9 equally likely.
    std::uniform_int_distribution<int> below10(0, 9);
    int length = below10(generator);
    while (length < 5) {
        length = below10(generator);
    }

    std::uniform_int_distribution<std::size_t> below64(0, RandomPasswordCharacters.size() - 1);
    std::string password;
    password.reserve(static_cast<std::size_t>(length));
    for (int position = 0; position < length; ++position) {
        password.push_back(RandomPasswordCharacters[below64(generator)]);
    }
    return password;
}

}  // namespace zor
