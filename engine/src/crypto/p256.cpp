// SPDX-License-Identifier: MIT
// P-256 keys and ECDH by libcrypto's "EC" key type and key derivation.
#include "zor/p256.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <stdexcept>

namespace zor {

namespace {

using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TKeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using TNumber = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
using TParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)>;
using TParams = std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)>;

constexpr const char* CurveName = "P-256";

// A key of the curve from its parts: the public point alone, or the private scalar alone.
TKey ImportKey(const TP256Point* point, const TP256Scalar* scalar) {
    // Failures in this function come back as an empty TKey instead of an exception, which lets
    // P256SharedSecret answer false for bad input.
    TParamBuilder builder(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
    if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, CurveName, 0) != 1)
        return TKey(nullptr, &EVP_PKEY_free);
    // Must outlive the branch that fills it: the builder keeps only a pointer to the number until
    // OSSL_PARAM_BLD_to_param copies the value.
    TNumber number(nullptr, &BN_clear_free);
    if (point &&
        OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point->data(), point->size()) != 1) {
        return TKey(nullptr, &EVP_PKEY_free);
    }
    if (scalar) {
        // A number made this way is flagged secure, so the builder also puts its copy of the
        // scalar in libcrypto's secure memory where that is set up.
        number.reset(BN_secure_new());
        // Reads the scalar as big-endian, the form BN_bn2binpad writes in NewP256KeyPair.
        if (!number || !BN_bin2bn(scalar->data(), static_cast<int>(scalar->size()), number.get()) ||
            OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, number.get()) != 1) {
            return TKey(nullptr, &EVP_PKEY_free);
        }
    }
    const TParams params(OSSL_PARAM_BLD_to_param(builder.get()), &OSSL_PARAM_free);
    const TKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    // A key pair is imported here from the scalar alone, since ECDH needs no public half on the
    // own side.
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, scalar ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return TKey(nullptr, &EVP_PKEY_free);
    }
    return TKey(key, &EVP_PKEY_free);
}

}  // namespace

// OPENSSL_cleanse is used because a plain memset on memory about to die may be optimised away.
TP256KeyPair::~TP256KeyPair() { OPENSSL_cleanse(Private.data(), Private.size()); }

TP256KeyPair NewP256KeyPair() {
    const TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", CurveName), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("libcrypto: cannot make a P-256 key pair");
    TP256KeyPair pair;
    // Starts null so that libcrypto allocates the number; the caller then owns it, hence the
    // wrapper that clears it on release.
    BIGNUM* scalar = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &scalar) != 1)
        throw std::runtime_error("libcrypto: cannot read a P-256 private key");
    const TNumber owned(scalar, &BN_clear_free);
    // Pads with leading zeros to the full width: a scalar with 31 significant bytes gets one zero
    // byte in front. A plain conversion would write it shorter and shift it.
    if (BN_bn2binpad(owned.get(), pair.Private.data(), static_cast<int>(pair.Private.size())) !=
        static_cast<int>(pair.Private.size())) {
        throw std::runtime_error("libcrypto: a P-256 private key out of range");
    }
    // An uncompressed P-256 point is 0x04, then X and Y: 1 + 32 + 32 = 65 bytes.
    std::size_t length = 0;
    // The encoded point in the key's form, which is uncompressed unless asked otherwise.
    if (EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, pair.Public.data(), pair.Public.size(),
                                        &length) != 1 ||
        length != pair.Public.size() || pair.Public[0] != 0x04) {
        throw std::runtime_error("libcrypto: cannot read a P-256 public key");
    }
    return pair;
}

// Returns false, without throwing, when either key cannot be imported or the derivation fails; use
// secret only after true.
bool P256SharedSecret(const TP256Scalar& privateKey, const TP256Point& otherPublic, TP256SharedSecret& secret) {
    const TKey own = ImportKey(nullptr, &privateKey);
    const TKey other = ImportKey(&otherPublic, nullptr);
    if (!own || !other) return false;
    const TKeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr), &EVP_PKEY_CTX_free);
    std::size_t length = secret.size();
    // The order is fixed: init, peer, derive. The final argument 1 has libcrypto validate the
    // peer's point before the private scalar is used with it. length goes in as the room available
    // and comes back as the bytes written.
    return context && EVP_PKEY_derive_init(context.get()) == 1 &&
           EVP_PKEY_derive_set_peer_ex(context.get(), other.get(), 1) == 1 &&
           EVP_PKEY_derive(context.get(), secret.data(), &length) == 1 && length == secret.size();
}

}  // namespace zor
