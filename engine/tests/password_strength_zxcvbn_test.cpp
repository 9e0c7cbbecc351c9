// SPDX-License-Identifier: MIT
// The estimate of a build with zxcvbn, and the warnings it gives.
#include "zor/password_strength.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zor {
namespace {

struct TStrengthCase {
    const char* Password;
    bool WeakForClassic;  // below 10^10 guesses
    bool WeakAt600000;    // within a year of a hundred graphics cards at the strong page's iterations
    bool WeakAt100000;    // the same at a sixth of them: six times the guesses a second
};

// Where zxcvbn puts a password against each threshold; its estimates for the middle ones are
// about 10^12.8 ("blue car table"), 10^14.1 ("Tr0ub4dor&3") and 10^14.3 ("correcthorsebatterystaple").
TEST(PasswordStrength, WeakBelowWhatASearchAtThePagesIterationsFinds) {
    const TStrengthCase cases[] = {
        {"a", true, true, true},
        {"password", true, true, true},
        {"Password1", true, true, true},
        {"qwertyuiop", true, true, true},
        {"aaaaaaaaaaaaaaaa", true, true, true},
        {"k7Q-", true, true, true},
        {"Tr0ub4dor", true, true, true},
        {"blue car table", false, true, true},
        {"k7Q-w9", false, true, true},
        {"Tr0ub4dor&3", false, false, true},
        {"correcthorsebatterystaple", false, false, true},
        {"x3/Kp9-ZqR2mWv8/Lt4c", false, false, false},
        {"Vorhang Rübe Tintenfass gelb 77", false, false, false},
    };
    for (const TStrengthCase& c : cases) {
        SCOPED_TRACE(c.Password);
        const std::optional<double> log10Guesses = EstimatedGuessesLog10(c.Password);
        ASSERT_TRUE(log10Guesses);
        SCOPED_TRACE("10^" + std::to_string(*log10Guesses) + " guesses");
        const std::pair<std::optional<std::uint32_t>, bool> formats[] = {
            {std::nullopt, c.WeakForClassic}, {600000, c.WeakAt600000}, {100000, c.WeakAt100000}};
        for (const auto& [iterations, weak] : formats) {
            SCOPED_TRACE(iterations ? std::to_string(*iterations) + " iterations" : "classic");
            EXPECT_EQ(WeakPasswordWarning(c.Password, iterations).has_value(), weak);
            // The hint while typing judges as the warning does.
            EXPECT_EQ(
                PasswordStrengthHint(c.Password, iterations).rfind(weak ? "weak: about 10^" : "strong: about 10^", 0),
                0u)
                << PasswordStrengthHint(c.Password, iterations);
        }
    }
}

struct TWarningCase {
    const char* Password;
    std::optional<std::uint32_t> Iterations;
    const char* Warning;
};

TEST(PasswordStrength, WarningSaysHowSoonOneGraphicsCardGuessesIt) {
    const TWarningCase cases[] = {
        {"sunshine", 600000,
         "the password is weak: it could be guessed in less than a second by one graphics card (about 10^1 guesses, "
         "600,000 iterations each)"},
        {"ilovemydog77", 600000,
         "the password is weak: it could be guessed in about 4 hours by one graphics card (about 10^8 guesses, "
         "600,000 iterations each)"},
        {"Tr0ub4dor", 600000,
         "the password is weak: it could be guessed in about 3 days by one graphics card (about 10^9 guesses, "
         "600,000 iterations each)"},
        {"blue car table", 600000,
         "the password is weak: it could be guessed in about 14 years by one graphics card (about 10^12 guesses, "
         "600,000 iterations each)"},
        {"Tr0ub4dor&3", 100000,
         "the password is weak: it could be guessed in about 42 years by one graphics card (about 10^14 guesses, "
         "100,000 iterations each)"},
        {"Password1", std::nullopt,
         "the password is weak: about 10^1 guesses find it (and the classic page is not secret whatever the "
         "password)"},
        {"Password1", 0,
         "the password is weak: about 10^1 guesses find it (and the classic page is not secret whatever the "
         "password)"},
    };
    for (const TWarningCase& c : cases) {
        const std::optional<std::string> warning = WeakPasswordWarning(c.Password, c.Iterations);
        ASSERT_TRUE(warning) << c.Password;
        EXPECT_EQ(*warning, c.Warning);
        EXPECT_EQ(warning->find(c.Password), std::string::npos) << *warning;
    }
}

}  // namespace
}  // namespace zor
