// SPDX-License-Identifier: MIT
#pragma once
// The password that "random" (and `zor protect --random-password`) makes.
#include <string>
#include <string_view>

namespace zor {

// The 64 characters a generated password is drawn from, indexed in this order.
inline constexpr std::string_view RandomPasswordCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/-";

// A new password of 5 to 9 characters (each length equally likely) from RandomPasswordCharacters.
// The generator is re-seeded from the clock at every call.
std::string RandomPassword();

}  // namespace zor
