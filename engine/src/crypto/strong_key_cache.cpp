// SPDX-License-Identifier: MIT
// The keys of one run of restores, so that the pages of one protect run cost one derivation.
#include "zor/strong_key_cache.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace zor {

TStrongKeyCache::~TStrongKeyCache() { Forget(); }

void TStrongKeyCache::Forget() {
    if (!Password.empty()) OPENSSL_cleanse(Password.data(), Password.size());
    for (TStrongKey& key : Keys) OPENSSL_cleanse(key.Key.data(), key.Key.size());
    Password.clear();
    Keys.clear();
}

TStrongKey TStrongKeyCache::KeyFor(std::string_view passwordUtf8, std::uint32_t iterations, const TStrongSalt& salt) {
    if (passwordUtf8 != Password) {
        Forget();
        Password.assign(passwordUtf8);
    }
    const auto known = std::find_if(Keys.begin(), Keys.end(), [&](const TStrongKey& key) {
        return key.Iterations == iterations && key.Salt == salt;
    });
    if (known != Keys.end()) return *known;
    ++DerivationCount;
    Keys.push_back(DeriveStrongKey(passwordUtf8, iterations, salt));
    return Keys.back();
}

}  // namespace zor
