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

std::optional<std::string> WeakPasswordWarning(std::string_view passwordUtf8, std::optional<std::uint32_t> iterations) {
    const std::optional<double> estimate = EstimatedGuessesLog10(passwordUtf8);
    // Without an estimate nothing is known to be weak: no warning rather than a guessed one.
    if (!estimate || *estimate >= WeakGuessesLog10) return std::nullopt;
    const double log10Guesses = *estimate;
    std::string text = "the password is weak: " + Guesses(log10Guesses) + " guesses find it";
    if (iterations && *iterations > 0) {
        const double seconds = std::pow(10.0, log10Guesses) * *iterations / GpuIterationsPerSecond;
        text +=
            ", " + DurationText(seconds) + " for one graphics card at " + WithThousands(*iterations) + " iterations";
    } else {
        text += " (and the classic page is not secret whatever the password)";
    }
    return text;
}

std::string PasswordStrengthHint(std::string_view passwordUtf8) {
    const std::optional<double> estimate = EstimatedGuessesLog10(passwordUtf8);
    if (!estimate) return std::string(NoEstimateHint);
    const double log10Guesses = *estimate;
    return std::string(log10Guesses < WeakGuessesLog10 ? "weak" : "strong") + ": " + Guesses(log10Guesses) + " guesses";
}

}  // namespace zor
