// SPDX-License-Identifier: MIT
// Writes the strong page: prompt, header, sealed content, and the script that opens it.
#include "zor/strong_page_writer.h"
#include "zor/strong_crypto.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "strong/strong_page_text.h"
#include "strong/strong_prompt.h"
#include "zor/addons.h"
#include "zor/content_encoding.h"
#include "zor/encoding_labels.h"
#include "zor/page_writer.h"

namespace zor {

namespace {

void AppendSlots(std::string& header, const std::vector<TKeySlot>& slots) {
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const TKeySlot& slot = slots[k];
        if (k > 0) header += strong_text::SlotSeparator;
        header += slot.Kind == TSlotKind::Password ? strong_text::PasswordSlotKind : strong_text::LinkSlotKind;
        for (const std::string& field : {std::to_string(slot.Expires), Base64Of(slot.Public), Base64Of(slot.Private),
                                         Base64Of(slot.Ephemeral), Base64Of(slot.Wrapped)}) {
            header += strong_text::SlotFieldSeparator;
            header += field;
        }
    }
}

// What a page's header can carry: one slot at least and no more than a page may hold, a
// password's never expiring.
void CheckSlots(const TSiteAccess& access) {
    if (access.Slots.empty() || access.Slots.size() > MaxKeySlots)
        throw std::invalid_argument("a strong page carries 1 to " + std::to_string(MaxKeySlots) + " key slots");
    for (const TKeySlot& slot : access.Slots) {
        if (slot.Expires < 0 || slot.Expires > MaxSlotExpiry || (slot.Kind == TSlotKind::Password && slot.Expires != 0))
            throw std::invalid_argument("a key slot's expiry is out of range");
    }
}

}  // namespace

// Base64 in pieces of whole 3-byte groups (64 K characters), each in a data block of its own:
// browsers build one text node of a large block bit by bit, copying it over and over (Firefox
// takes some 25 ms more for the largest page in one block than in pieces).
void WriteSealedText(TBufferedWriter& out, const std::uint8_t* ciphertext, std::size_t n, const TStrongTag& tag) {
    constexpr std::size_t Piece = std::size_t{3} * 16 * 1024;
    std::size_t done = 0;
    while (n - done >= 3) {
        const std::size_t take = std::min(Piece, (n - done) / 3 * 3);
        if (done > 0) out.Write(strong_text::SealedPieceBreak);
        out.Write(Base64Encode(ciphertext + done, take));
        done += take;
    }
    // The last one or two bytes of the ciphertext go with the tag.
    std::array<std::uint8_t, 2 + sizeof(TStrongTag)> rest{};
    const std::size_t left = n - done;
    std::copy(ciphertext + done, ciphertext + n, rest.begin());
    std::copy(tag.begin(), tag.end(), rest.begin() + static_cast<std::ptrdiff_t>(left));
    out.Write(Base64Encode(rest.data(), left + tag.size()));
}

bool UsesStrongPage(const TProtectSettings& settings) {
    return settings.Format == TPageFormat::Strong && !settings.OnlyCrypt;
}

std::string RememberField(TRememberMode mode, std::uint32_t days) {
    switch (mode) {
        case TRememberMode::Off:
            return std::string(strong_text::RememberOff);
        case TRememberMode::Session:
            return std::string(strong_text::RememberSession);
        case TRememberMode::Days:
            break;
    }
    return std::to_string(days);
}

std::string StrongHeader(const TStrongPage& page) {
    const auto field = [](std::string& header, std::string_view text) {
        header += strong_text::HeaderSeparator;
        header += text;
    };
    std::string header(strong_text::HeaderMagic);
    field(header, std::to_string(page.Version));
    field(header, std::to_string(page.Iterations));
    field(header, Base64Encode(page.Salt.data(), page.Salt.size()));
    field(header, Base64Encode(page.Nonce.data(), page.Nonce.size()));
    if (page.Version >= 2) {
        field(header, RememberField(page.Remember, page.RememberDays));
        field(header, std::to_string(page.Length));
    }
    if (page.Version >= 5) {
        field(header, Base64Of(page.KeyId));
        header += strong_text::HeaderSeparator;
        AppendSlots(header, page.Slots);
    }
    return header;
}

std::size_t StrongContentRoom(std::size_t fileSize, const TProtectSettings& settings) {
    const std::size_t addOns = AddOnsLength(settings);
    if (fileSize > StrongContentLimit || addOns > StrongContentLimit) return StrongContentLimit;
    return std::min(fileSize + 2 * addOns, StrongContentLimit);
}

bool WriteStrongPage(TBufferedWriter& out, std::span<std::uint8_t> buffer, std::size_t fileLength,
                     const TProtectSettings& settings) {
    if (!settings.StrongSite) throw std::invalid_argument("a strong page needs its site's key");
    const TSiteKeys& site = *settings.StrongSite;
    CheckSlots(site.Access);
    // The same encoding decision and the same add-ons, appended the same way, as on the classic page.
    const std::string encoding =
        DecideContentEncoding(std::string_view(reinterpret_cast<const char*>(buffer.data()), fileLength));
    // Read from the plain content, which is sealed in place below.
    const std::string prompt =
        StrongPageStart(settings, std::string_view(reinterpret_cast<const char*>(buffer.data()), fileLength), encoding);
    const std::int32_t length = AppendAddOns(buffer, static_cast<std::int32_t>(fileLength), settings, encoding);
    if (length < 0) return false;
    const auto n = static_cast<std::size_t>(length);

    if (settings.Remember == TRememberMode::Days &&
        (settings.RememberDays < MinRememberDays || settings.RememberDays > MaxRememberDays)) {
        throw std::invalid_argument("a strong page remembers its key for 1 to 365 days");
    }
    TStrongPage fields;
    fields.Version = StrongPageVersion;
    fields.Iterations = site.Access.Iterations;
    fields.Salt = site.Access.Salt;
    fields.KeyId = site.Access.KeyId;
    fields.Slots = site.Access.Slots;
    StrongRandomBytes(fields.Nonce.data(), fields.Nonce.size());
    fields.Remember = settings.Remember;
    fields.RememberDays = settings.Remember == TRememberMode::Days ? settings.RememberDays : 0;
    // Restore cuts the original here, so that a page without the credit line restores exactly.
    fields.Length = static_cast<std::uint32_t>(fileLength);
    const std::string header = StrongHeader(fields);
    TStrongTag tag{};
    AesGcmSeal(site.SiteKey, fields.Nonce, header, buffer.data(), n, buffer.data(), tag);

    out.Write(prompt);
    out.Write(strong_text::HeaderBlockStart);
    out.Write(header);
    out.Write(strong_text::HeaderBlockEnd);
    WriteSealedText(out, buffer.data(), n, tag);
    out.Write(strong_text::SealedBlockEnd5);
    out.Write(StrongPageFinish());
    return true;
}

}  // namespace zor
