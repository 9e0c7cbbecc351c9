// SPDX-License-Identifier: MIT
// Key slots: the site key wrapped for each way in, by ECDH to the slot's public key.
#include "zor/site_access.h"
#include "zor/strong_crypto.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "zor/hkdf.h"
#include "zor/p256.h"

namespace zor {

namespace {

// Wipes a key when it goes out of scope, whichever way the scope is left.
template <typename T>
class TWipedOnExit {
public:
    // Keeps a reference, so declare the guard after the buffer it covers; bytes written to the
    // buffer later are wiped too.
    explicit TWipedOnExit(T& bytes) : Bytes(bytes) {}
    // A copy that left scope early would wipe a key still in use.
    TWipedOnExit(const TWipedOnExit&) = delete;
    TWipedOnExit& operator=(const TWipedOnExit&) = delete;
    ~TWipedOnExit() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }

private:
    T& Bytes;
};

// iv || AES-256-GCM(key, iv, 32 bytes, aad) || tag.
TSlotSealed SealSecret(const TStrongKeyBytes& key, const std::array<std::uint8_t, 32>& secret, std::string_view aad) {
    TSlotSealed sealed{};
    TStrongNonce iv{};
    // A fresh nonce for each sealing: GCM loses its protection when a nonce repeats under one key,
    // and one slot key may seal several slots.
    StrongRandomBytes(iv.data(), iv.size());
    TStrongTag tag{};
    AesGcmSeal(key, iv, aad, secret.data(), secret.size(), sealed.data() + iv.size(), tag);
    std::copy(iv.begin(), iv.end(), sealed.begin());
    std::copy(tag.begin(), tag.end(), sealed.begin() + static_cast<std::ptrdiff_t>(iv.size() + secret.size()));
    return sealed;
}

// Takes apart the layout SealSecret writes. A different key, other associated data or a changed
// byte all give false.
bool OpenSecret(const TStrongKeyBytes& key, const TSlotSealed& sealed, std::string_view aad,
                std::array<std::uint8_t, 32>& secret) {
    TStrongNonce iv{};
    TStrongTag tag{};
    std::copy(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(iv.size()), iv.begin());
    std::copy(sealed.end() - static_cast<std::ptrdiff_t>(tag.size()), sealed.end(), tag.begin());
    if (AesGcmOpen(key, iv, aad, sealed.data() + iv.size(), secret.size(), tag, secret.data())) return true;
    // AesGcmOpen has already written its output when the tag check fails, so the unauthenticated
    // bytes are erased here.
    OPENSSL_cleanse(secret.data(), secret.size());
    return false;
}

// Ties the sealed private key to its slot's public key: a Private moved into another slot does not
// open.
std::string PrivateAad(const TKeySlot& slot) { return std::string(SlotPrivatePrefix) + Base64Of(slot.Public); }

// Ties the wrapped site key to the key id, so a wrapping made before RotateSiteKey does not open
// under the new id.
std::string WrappedAad(const TSiteKeyId& keyId) { return std::string(SiteKeyPrefix) + Base64Of(keyId); }

// The key that wraps the site key for one slot: HKDF of the ECDH secret, bound to both points.
bool WrappingKey(const TP256Scalar& privateKey, const TSlotPoint& otherPublic, const TSlotPoint& ephemeral,
                 const TSlotPoint& slotPublic, const TStrongSalt& salt, TStrongKeyBytes& key) {
    TP256SharedSecret shared{};
    const TWipedOnExit wipeShared(shared);
    // Both directions reach the same secret: wrapping uses the ephemeral private key with the
    // slot's public key, opening uses the slot's private key with the ephemeral public key.
    if (!P256SharedSecret(privateKey, otherPublic, shared)) return false;
    // Ephemeral point first, slot point second, on both sides; another order would derive a
    // different key.
    const std::string info = std::string(SiteKeyPrefix) + Base64Of(ephemeral) + ":" + Base64Of(slotPublic);
    HkdfSha256(shared.data(), shared.size(), salt.data(), salt.size(), info, key.data(), key.size());
    return true;
}

// A fresh ephemeral key and the site key sealed for the slot's public key.
void WrapSiteKey(const TSiteKeys& site, TKeySlot& slot) {
    // Lives only for this call and its private half is wiped at the end. Wrapping needs just the
    // slot's public key, so no password or link is asked for.
    const TP256KeyPair ephemeral = NewP256KeyPair();
    TStrongKeyBytes wrapping{};
    const TWipedOnExit wipeWrapping(wrapping);
    if (!WrappingKey(ephemeral.Private, slot.Public, ephemeral.Public, slot.Public, site.Access.Salt, wrapping))
        throw std::invalid_argument("a key slot's public key is not a point of P-256");
    slot.Ephemeral = ephemeral.Public;
    slot.Wrapped = SealSecret(wrapping, site.SiteKey, WrappedAad(site.Access.KeyId));
}

// The site key out of one slot that `slotKey` opens.
bool OpenSlot(const TSiteAccess& access, const TKeySlot& slot, const TStrongKeyBytes& slotKey,
              TStrongKeyBytes& siteKey) {
    TP256Scalar privateKey{};
    const TWipedOnExit wipePrivate(privateKey);
    // The first of two locks: slotKey opens the slot's private key, which in turn leads to the
    // wrapping key. A wrong password or link stops here, before any ECDH.
    if (!OpenSecret(slotKey, slot.Private, PrivateAad(slot), privateKey)) return false;
    TStrongKeyBytes wrapping{};
    const TWipedOnExit wipeWrapping(wrapping);
    // The ephemeral point is passed twice, once as the ECDH peer and once for the HKDF info.
    if (!WrappingKey(privateKey, slot.Ephemeral, slot.Ephemeral, slot.Public, access.Salt, wrapping)) return false;
    return OpenSecret(wrapping, slot.Wrapped, WrappedAad(access.KeyId), siteKey);
}

}  // namespace

TSiteKeys::~TSiteKeys() { OPENSSL_cleanse(SiteKey.data(), SiteKey.size()); }

// One HKDF pass with no slow stretching, so the secret must already be unguessable, as
// NewLinkSecret makes it.
TStrongKeyBytes LinkSlotKey(const TLinkSecret& secret, const TStrongSalt& salt) {
    TStrongKeyBytes key{};
    HkdfSha256(secret.data(), secret.size(), salt.data(), salt.size(), LinkSlotInfo, key.data(), key.size());
    return key;
}

TLinkSecret NewLinkSecret() {
    TLinkSecret secret{};
    StrongRandomBytes(secret.data(), secret.size());
    return secret;
}

// The iterations and salt are recorded, not checked: they must be the ones passwordSlotKey was
// derived with. Salt, KeyId and SiteKey are filled before AddSlot, which reads all three while
// wrapping.
TSiteKeys NewSite(const TStrongKeyBytes& passwordSlotKey, std::uint32_t iterations, const TStrongSalt& salt,
                  std::string label) {
    TSiteKeys site;
    site.Access.Iterations = iterations;
    site.Access.Salt = salt;
    StrongRandomBytes(site.Access.KeyId.data(), site.Access.KeyId.size());
    StrongRandomBytes(site.SiteKey.data(), site.SiteKey.size());
    AddSlot(site, TSlotKind::Password, passwordSlotKey, std::move(label));
    return site;
}

TSiteKeys NewSite(const TStrongKey& passwordKey, std::string label) {
    return NewSite(passwordKey.Key, passwordKey.Iterations, passwordKey.Salt, std::move(label));
}

// Tries the slots of this kind in order and returns the key from the first that opens. which may
// be null, and is written only on success.
std::optional<TStrongKeyBytes> OpenSiteKey(const TSiteAccess& access, TSlotKind kind, const TStrongKeyBytes& slotKey,
                                           std::size_t* which) {
    for (std::size_t k = 0; k < access.Slots.size(); ++k) {
        const TKeySlot& slot = access.Slots[k];
        if (slot.Kind != kind) continue;
        TStrongKeyBytes siteKey{};
        if (OpenSlot(access, slot, slotKey, siteKey)) {
            if (which) *which = k;
            return siteKey;
        }
    }
    return std::nullopt;
}

// Checks its arguments first and appends the finished slot last, so an exception leaves the site's
// slots as they were.
void AddSlot(TSiteKeys& site, TSlotKind kind, const TStrongKeyBytes& slotKey, std::string label, std::int64_t expires) {
    if (site.Access.Slots.size() >= MaxKeySlots)
        throw std::invalid_argument("a site has at most " + std::to_string(MaxKeySlots) + " key slots");
    if (expires < 0 || expires > MaxSlotExpiry || (kind == TSlotKind::Password && expires != 0))
        throw std::invalid_argument("only a link slot expires, at a time of 0 to 12 digits");
    TKeySlot slot;
    slot.Kind = kind;
    slot.Label = std::move(label);
    slot.Expires = expires;
    const TP256KeyPair own = NewP256KeyPair();
    slot.Public = own.Public;
    // Public must be set before this line, because PrivateAad reads it.
    slot.Private = SealSecret(slotKey, own.Private, PrivateAad(slot));
    WrapSiteKey(site, slot);
    site.Access.Slots.push_back(std::move(slot));
}

void RotateSiteKey(TSiteKeys& site) {
    // Made aside, so that a failure leaves the site as it was.
    TSiteKeys rotated = site;
    StrongRandomBytes(rotated.Access.KeyId.data(), rotated.Access.KeyId.size());
    StrongRandomBytes(rotated.SiteKey.data(), rotated.SiteKey.size());
    // Only Ephemeral and Wrapped change. Each slot keeps its key pair and the site keeps its salt,
    // so existing passwords and links still open the new key.
    for (TKeySlot& slot : rotated.Access.Slots) WrapSiteKey(rotated, slot);
    site = rotated;
}

// Compares the two values that RotateSiteKey leaves alone; KeyId would differ after a rotation.
bool SameSite(const TSiteAccess& a, const TSiteAccess& b) { return a.Salt == b.Salt && a.Iterations == b.Iterations; }

}  // namespace zor
