// SPDX-License-Identifier: MIT
#pragma once
// P-256 (secp256r1) key pairs and their ECDH shared secret, through OpenSSL 3's EVP_PKEY: what the
// key slots wrap the site key with. Points travel as 65 uncompressed bytes (0x04, X, Y), private
// keys as 32-byte big-endian scalars: the forms WebCrypto's raw and JWK imports take.
#include <array>
#include <cstdint>

namespace zor {

using TP256Point = std::array<std::uint8_t, 65>;
using TP256Scalar = std::array<std::uint8_t, 32>;
// ECDH's shared secret: the X coordinate of the shared point.
using TP256SharedSecret = std::array<std::uint8_t, 32>;

// The private scalar is wiped when this goes.
struct TP256KeyPair {
    TP256Scalar Private{};
    TP256Point Public{};

    TP256KeyPair() = default;
    TP256KeyPair(const TP256KeyPair&) = default;
    TP256KeyPair(TP256KeyPair&&) = default;
    TP256KeyPair& operator=(const TP256KeyPair&) = default;
    TP256KeyPair& operator=(TP256KeyPair&&) = default;
    ~TP256KeyPair();
};

// A fresh key pair from the system's generator. Throws std::runtime_error when libcrypto fails.
TP256KeyPair NewP256KeyPair();

// ECDH of the private scalar and the other side's public point. False (secret meaningless) when
// the point is not on the curve or the scalar is no private key of it.
bool P256SharedSecret(const TP256Scalar& privateKey, const TP256Point& otherPublic, TP256SharedSecret& secret);

}  // namespace zor
