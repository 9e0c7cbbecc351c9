// SPDX-License-Identifier: MIT
#pragma once
// HKDF-SHA256 (RFC 5869) through OpenSSL 3's EVP_KDF: the key slots' key derivations.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zor {

// Extract and expand in one: `outSize` bytes from the input key material, the salt and the
// info text. Throws std::runtime_error when libcrypto fails (it does not for valid arguments).
void HkdfSha256(const std::uint8_t* ikm, std::size_t ikmSize, const std::uint8_t* salt, std::size_t saltSize,
                std::string_view info, std::uint8_t* out, std::size_t outSize);

}  // namespace zor
