// SPDX-License-Identifier: MIT
#pragma once
// The strong page's cryptography: thin wrappers over OpenSSL 3's libcrypto (PBKDF2-HMAC-SHA256,
// AES-256-GCM, the system's random bytes, Base64). Nothing here is computed by hand.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

using TStrongKeyBytes = std::array<std::uint8_t, 32>;
using TStrongSalt = std::array<std::uint8_t, 16>;
using TStrongNonce = std::array<std::uint8_t, 12>;
using TStrongTag = std::array<std::uint8_t, 16>;

// PBKDF2-HMAC-SHA256 of `password` over `salt`, `out.size()` bytes. Throws std::runtime_error
// when libcrypto fails (it does not for valid arguments) or iterations is 0.
void Pbkdf2HmacSha256(std::string_view password, const std::uint8_t* salt, std::size_t saltSize,
                      std::uint32_t iterations, std::uint8_t* out, std::size_t outSize);

// Fills `out` from the system's cryptographic generator; throws std::runtime_error on failure.
void StrongRandomBytes(std::uint8_t* out, std::size_t n);

// AES-256-GCM with a 12-byte nonce and a 16-byte tag. Works in place (`out` may equal `in`).
void AesGcmSeal(const TStrongKeyBytes& key, const TStrongNonce& nonce, std::string_view associatedData,
                const std::uint8_t* in, std::size_t n, std::uint8_t* out, TStrongTag& tag);
// False when the tag does not match (wrong key, or anything changed); `out` is then meaningless.
bool AesGcmOpen(const TStrongKeyBytes& key, const TStrongNonce& nonce, std::string_view associatedData,
                const std::uint8_t* in, std::size_t n, const TStrongTag& tag, std::uint8_t* out);

// Standard Base64 with padding, no line breaks.
std::string Base64Encode(const std::uint8_t* data, std::size_t n);
inline constexpr std::size_t Base64Length(std::size_t n) { return (n + 2) / 3 * 4; }
// Strict: only the standard alphabet, length a multiple of 4, '=' only as the last one or two
// characters. Appends the bytes to `out`; false (out unchanged) for anything else.
bool Base64Decode(std::string_view text, std::string& out);
// True when Base64Decode would take the text, without decoding it.
bool IsCanonicalBase64(std::string_view text);

// Base64 of a fixed-size field (a salt, a nonce, a key id, a slot's part).
template <std::size_t N>
std::string Base64Of(const std::array<std::uint8_t, N>& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}
// Decodes a fixed-size field: false (bytes unchanged) unless the text is Base64 of exactly N bytes.
template <std::size_t N>
bool Base64DecodeInto(std::string_view text, std::array<std::uint8_t, N>& bytes) {
    std::string decoded;
    if (!Base64Decode(text, decoded) || decoded.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(decoded[i]);
    return true;
}

}  // namespace zor
