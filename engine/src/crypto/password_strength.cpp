// SPDX-License-Identifier: MIT
// What a password's estimated guesses mean in words. The estimate itself comes from
// password_strength_zxcvbn.cpp, or, in a build without zxcvbn, from password_strength_none.cpp.
#include "zor/password_strength.h"

#include <cmath>
#include <string>

namespace zor {

namespace {

std::string Guesses(double log10Guesses) {
    return "about 10^" + std::to_string(static_cast<int>(std::floor(log10Guesses)));
}

}  // namespace

std::string WithThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string DurationText(double seconds) {
    struct TUnit {
        double Seconds;
        const char* Name;
    };
    static constexpr TUnit Units[] = {
        {365.25 * 86400, "year"}, {86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
    if (seconds < 1) return "less than a second";
    for (const TUnit& unit : Units) {
        if (seconds < unit.Seconds) continue;
        const double count = seconds / unit.Seconds;
        if (count >= 1e15) return "more than a million billion years";
        const auto whole = static_cast<std::uint64_t>(std::llround(count));
        return (whole >= 1000 ? "about " : "") + WithThousands(whole) + " " + unit.Name + (whole == 1 ? "" : "s");
    }
    return "less than a second";
}

double WeakGuessesLog10(std::optional<std::uint32_t> iterations) {
    if (!iterations || *iterations == 0) return ClassicWeakGuessesLog10;
    const double guessesPerSecond = GpuIterationsPerSecond / *iterations;
    return std::log10(WeakAgainstGraphicsCards * guessesPerSecond * SecondsPerYear);
}

std::optional<std::string> WeakPasswordWarning(std::string_view passwordUtf8, std::optional<std::uint32_t> iterations) {
    const std::optional<double> estimate = EstimatedGuessesLog10(passwordUtf8);
    // Without an estimate nothing is known to be weak: no warning rather than a guessed one.
    if (!estimate || *estimate >= WeakGuessesLog10(iterations)) return std::nullopt;
    const double log10Guesses = *estimate;
    if (!iterations || *iterations == 0)
        return "the password is weak: " + Guesses(log10Guesses) +
               " guesses find it (and the classic page is not secret whatever the password)";
    // The time in words first, for whoever does not count in guesses; the figures behind it after.
    const double seconds = std::pow(10.0, log10Guesses) * *iterations / GpuIterationsPerSecond;
    std::string duration = DurationText(seconds);
    if (duration.front() >= '0' && duration.front() <= '9') duration = "about " + duration;
    return "the password is weak: it could be guessed in " + duration + " by one graphics card (" +
           Guesses(log10Guesses) + " guesses, " + WithThousands(*iterations) + " iterations each)";
}

std::string PasswordStrengthHint(std::string_view passwordUtf8, std::optional<std::uint32_t> iterations) {
    const std::optional<double> estimate = EstimatedGuessesLog10(passwordUtf8);
    if (!estimate) return std::string(NoEstimateHint);
    const double log10Guesses = *estimate;
    return std::string(log10Guesses < WeakGuessesLog10(iterations) ? "weak" : "strong") + ": " + Guesses(log10Guesses) +
           " guesses";
}

}  // namespace zor
