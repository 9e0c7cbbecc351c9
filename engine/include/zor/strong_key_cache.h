// SPDX-License-Identifier: MIT
#pragma once
// The strong keys of a run of restores, kept so that a salt costs one derivation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zor/strong_crypto.h"
#include "zor/strong_key.h"

namespace zor {

// The keys of one run of restores, by password, iteration count and salt. The pages one protect
// run writes share one salt, so restoring them costs one derivation, not one per page. The
// password and the keys are wiped when the password changes and when the cache goes.
class TStrongKeyCache {
public:
    TStrongKeyCache() = default;
    TStrongKeyCache(const TStrongKeyCache&) = delete;
    TStrongKeyCache& operator=(const TStrongKeyCache&) = delete;
    ~TStrongKeyCache();

    TStrongKey KeyFor(std::string_view passwordUtf8, std::uint32_t iterations, const TStrongSalt& salt);
    // How many keys were derived so far.
    std::size_t Derivations() const { return DerivationCount; }

private:
    void Forget();

    std::string Password;
    std::vector<TStrongKey> Keys;
    std::size_t DerivationCount = 0;
};

}  // namespace zor
