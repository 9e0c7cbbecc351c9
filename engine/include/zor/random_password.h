// SPDX-License-Identifier: MIT
#pragma once
// The password that "random" (and `zor protect --random-password`) makes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zor/settings.h"

namespace zor {

// The 64 characters a generated password is drawn from, indexed in this order.
inline constexpr std::string_view RandomPasswordCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/-";

// A strong page's password: 20 characters of 6 bits each, 120 bits, beyond any search.
inline constexpr std::size_t StrongRandomPasswordLength = 20;

// Fills the bytes with random ones or throws; the system's generator by default, another in tests.
using TRandomSource = std::function<void(std::uint8_t*, std::size_t)>;

// A new password from RandomPasswordCharacters: StrongRandomPasswordLength characters for the
// strong page; 5 to 9 (each length equally likely) for the classic page, whose cipher a longer
// one would not make secret. Every draw comes from `source`; its failure is passed on.
std::string RandomPassword(TPageFormat format, const TRandomSource& source = {});

}  // namespace zor
