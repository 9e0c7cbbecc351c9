// SPDX-License-Identifier: MIT
// A build without an estimator: no password is called weak or strong, so nothing is warned of.
#include "zor/password_strength.h"

#include <gtest/gtest.h>

#include <optional>

namespace zor {
namespace {

TEST(PasswordStrength, WithoutAnEstimatorNoPasswordIsWeakOrStrong) {
    for (const char* password : {"a", "password", "x3/Kp9-ZqR2mWv8/Lt4c"}) {
        EXPECT_FALSE(EstimatedGuessesLog10(password)) << password;
        EXPECT_FALSE(WeakPasswordWarning(password, 600000)) << password;
        EXPECT_FALSE(WeakPasswordWarning(password, std::nullopt)) << password;
        EXPECT_EQ(PasswordStrengthHint(password, 600000), "no estimate available") << password;
        EXPECT_EQ(PasswordStrengthHint(password, std::nullopt), "no estimate available") << password;
    }
}

}  // namespace
}  // namespace zor
