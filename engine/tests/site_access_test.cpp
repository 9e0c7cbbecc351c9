// SPDX-License-Identifier: MIT
// Key slots: which keys open a site's key after each change to its slots, and the crypto under
// them against published known answers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "zor/hkdf.h"
#include "zor/p256.h"
#include "zor/site_access.h"
#include "zor/strong_crypto.h"

namespace zor {
namespace {

constexpr std::uint32_t TestIterations = 1000;

// Different fill bytes give different keys, so the tests need no password derivation.
TStrongKeyBytes KeyOf(std::uint8_t fill) {
    TStrongKeyBytes key{};
    key.fill(fill);
    return key;
}

// A site with two password slots ("a" and "b") and a link slot.
struct TSite {
    TStrongKeyBytes A = KeyOf(0xA1);
    TStrongKeyBytes B = KeyOf(0xB2);
    TLinkSecret Secret = NewLinkSecret();
    TStrongKeyBytes Link;
    TSiteKeys Keys;

    // The order of the calls fixes the slot indexes that the tests use: 0 for "a", 1 for "b" and 2
    // for the link. The link key is computed here and not in a member initializer because it needs
    // the salt, which must be the same one NewSite gets.
    TSite() {
        TStrongSalt salt{};
        StrongRandomBytes(salt.data(), salt.size());
        Keys = NewSite(A, TestIterations, salt, "a");
        AddSlot(Keys, TSlotKind::Password, B, "b");
        Link = LinkSlotKey(Secret, salt);
        AddSlot(Keys, TSlotKind::Link, Link, "l", 1798761600);
    }
};

// One change to a fresh TSite, and which of its three keys must still open the site key
// afterwards.
struct TSlotCase {
    // The test reads this too: a name that starts with "rotated" means that Change must replace
    // the site key, and any other name means that it must not.
    const char* Name;
    std::function<void(TSiteKeys&)> Change;
    bool OpensA;
    bool OpensB;
    bool OpensLink;
};

// XOR with 1 gives a different byte whatever the old value was; writing a fixed value into random
// data could leave it as it was.
void Flip(std::uint8_t& byte) { byte ^= 0x01; }

// Damage inside one slot must close that slot alone, while a changed key id or salt closes all
// three, because the slots share them. Rows reach slots by the index TSite gives them, so a new
// slot in TSite belongs at the end, and the row that uses pop_back must then change too.
const TSlotCase SlotCases[] = {
    {"as made", [](TSiteKeys&) {}, true, true, true},
    {"slot b removed", [](TSiteKeys& s) { s.Access.Slots.erase(s.Access.Slots.begin() + 1); }, true, false, true},
    {"the link removed", [](TSiteKeys& s) { s.Access.Slots.pop_back(); }, true, true, false},
    {"rotated", [](TSiteKeys& s) { RotateSiteKey(s); }, true, true, true},
    {"rotated twice",
     [](TSiteKeys& s) {
         // The second rotation starts from the slots the first one wrote, so this fails if a
         // rotation leaves slots that cannot be wrapped again.
         RotateSiteKey(s);
         RotateSiteKey(s);
     },
     true, true, true},
    {"slots in another order", [](TSiteKeys& s) { std::swap(s.Access.Slots[0], s.Access.Slots[2]); }, true, true, true},
    {"a's PRIVATE changed", [](TSiteKeys& s) { Flip(s.Access.Slots[0].Private[20]); }, false, true, true},
    {"a's PRIVATE iv changed", [](TSiteKeys& s) { Flip(s.Access.Slots[0].Private[0]); }, false, true, true},
    {"a's PUBLIC changed", [](TSiteKeys& s) { Flip(s.Access.Slots[0].Public[40]); }, false, true, true},
    {"a's EPHEMERAL changed", [](TSiteKeys& s) { Flip(s.Access.Slots[0].Ephemeral[64]); }, false, true, true},
    {"a's WRAPPED changed", [](TSiteKeys& s) { Flip(s.Access.Slots[0].Wrapped[59]); }, false, true, true},
    {"b's WRAPPED in a's slot", [](TSiteKeys& s) { s.Access.Slots[0].Wrapped = s.Access.Slots[1].Wrapped; }, false,
     true, true},
    {"b's EPHEMERAL and WRAPPED in a's slot",
     [](TSiteKeys& s) {
         // These two fields fit each other but were made for b's key pair. Slot a still has its
         // own pair, so a's key must not open the site through them.
         s.Access.Slots[0].Ephemeral = s.Access.Slots[1].Ephemeral;
         s.Access.Slots[0].Wrapped = s.Access.Slots[1].Wrapped;
     },
     false, true, true},
    {"the link's PRIVATE changed", [](TSiteKeys& s) { Flip(s.Access.Slots[2].Private[30]); }, true, true, false},
    {"the key id changed", [](TSiteKeys& s) { Flip(s.Access.KeyId[3]); }, false, false, false},
    {"the salt changed", [](TSiteKeys& s) { Flip(s.Access.Salt[0]); }, false, false, false},
};

class SlotsOpen : public testing::TestWithParam<TSlotCase> {};

TEST_P(SlotsOpen, AsTheirChangeLeavesThem) {
    const TSlotCase& c = GetParam();
    TSite site;
    // Change works in place, so the old key and key id are copied first.
    const TStrongKeyBytes before = site.Keys.SiteKey;
    const TSiteKeyId idBefore = site.Keys.Access.KeyId;
    c.Change(site.Keys);
    // Only a rotation changes the key (and, on purpose or not, the key id).
    const bool rotated = std::string_view(c.Name).starts_with("rotated");
    // Comparing two booleans checks both directions: a rotation must change the key, and every
    // other row must leave it alone.
    EXPECT_EQ(site.Keys.SiteKey != before, rotated);
    if (rotated) {
        EXPECT_NE(site.Keys.Access.KeyId, idBefore);
    }
    // Taken after the change, so the rotated rows expect the new site key, not the one from
    // before. As an optional it compares directly with OpenSiteKey's result, where nullopt means
    // that no slot opened.
    const std::optional<TStrongKeyBytes> opened = site.Keys.SiteKey;
    const auto expected = [&](bool opens) { return opens ? opened : std::nullopt; };
    EXPECT_EQ(OpenSiteKey(site.Keys.Access, TSlotKind::Password, site.A), expected(c.OpensA));
    EXPECT_EQ(OpenSiteKey(site.Keys.Access, TSlotKind::Password, site.B), expected(c.OpensB));
    EXPECT_EQ(OpenSiteKey(site.Keys.Access, TSlotKind::Link, site.Link), expected(c.OpensLink));
    // A slot opens only for its own kind.
    EXPECT_EQ(OpenSiteKey(site.Keys.Access, TSlotKind::Password, site.Link), std::nullopt);
    EXPECT_EQ(OpenSiteKey(site.Keys.Access, TSlotKind::Link, site.A), std::nullopt);
    // No slot was made from this key: its fill differs from 0xA1 and 0xB2.
    EXPECT_EQ(OpenSiteKey(site.Keys.Access, TSlotKind::Password, KeyOf(0)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, SlotsOpen, testing::ValuesIn(SlotCases),
                         [](const testing::TestParamInfo<TSlotCase>& row) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and the row names have spaces and apostrophes. The index
                             // stands in, so Case3 is "rotated", and a row added in the middle
                             // renumbers those after it.
                             return "Case" + std::to_string(row.index);
                         });

TEST(SiteAccess, TellsWhichSlotOpenedAndKeepsEachSlotsOwnKeysOnRotation) {
    TSite site;
    // No slot has index 99, so the checks below pass only if OpenSiteKey writes the index.
    std::size_t which = 99;
    ASSERT_TRUE(OpenSiteKey(site.Keys.Access, TSlotKind::Password, site.B, &which));
    EXPECT_EQ(which, 1U);
    ASSERT_TRUE(OpenSiteKey(site.Keys.Access, TSlotKind::Link, site.Link, &which));
    EXPECT_EQ(which, 2U);
    const TSiteAccess before = site.Keys.Access;
    RotateSiteKey(site.Keys);
    // Each slot keeps its key pair, label and expiry, while Ephemeral and Wrapped are made anew.
    // That is why RotateSiteKey can do its work without being given a password or a link secret.
    for (std::size_t k = 0; k < before.Slots.size(); ++k) {
        SCOPED_TRACE(k);
        const TKeySlot& was = before.Slots[k];
        const TKeySlot& is = site.Keys.Access.Slots[k];
        EXPECT_EQ(is.Public, was.Public);
        EXPECT_EQ(is.Private, was.Private);
        EXPECT_EQ(is.Label, was.Label);
        EXPECT_EQ(is.Expires, was.Expires);
        EXPECT_NE(is.Ephemeral, was.Ephemeral);
        EXPECT_NE(is.Wrapped, was.Wrapped);
    }
    // A rotated site still counts as the same one, although its key id and wrapped keys differ; a
    // different iteration count makes it another site.
    EXPECT_TRUE(SameSite(before, site.Keys.Access));
    TSiteAccess other = before;
    other.Iterations += 1;
    EXPECT_FALSE(SameSite(before, other));
}

TEST(SiteAccess, RefusesSlotsNoPageCanCarry) {
    TSite site;
    EXPECT_THROW(AddSlot(site.Keys, TSlotKind::Password, site.A, "expires", 5), std::invalid_argument);
    EXPECT_THROW(AddSlot(site.Keys, TSlotKind::Link, site.A, "before 1970", -1), std::invalid_argument);
    EXPECT_THROW(AddSlot(site.Keys, TSlotKind::Link, site.A, "13 digits", MaxSlotExpiry + 1), std::invalid_argument);
    // The limit itself is accepted and one more is refused, which pins the boundary from both
    // sides.
    AddSlot(site.Keys, TSlotKind::Link, site.A, "12 digits", MaxSlotExpiry);
    while (site.Keys.Access.Slots.size() < MaxKeySlots) site.Keys.Access.Slots.push_back(site.Keys.Access.Slots[0]);
    // The loop fills the list with copies directly, without AddSlot. The arguments here are
    // otherwise valid, so only the number of slots can cause the refusal, and the size check then
    // shows that nothing was added.
    EXPECT_THROW(AddSlot(site.Keys, TSlotKind::Password, site.A, "one too many"), std::invalid_argument);
    EXPECT_EQ(site.Keys.Access.Slots.size(), MaxKeySlots);
}

TEST(SiteAccess, EachSiteAndSlotDrawsItsOwnKeys) {
    // Both sites start from the same A and B, so the differences below come from what each site
    // draws for itself.
    const TSite one;
    const TSite two;
    EXPECT_NE(one.Keys.SiteKey, two.Keys.SiteKey);
    EXPECT_NE(one.Keys.Access.KeyId, two.Keys.Access.KeyId);
    EXPECT_NE(one.Keys.Access.Slots[0].Public, one.Keys.Access.Slots[1].Public);
    EXPECT_NE(one.Keys.Access.Slots[0].Ephemeral, one.Keys.Access.Slots[1].Ephemeral);
    EXPECT_NE(one.Secret, two.Secret);
    // The same secret gives different keys under two salts, so a link slot's key is tied to its
    // site.
    EXPECT_NE(LinkSlotKey(one.Secret, one.Keys.Access.Salt), LinkSlotKey(one.Secret, two.Keys.Access.Salt));
    for (const TKeySlot& slot : one.Keys.Access.Slots) {
        // 0x04 marks an uncompressed point: the mark, then 32 bytes each of x and y, 65 in all.
        EXPECT_EQ(slot.Public[0], 0x04);
        EXPECT_EQ(slot.Ephemeral[0], 0x04);
    }
}

// Writes the high half of each byte first, so 0x3c becomes "3c".
std::string Hex(const std::uint8_t* bytes, std::size_t n) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        text += Digits[bytes[k] >> 4];
        text += Digits[bytes[k] & 15];
    }
    return text;
}

// Reads two digits at a time, so "0b" becomes the byte 11. The bound is written as k + 1 < size
// because size - 1 would wrap round on empty text.
std::string Unhex(std::string_view hex) {
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(k, 2)), nullptr, 16));
    return bytes;
}

// RFC 5869's test cases 1 and 3 (SHA-256).
TEST(Hkdf, GivesRfc5869sAnswers) {
    struct TCase {
        std::string Ikm, Salt, Info, Okm;
    };
    const TCase cases[] = {
        {std::string(22, '\x0b'), Unhex("000102030405060708090a0b0c"), Unhex("f0f1f2f3f4f5f6f7f8f9"),
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {std::string(22, '\x0b'), "", "",
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const TCase& c : cases) {
        // SHA-256 gives 32 bytes a block, so 42 bytes make the expansion run into a second block
        // and cut it after 10.
        std::string out(42, '\0');
        // Lengths are passed beside the pointers because the data is binary: the first salt begins
        // with a zero byte.
        HkdfSha256(reinterpret_cast<const std::uint8_t*>(c.Ikm.data()), c.Ikm.size(),
                   reinterpret_cast<const std::uint8_t*>(c.Salt.data()), c.Salt.size(), c.Info,
                   reinterpret_cast<std::uint8_t*>(out.data()), out.size());
        EXPECT_EQ(Hex(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()), c.Okm);
    }
}

// ECDH of two fresh pairs agrees both ways; a point off the curve gives no secret.
TEST(P256, BothSidesShareOneSecretAndAPointOffTheCurveGivesNone) {
    const TP256KeyPair one = NewP256KeyPair();
    const TP256KeyPair two = NewP256KeyPair();
    TP256SharedSecret first{};
    TP256SharedSecret second{};
    ASSERT_TRUE(P256SharedSecret(one.Private, two.Public, first));
    ASSERT_TRUE(P256SharedSecret(two.Private, one.Public, second));
    EXPECT_EQ(first, second);
    TP256Point off = two.Public;
    // Byte 64 is the last of y. A given x has only two y values on the curve, y and p - y, so a
    // flipped low bit moves the point off it.
    off[64] ^= 1;
    EXPECT_FALSE(P256SharedSecret(one.Private, off, first));
    TP256Point compressed = two.Public;
    // 0x02 announces the compressed form, which P256SharedSecret refuses even though the
    // coordinates after it are unchanged.
    compressed[0] = 0x02;
    EXPECT_FALSE(P256SharedSecret(one.Private, compressed, first));
    // A private scalar must lie between 1 and the group order minus 1, so zero gives no secret.
    EXPECT_FALSE(P256SharedSecret(TP256Scalar{}, two.Public, first));
}

}  // namespace
}  // namespace zor
