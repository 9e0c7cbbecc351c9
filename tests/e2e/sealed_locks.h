// SPDX-License-Identifier: MIT
// What a key found in a profile's files might open: a page's sealed text (the site key), a
// page's key slots (a slot key) and a kept entry (the kept secret), each sealed with AES-256-GCM.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

using TBytes = std::vector<std::uint8_t>;
inline constexpr std::size_t KeySize = 32;
inline constexpr std::size_t IvSize = 12;
inline constexpr std::size_t TagSize = 16;

struct TLock {
    std::string What;  // "site key", "slot key" or "kept secret": what a key that opens it is
    std::string Aad;
    std::array<std::uint8_t, IvSize> Iv{};
    TBytes Sealed;      // the ciphertext and its tag
    std::string KeyId;  // of a page's sealed text: the site key's generation
};

// A page of header version 5: its sealed text under the site key, and each slot's private key
// under its slot key.
std::vector<TLock> PageLocks(const std::string& page);

// A kept entry given as Base64 "IV:SEALED".
TLock EntryLock(std::string_view ivAndSealed);

// One page of each generation of the site key will do, and the pages share their slots.
std::vector<TLock> DistinctLocks(std::vector<TLock> locks);

// What a scan's findings depend on besides the bytes: its locks and the texts it looks for.
std::string LocksFingerprint(const std::vector<TLock>& locks, const std::vector<std::string>& texts);

}  // namespace scan
