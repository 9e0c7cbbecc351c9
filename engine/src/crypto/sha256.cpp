// SPDX-License-Identifier: MIT
// SHA-256 through libcrypto's one-shot digest.
#include "zor/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace zor {

TSha256Digest Sha256(std::string_view bytes) {
    TSha256Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != digest.size()) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

}  // namespace zor
