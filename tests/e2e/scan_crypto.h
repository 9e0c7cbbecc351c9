// SPDX-License-Identifier: MIT
// The libcrypto pieces that the profile scan's parts share.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

namespace scan {

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TCipherContext NewCipherContext();

// SHA-256 of `bytes` in lowercase hexadecimal.
std::string Sha256Hex(std::string_view bytes);

}  // namespace scan
