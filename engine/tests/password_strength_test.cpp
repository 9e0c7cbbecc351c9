// SPDX-License-Identifier: MIT
#include "zor/password_strength.h"

#include <gtest/gtest.h>

#include <string>

namespace zor {
namespace {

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
        const bool weak = EstimatedGuessesLog10(c.Password) < WeakGuessesLog10;
        EXPECT_EQ(weak, c.Weak) << c.Password << ": 10^" << EstimatedGuessesLog10(c.Password);
        EXPECT_EQ(WeakPasswordWarning(c.Password, 600000).has_value(), c.Weak) << c.Password;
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

TEST(PasswordStrength, DurationsInPlainWords) {
    const std::pair<double, const char*> cases[] = {
        {0.2, "less than a second"},
        {1, "1 second"},
        {40, "40 seconds"},
        {90, "2 minutes"},
        {3 * 3600, "3 hours"},
        {86400, "1 day"},
        {20 * 86400, "20 days"},
        {12000 * 365.25 * 86400, "about 12,000 years"},
        {1e30, "more than a million billion years"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

}  // namespace
}  // namespace zor
