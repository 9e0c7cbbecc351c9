// SPDX-License-Identifier: MIT
#pragma once
// How hard a password is to guess, as zxcvbn estimates it, and what that means in words. A build
// without zxcvbn (ZOR_PASSWORD_STRENGTH=none) has no estimate: it warns of nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zor {

// Below this many guesses (10^10) a classic page's password is called weak: the page has no
// iterations to slow a search down, and is not secret anyway.
inline constexpr double ClassicWeakGuessesLog10 = 10.0;
// PBKDF2-HMAC-SHA256 iterations one current graphics card computes per second (about 8.8
// million guesses a second at 1,000 iterations in published GPU benchmarks).
inline constexpr double GpuIterationsPerSecond = 8.8e9;
// A strong page's password is called weak when this many graphics cards, searching for a year,
// would find it: a search within reach of someone who rents them.
inline constexpr double WeakAgainstGraphicsCards = 100;
inline constexpr double SecondsPerYear = 365.25 * 86400;

// The hint where this build has no estimator.
inline constexpr std::string_view NoEstimateHint = "no estimate available";

// log10 of the guesses zxcvbn expects an attacker to need for the password (UTF-8); nothing where
// this build has no estimator.
std::optional<double> EstimatedGuessesLog10(std::string_view passwordUtf8);

// log10 of the guesses below which a password is weak: with `iterations` (a strong page) what
// WeakAgainstGraphicsCards cards try in a year at that count, else ClassicWeakGuessesLog10.
double WeakGuessesLog10(std::optional<std::uint32_t> iterations);

// The warning for a weak password. With `iterations` (a strong page) the time one graphics card
// takes to guess it: "the password is weak: it could be guessed in about 3 days by one graphics
// card (about 10^9 guesses, 600,000 iterations each)"; for the classic page its guesses only.
// Nothing for a password that is not weak, nor without an estimate. Never the password.
std::optional<std::string> WeakPasswordWarning(std::string_view passwordUtf8, std::optional<std::uint32_t> iterations);

// A few words while the password is typed, weak or strong as WeakPasswordWarning judges it:
// "weak: about 10^6 guesses" or "strong: about 10^22 guesses"; NoEstimateHint without an estimator.
std::string PasswordStrengthHint(std::string_view passwordUtf8, std::optional<std::uint32_t> iterations);

// 600000 as "600,000": numbers in the warnings are written with thousands separated by commas.
std::string WithThousands(std::uint64_t value);

// A number of seconds in plain words: "40 seconds", "3 hours", "about 12,000 years".
std::string DurationText(double seconds);

}  // namespace zor
