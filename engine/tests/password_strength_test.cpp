// SPDX-License-Identifier: MIT
// What every build says in words; the estimate itself in password_strength_<estimator>_test.cpp.
#include "zor/password_strength.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zor
