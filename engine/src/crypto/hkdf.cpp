// SPDX-License-Identifier: MIT
// HKDF-SHA256 by libcrypto's "HKDF" key derivation.
#include "zor/hkdf.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>

namespace zor {

// Runs one HKDF-SHA256 derivation in libcrypto: fetch the algorithm, make a context, describe the
// inputs in a parameter array, and derive outSize bytes into out. A failing step throws
// std::runtime_error, and the smart pointers release what was made on each path.
void HkdfSha256(const std::uint8_t* ikm, std::size_t ikmSize, const std::uint8_t* salt, std::size_t saltSize,
                std::string_view info, std::uint8_t* out, std::size_t outSize) {
    const std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    if (!kdf) throw std::runtime_error("libcrypto: HKDF is not available");
    const std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()),
                                                                            &EVP_KDF_CTX_free);
    if (!context) throw std::runtime_error("libcrypto: cannot make an HKDF context");
    // The parameters take non-const pointers; libcrypto only reads them.
    char digest[] = "SHA256";
    // An empty input may carry a null pointer, so its parameter points at this byte with size 0
    // and the byte is never read.
    static const std::uint8_t none = 0;
    char noInfo = 0;
    // Size 0 makes libcrypto measure the zero-terminated digest name.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(ikmSize > 0 ? ikm : &none),
                                          ikmSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(saltSize > 0 ? salt : &none),
                                          saltSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.empty() ? &noInfo : const_cast<char*>(info.data()),
                                          info.size()),
        OSSL_PARAM_construct_end(),
    };
    // HKDF-SHA256 yields at most 255 * 32 = 8160 bytes; a larger outSize fails here.
    if (EVP_KDF_derive(context.get(), out, outSize, params) != 1) throw std::runtime_error("libcrypto: HKDF failed");
}

}  // namespace zor
