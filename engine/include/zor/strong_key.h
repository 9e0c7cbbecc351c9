// SPDX-License-Identifier: MIT
#pragma once
// The strong page's key, derived from the password with PBKDF2-HMAC-SHA256.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "zor/strong_crypto.h"

namespace zor {

inline constexpr std::uint32_t StrongDefaultIterations = 600000;
// Fewer than this and `zor protect` warns that the pages are easier to guess than recommended.
inline constexpr std::uint32_t StrongRecommendedIterations = 600000;
// The fewest iterations the window and `zor` accept.
inline constexpr std::uint32_t StrongMinimumIterations = 100000;
// The most a page may ask for: a restore of a hostile page stays a matter of seconds.
inline constexpr std::uint32_t StrongMaximumIterations = 10000000;

// One derivation serves every page a run protects with one password; each page then draws
// its own nonce.
struct TStrongKey {
    std::uint32_t Iterations = StrongDefaultIterations;
    TStrongSalt Salt{};
    TStrongKeyBytes Key{};
};

// The key from the password's UTF-8 bytes and a fresh random salt.
TStrongKey DeriveStrongKey(std::string_view passwordUtf8, std::uint32_t iterations = StrongDefaultIterations);
// The key for a known salt (a page being restored, known-answer tests).
TStrongKey DeriveStrongKey(std::string_view passwordUtf8, std::uint32_t iterations, const TStrongSalt& salt);

// Raised by DeriveStrongKey when the question set below asked for the derivation to be left.
struct TDerivationAbandoned : std::runtime_error {
    TDerivationAbandoned() : std::runtime_error("the key derivation was left unfinished") {}
};

// With a question set, each derivation runs on a thread of its own while the caller asks it every
// few milliseconds whether to go on; once it says no, the caller gets TDerivationAbandoned at once
// and the thread is left to finish alone (a derivation of ten million iterations takes seconds).
// Set once, before any derivation; empty (the window's way) derives on the caller's thread.
void SetDerivationAbandon(std::function<bool()> leave);
// Derivations left to finish alone that still run: a program ending with some must end without
// its exit handlers, which would take the library from under them (std::_Exit).
int AbandonedDerivationsRunning();

}  // namespace zor
