// SPDX-License-Identifier: MIT
// The strong page's key: PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes and a salt.
#include "zor/strong_key.h"

namespace zor {

TStrongKey DeriveStrongKey(std::string_view passwordUtf8, std::uint32_t iterations, const TStrongSalt& salt) {
    TStrongKey key;
    key.Iterations = iterations;
    key.Salt = salt;
    Pbkdf2HmacSha256(passwordUtf8, key.Salt.data(), key.Salt.size(), iterations, key.Key.data(), key.Key.size());
    return key;
}

TStrongKey DeriveStrongKey(std::string_view passwordUtf8, std::uint32_t iterations) {
    TStrongSalt salt{};
    StrongRandomBytes(salt.data(), salt.size());
    return DeriveStrongKey(passwordUtf8, iterations, salt);
}

}  // namespace zor
