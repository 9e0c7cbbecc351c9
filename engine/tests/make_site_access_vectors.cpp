// SPDX-License-Identifier: MIT
// Writes engine/page/tests/site-access-vectors.json: one real site (a password slot and a link
// slot) and a content sealed for it, which the page's WebCrypto must open as the engine does.
// Not a test; run once and the output kept:
//   cmake --build build --target make_site_access_vectors
//   build/engine/tests/make_site_access_vectors > engine/page/tests/site-access-vectors.json
#include <iostream>
#include <string>

#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_crypto.h"
#include "zor/strong_key.h"
#include "zor/strong_page.h"
#include "zor/strong_page_writer.h"

namespace {

// Gives two lowercase digits per byte, the high half first and without separators, so 0xAF becomes
// "af" and a key of n bytes becomes 2n characters.
std::string Hex(const std::uint8_t* bytes, std::size_t n) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        text += Digits[bytes[k] >> 4];
        text += Digits[bytes[k] & 15];
    }
    return text;
}

}  // namespace

int main() {
    using namespace zor;
    // The two escaped bytes are one non-ASCII letter in UTF-8: a reader that turns the password
    // into bytes by another encoding derives another slot key.
    const std::string password = "vectors: p\xC3\xA4ssword";
    // The same count goes into the key derivation, the header and the output; were they to differ,
    // the password would no longer lead to the printed slot key.
    const std::uint32_t iterations = 1000;
    const std::string content = "<p>Opened as the engine opens it.</p>";
    const TStrongKey passwordKey = DeriveStrongKey(password, iterations);
    TSiteKeys site = NewSite(passwordKey, "password");
    const TLinkSecret secret = NewLinkSecret();
    // The link's key depends on the site's salt as well as on the secret, so the site has to exist
    // first.
    const TStrongKeyBytes linkKey = LinkSlotKey(secret, site.Access.Salt);
    AddSlot(site, TSlotKind::Link, linkKey, "link", 1798761599);

    TStrongPage page;
    page.Version = StrongPageVersion;
    page.Iterations = iterations;
    page.Salt = site.Access.Salt;
    // The nonce is drawn anew on each run, so a second run gives another header and another sealed
    // text.
    StrongRandomBytes(page.Nonce.data(), page.Nonce.size());
    page.Remember = TRememberMode::Session;
    page.Length = static_cast<std::uint32_t>(content.size());
    page.KeyId = site.Access.KeyId;
    page.Slots = site.Access.Slots;
    // Clears the labels in the page's copy of the slots, before the header is built from it; the
    // site's own slots keep theirs.
    for (TKeySlot& slot : page.Slots) slot.Label.clear();
    // Built once every field is set: this exact text is the associated data of the seal, and
    // changing one character of it later makes opening fail.
    const std::string header = StrongHeader(page);
    std::string sealed(content.size() + sizeof(TStrongTag), '\0');
    TStrongTag tag{};
    auto* bytes = reinterpret_cast<std::uint8_t*>(sealed.data());
    AesGcmSeal(site.SiteKey, page.Nonce, header, reinterpret_cast<const std::uint8_t*>(content.data()), content.size(),
               bytes, tag);
    // The tag goes straight behind the ciphertext, the layout in which WebCrypto's AES-GCM decrypt
    // takes its input.
    std::copy(tag.begin(), tag.end(), bytes + content.size());

    // Every value is ASCII without quotes or backslashes: the file is read by a plain lookup.
    std::cout << "{\n"
              << "  \"about\": \"One site made by the engine (engine/tests/make_site_access_vectors.cpp): a password "
                 "slot and a link slot, and a content sealed under the site key with the header as associated data. "
                 "Checked by engine/tests/site_access_vectors_test.cpp; the page's scripts must open it with WebCrypto "
                 "alike. Keys are hex.\",\n"
              << "  \"password\": \"" << password << "\",\n"
              << "  \"iterations\": " << iterations << ",\n"
              << "  \"linkFragment\": \"" << LinkFragment(secret) << "\",\n"
              << "  \"header\": \"" << header << "\",\n"
              << "  \"sealed\": \"" << Base64Encode(bytes, sealed.size()) << "\",\n"
              << "  \"content\": \"" << content << "\",\n"
              << "  \"passwordSlotKey\": \"" << Hex(passwordKey.Key.data(), passwordKey.Key.size()) << "\",\n"
              << "  \"linkSlotKey\": \"" << Hex(linkKey.data(), linkKey.size()) << "\",\n"
              << "  \"siteKey\": \"" << Hex(site.SiteKey.data(), site.SiteKey.size()) << "\"\n"
              << "}\n";
    return 0;
}
