// SPDX-License-Identifier: MIT
#pragma once
// SHA-256 (OpenSSL's), for the hashes a site's policy names the page's scripts by.
#include <array>
#include <cstdint>
#include <string_view>

namespace zor {

using TSha256Digest = std::array<std::uint8_t, 32>;

TSha256Digest Sha256(std::string_view bytes);

}  // namespace zor
