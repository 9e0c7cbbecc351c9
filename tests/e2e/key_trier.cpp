// SPDX-License-Identifier: MIT
#include "key_trier.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace scan {
namespace {

// A key that 43 Base64 characters carry (256 bits and 2 spare).
constexpr std::size_t KeyTextSize = 43;

// The 6-bit value of a Base64 or base64url character, or -1.
int Sextet(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

TTrier::TTrier(const std::vector<TLock>& locks, const std::vector<std::string>& texts)
    : Locks(locks), Texts(texts), Context(NewCipherContext()) {
    for (const std::string& text : texts) LongestText = std::max(LongestText, text.size());
    // The cipher is set once: naming it again at every key costs a shared reference count.
    const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher{
        EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr), &EVP_CIPHER_free};
    if (!cipher || EVP_DecryptInit_ex(Context.get(), cipher.get(), nullptr, nullptr, nullptr) != 1) {
        throw std::runtime_error("no AES-256-GCM");
    }
}

bool TTrier::Scan(const TChunk& chunk) {
    const std::size_t foundBefore = FoundCount;
    const std::string_view bytes = chunk.Blob->Bytes;
    TryWindows(chunk, bytes.substr(chunk.Begin, chunk.End - chunk.Begin + KeySize - 1));
    const std::size_t reach = std::max(KeyTextSize, LongestText) - 1;
    const std::string_view text = bytes.substr(chunk.Begin, chunk.End - chunk.Begin + reach);
    TryTexts(chunk, text, chunk.End - chunk.Begin, 1, 0, "");
    // UTF-16 text: the bytes at even and at odd offsets.
    for (std::size_t parity = 0; parity < 2; ++parity) {
        std::string half;
        const std::size_t first = chunk.Begin + (chunk.Begin + parity) % 2;
        const std::size_t last = std::min(bytes.size(), chunk.End + 2 * reach);
        half.reserve((last - first) / 2 + 1);
        for (std::size_t i = first; i < last; i += 2) half += bytes[i];
        TryTexts(chunk, half, (chunk.End - first + 1) / 2, 2, first - chunk.Begin, "utf-16 ");
    }
    return FoundCount == foundBefore;
}

std::string TTrier::Fingerprint(const TChunk& chunk) const {
    const std::size_t reach = 2 * (std::max(KeyTextSize, LongestText) + KeySize);
    const std::string_view bytes =
        std::string_view(chunk.Blob->Bytes).substr(chunk.Begin, chunk.End - chunk.Begin + reach);
    std::string input = std::to_string(chunk.End - chunk.Begin) + ":";
    input += bytes;
    return Sha256Hex(input);
}

// Every 32-byte window with at least 16 distinct byte values: 32 random bytes have fewer
// with a chance far below 2^-40, while zeros, counters and most text are passed by.
void TTrier::TryWindows(const TChunk& chunk, std::string_view bytes) {
    if (bytes.size() < KeySize) return;
    std::array<int, 256> counts{};
    int distinct = 0;
    for (std::size_t i = 0; i < KeySize; ++i) distinct += counts[static_cast<std::uint8_t>(bytes[i])]++ == 0;
    for (std::size_t at = 0;; ++at) {
        ++Totals.Windows;
        if (distinct >= 16) Try(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), chunk, at, "bytes");
        if (at + KeySize >= bytes.size()) break;
        distinct -= --counts[static_cast<std::uint8_t>(bytes[at])] == 0;
        distinct += counts[static_cast<std::uint8_t>(bytes[at + KeySize])]++ == 0;
    }
}

// Every run of 43 Base64 or base64url characters that starts before `starts`, decoded, and
// the texts looked for. Offsets in `bytes` are `step` bytes of the chunk apart from `shift`.
void TTrier::TryTexts(const TChunk& chunk, std::string_view bytes, std::size_t starts, std::size_t step,
                      std::size_t shift, const std::string& as) {
    const auto offset = [&](std::size_t at) { return shift + at * step; };
    for (std::size_t i = 0; i < Texts.size(); ++i) {
        const std::size_t at = bytes.find(Texts[i]);
        if (at < starts) Found("text " + std::to_string(i), chunk, offset(at), as + "text");
    }
    std::vector<int> sextets;
    for (std::size_t start = 0; start < starts;) {
        std::size_t end = start;
        sextets.clear();
        for (int v = 0; end < bytes.size() && (v = Sextet(static_cast<std::uint8_t>(bytes[end]))) >= 0; ++end) {
            sextets.push_back(v);
        }
        for (std::size_t at = 0; at + KeyTextSize <= sextets.size() && start + at < starts; ++at) {
            std::array<std::uint8_t, KeySize + 1> key{};
            for (std::size_t group = 0; group < 11; ++group) {
                std::uint32_t bits = 0;
                for (std::size_t c = 0; c < 4; ++c) {
                    const std::size_t index = at + group * 4 + c;
                    bits = bits << 6 | static_cast<std::uint32_t>(index < at + KeyTextSize ? sextets[index] : 0);
                }
                for (std::size_t b = 0; b < 3 && group * 3 + b < key.size(); ++b) {
                    key[group * 3 + b] = static_cast<std::uint8_t>(bits >> (16 - 8 * b));
                }
            }
            ++Totals.TextKeys;
            Try(key.data(), chunk, offset(start + at), as + "base64");
        }
        start = end + 1;
    }
}

// The key's schedule is made once; each lock only sets its iv.
void TTrier::Try(const std::uint8_t* key, const TChunk& chunk, std::size_t at, const std::string& as) {
    ++Totals.Tried;
    if (EVP_DecryptInit_ex(Context.get(), nullptr, nullptr, key, nullptr) != 1) {
        throw std::runtime_error("AES-GCM failed");
    }
    for (const TLock& lock : Locks) {
        if (Opens(lock)) Found(lock.What, chunk, at, as);
    }
}

bool TTrier::Opens(const TLock& lock) {
    int written = 0;
    Plain.resize(lock.Sealed.size());
    const int sealedSize = static_cast<int>(lock.Sealed.size() - TagSize);
    if (EVP_DecryptInit_ex(Context.get(), nullptr, nullptr, nullptr, lock.Iv.data()) != 1 ||
        EVP_DecryptUpdate(Context.get(), nullptr, &written, reinterpret_cast<const unsigned char*>(lock.Aad.data()),
                          static_cast<int>(lock.Aad.size())) != 1 ||
        EVP_DecryptUpdate(Context.get(), Plain.data(), &written, lock.Sealed.data(), sealedSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize),
                            const_cast<std::uint8_t*>(lock.Sealed.data() + sealedSize)) != 1) {
        throw std::runtime_error("AES-GCM failed");
    }
    return EVP_DecryptFinal_ex(Context.get(), Plain.data() + written, &written) == 1;
}

void TTrier::Found(const std::string& what, const TChunk& chunk, std::size_t at, const std::string& as) {
    ++FoundCount;
    const TBlob& blob = *chunk.Blob;
    for (TFinding& finding : Findings) {
        if (finding.What == what && finding.File == blob.File && finding.Form == blob.Form && finding.As == as) {
            ++finding.Count;
            return;
        }
    }
    Findings.push_back({what, blob.File, blob.Form, as, chunk.Begin + at, 1});
}

}  // namespace scan
