// SPDX-License-Identifier: MIT
// The estimate through zxcvbn, the estimator password managers use.
#include "zor/password_strength.h"

#include <zxcvbn.h>

#include <cmath>
#include <string>

namespace zor {

std::optional<double> EstimatedGuessesLog10(std::string_view passwordUtf8) {
    const std::string password(passwordUtf8);
    // The entropy in bits of the cheapest way zxcvbn finds to guess the password.
    const double bits = ZxcvbnMatch(password.c_str(), nullptr, nullptr);
    return bits * std::log10(2.0);
}

}  // namespace zor
