// SPDX-License-Identifier: MIT
// A build without an estimator (zxcvbn is not available for every platform): no estimate, so no
// password is called weak or strong.
#include "zor/password_strength.h"

namespace zor {

std::optional<double> EstimatedGuessesLog10(std::string_view /*passwordUtf8*/) { return std::nullopt; }

}  // namespace zor
