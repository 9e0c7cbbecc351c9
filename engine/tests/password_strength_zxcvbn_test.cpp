// SPDX-License-Identifier: MIT
// The estimate of a build with zxcvbn.
#include "zor/password_strength.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zor {
namespace {

// Runs passwords through the guess estimate and the two texts that rest on it, and checks that all
// three agree. The estimate is a power of ten: below WeakGuessesLog10 a warning must exist and the
// hint must open with "weak", otherwise there is no warning and the hint opens with "strong". A
// second test reads the warning's wording, with and without an iteration count.
struct TStrengthCase {
    const char* Password;
    bool Weak;
};

TEST(PasswordStrength, CommonAndShortPasswordsAreWeakLongRandomOnesAreNot) {
    const TStrengthCase cases[] = {
        {"a", true},
        {"password", true},
        {"Password1", true},
        {"qwertyuiop", true},
        {"aaaaaaaaaaaaaaaa", true},
        {"k7Q-", true},
        {"x3/Kp9-ZqR2mWv8/Lt4c", false},
        {"Vorhang Rübe Tintenfass gelb 77", false},
    };
    for (const TStrengthCase& c : cases) {
        const std::optional<double> log10Guesses = EstimatedGuessesLog10(c.Password);
        // Stops the test here on an empty estimate, because the lines below dereference it.
        ASSERT_TRUE(log10Guesses) << c.Password;
        EXPECT_EQ(*log10Guesses < WeakGuessesLog10, c.Weak) << c.Password << ": 10^" << *log10Guesses;
        EXPECT_EQ(WeakPasswordWarning(c.Password, 600000).has_value(), c.Weak) << c.Password;
        // rfind from position 0 can match only at the very start, so a result of 0 means the hint
        // begins with these words.
        EXPECT_EQ(PasswordStrengthHint(c.Password).rfind(c.Weak ? "weak: about 10^" : "strong: about 10^", 0), 0u)
            << PasswordStrengthHint(c.Password);
    }
}

TEST(PasswordStrength, WarningTellsGuessesAndTimeButNeverThePassword) {
    const std::string password = "sunshine";
    const auto strong = WeakPasswordWarning(password, 600000);
    ASSERT_TRUE(strong);
    EXPECT_EQ(strong->find(password), std::string::npos) << *strong;
    EXPECT_NE(strong->find("guesses"), std::string::npos) << *strong;
    EXPECT_NE(strong->find("one graphics card at 600,000 iterations"), std::string::npos) << *strong;

    const auto classic = WeakPasswordWarning(password, std::nullopt);
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->find(password), std::string::npos) << *classic;
    EXPECT_EQ(classic->find("graphics card"), std::string::npos) << *classic;
}

}  // namespace
}  // namespace zor
