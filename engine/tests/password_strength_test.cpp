// SPDX-License-Identifier: MIT
// What every build says in words; the estimate itself in password_strength_<estimator>_test.cpp.
#include "zor/password_strength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zor {
namespace {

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

// A strong page's password is weak below what a hundred graphics cards guess in a year at its
// iterations; the classic page, which has none, keeps a fixed 10^10.
TEST(PasswordStrength, WeakBelowAYearOfAHundredGraphicsCards) {
    const std::pair<std::optional<std::uint32_t>, double> cases[] = {
        {std::nullopt, 1e10}, {0, 1e10}, {1, 2.777e19}, {100000, 2.777e14}, {600000, 4.628e13}, {2000000, 1.389e13},
    };
    for (const auto& [iterations, guesses] : cases) {
        SCOPED_TRACE(iterations ? std::to_string(*iterations) + " iterations" : "classic");
        EXPECT_NEAR(std::pow(10.0, WeakGuessesLog10(iterations)) / guesses, 1.0, 1e-3);
    }
}

}  // namespace
}  // namespace zor
