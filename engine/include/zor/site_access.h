// SPDX-License-Identifier: MIT
#pragma once
// Who may open a site's strong pages. A site has a random 256-bit site key that seals its pages;
// every way in is a key slot that wraps that key: a password slot (its key the password's PBKDF2
// key over the site's salt) or a link slot (its key HKDF of a link's random secret). A slot holds
// a P-256 key pair whose private half is sealed under the slot's key, and the site key sealed to
// its public half through an ephemeral key's ECDH. So slots are added with the site key alone,
// and the site key is rotated and wrapped anew for every slot without any slot's secret; nothing
// here is secret but the site key itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zor/strong_crypto.h"
#include "zor/strong_key.h"

namespace zor {

using TSlotPoint = std::array<std::uint8_t, 65>;   // an uncompressed P-256 point
using TSlotSealed = std::array<std::uint8_t, 60>;  // iv || 32 bytes sealed || tag
using TSiteKeyId = std::array<std::uint8_t, 16>;
using TLinkSecret = std::array<std::uint8_t, 16>;

inline constexpr std::size_t MaxKeySlots = 1000;
// A link's expiry is written in at most 12 digits.
inline constexpr std::int64_t MaxSlotExpiry = 999'999'999'999;

enum class TSlotKind { Password, Link };

struct TKeySlot {
    TSlotKind Kind = TSlotKind::Password;
    std::string Label;         // the site file's name for it (UTF-8); empty as read from a page
    std::int64_t Expires = 0;  // links: Unix seconds after which it opens nothing; 0 never
    TSlotPoint Public{};
    TSlotSealed Private{};
    TSlotPoint Ephemeral{};
    TSlotSealed Wrapped{};

    bool operator==(const TKeySlot&) const = default;
};

// What a page's header and a site file carry about who may open the site: nothing secret.
struct TSiteAccess {
    std::uint32_t Iterations = StrongDefaultIterations;
    TStrongSalt Salt{};
    TSiteKeyId KeyId{};
    std::vector<TKeySlot> Slots;

    bool operator==(const TSiteAccess&) const = default;
};

// The site key with its access; the key is wiped when this goes.
struct TSiteKeys {
    TSiteAccess Access;
    TStrongKeyBytes SiteKey{};

    TSiteKeys() = default;
    TSiteKeys(const TSiteKeys&) = default;
    TSiteKeys(TSiteKeys&&) = default;
    TSiteKeys& operator=(const TSiteKeys&) = default;
    TSiteKeys& operator=(TSiteKeys&&) = default;
    ~TSiteKeys();
};

// The texts the slots' keys are bound to (the associated data and HKDF's info).
inline constexpr std::string_view LinkSlotInfo = "zor-html link slot";
inline constexpr std::string_view SlotPrivatePrefix = "zor-html slot:";
inline constexpr std::string_view SiteKeyPrefix = "zor-html site key:";

// A link slot's key: HKDF-SHA256 of the link's secret over the site's salt.
TStrongKeyBytes LinkSlotKey(const TLinkSecret& secret, const TStrongSalt& salt);
TLinkSecret NewLinkSecret();

// A new site: the given salt and iterations (the password slot's key was derived with them), a
// fresh site key and key id, and one password slot labelled `label`.
TSiteKeys NewSite(const TStrongKeyBytes& passwordSlotKey, std::uint32_t iterations, const TStrongSalt& salt,
                  std::string label);
// The same from a password's derived key, with its salt and iterations.
TSiteKeys NewSite(const TStrongKey& passwordKey, std::string label);

// The site key, if `slotKey` opens a slot of `kind`; `which` gets the slot's index. Expiry is
// not looked at (the page judges a link's; the program opens with passwords).
std::optional<TStrongKeyBytes> OpenSiteKey(const TSiteAccess& access, TSlotKind kind, const TStrongKeyBytes& slotKey,
                                           std::size_t* which = nullptr);

// Adds a slot that `slotKey` opens. Throws std::invalid_argument when the site has MaxKeySlots
// slots already, for a password slot with an expiry, or for an expiry out of 0 to MaxSlotExpiry.
void AddSlot(TSiteKeys& site, TSlotKind kind, const TStrongKeyBytes& slotKey, std::string label,
             std::int64_t expires = 0);

// A new key id and site key, wrapped for every slot's PUBLIC; the slots' own keys stay.
void RotateSiteKey(TSiteKeys& site);

// Same salt and iterations: the same site, whatever its slots are now.
bool SameSite(const TSiteAccess& a, const TSiteAccess& b);

}  // namespace zor
