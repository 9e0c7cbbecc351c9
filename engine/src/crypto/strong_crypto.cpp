// SPDX-License-Identifier: MIT
// OpenSSL 3 libcrypto behind the strong page's few operations.
#include "zor/strong_crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <memory>
#include <stdexcept>

namespace zor {

namespace {

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TCipherContext NewContext() {
    TCipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) throw std::runtime_error("libcrypto: cannot make a cipher context");
    return context;
}

// libcrypto takes lengths as int. Without the check a size of 4294967301 (2^32 + 5) would be cast
// to 5 and the rest silently dropped.
int IntLength(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX)) throw std::length_error("libcrypto: input too long");
    return static_cast<int>(n);
}

// Only 1 is success: libcrypto calls can report failure as 0 or as a negative number.
void Check(int status, const char* what) {
    if (status != 1) throw std::runtime_error(std::string("libcrypto: ") + what + " failed");
}

// Key, nonce and associated data into a fresh context; `encrypt` chooses the direction.
TCipherContext StartGcm(const TStrongKeyBytes& key, const TStrongNonce& nonce, std::string_view associatedData,
                        bool encrypt) {
    TCipherContext context = NewContext();
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // The cipher goes in first, without key or nonce, since the nonce length can be set only once
    // the cipher is known and must be set before the nonce is loaded.
    Check(init(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "AES-256-GCM set-up");
    Check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr),
          "GCM nonce length");
    // The null cipher keeps the one chosen above.
    Check(init(context.get(), nullptr, nullptr, key.data(), nonce.data()), "GCM key and nonce");
    int ignored = 0;
    const auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    // A null output pointer marks the input as associated data: it counts towards the tag but
    // produces no output. It has to go in before the text.
    if (!associatedData.empty()) {
        Check(update(context.get(), nullptr, &ignored, reinterpret_cast<const unsigned char*>(associatedData.data()),
                     IntLength(associatedData.size())),
              "GCM associated data");
    }
    return context;
}

}  // namespace

void Pbkdf2HmacSha256(std::string_view password, const std::uint8_t* salt, std::size_t saltSize,
                      std::uint32_t iterations, std::uint8_t* out, std::size_t outSize) {
    // The count is passed on as an int, so values above INT_MAX are refused along with zero.
    if (iterations == 0 || iterations > static_cast<std::uint32_t>(INT_MAX)) {
        throw std::invalid_argument("PBKDF2: iteration count out of range");
    }
    // An empty view may carry a null pointer; libcrypto wants a valid one.
    const char* text = password.empty() ? "" : password.data();
    Check(PKCS5_PBKDF2_HMAC(text, IntLength(password.size()), salt, IntLength(saltSize), static_cast<int>(iterations),
                            EVP_sha256(), IntLength(outSize), out),
          "PBKDF2-HMAC-SHA256");
}

void StrongRandomBytes(std::uint8_t* out, std::size_t n) { Check(RAND_bytes(out, IntLength(n)), "RAND_bytes"); }

// The ciphertext is as long as the input, so out needs room for n bytes. The caller must never
// repeat a nonce under the same key.
void AesGcmSeal(const TStrongKeyBytes& key, const TStrongNonce& nonce, std::string_view associatedData,
                const std::uint8_t* in, std::size_t n, std::uint8_t* out, TStrongTag& tag) {
    TCipherContext context = StartGcm(key, nonce, associatedData, true);
    int written = 0;
    if (n > 0) Check(EVP_EncryptUpdate(context.get(), out, &written, in, IntLength(n)), "AES-GCM encryption");
    int finalWritten = 0;
    // GCM adds no bytes here, but this step completes the tag, which can be read only afterwards.
    Check(EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten), "AES-GCM finish");
    Check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()),
          "GCM tag");
}

// False means the tag did not match; set-up errors throw instead. out is filled before the tag is
// checked, so a caller must discard it on false, as OpenSecret does.
bool AesGcmOpen(const TStrongKeyBytes& key, const TStrongNonce& nonce, std::string_view associatedData,
                const std::uint8_t* in, std::size_t n, const TStrongTag& tag, std::uint8_t* out) {
    TCipherContext context = StartGcm(key, nonce, associatedData, false);
    int written = 0;
    if (n > 0) Check(EVP_DecryptUpdate(context.get(), out, &written, in, IntLength(n)), "AES-GCM decryption");
    TStrongTag expected = tag;  // the control takes a non-const pointer
    // Must come before the final step, which compares this tag with the computed one.
    Check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected.size()), expected.data()),
          "GCM tag");
    int finalWritten = 0;
    return EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
}

std::string Base64Encode(const std::uint8_t* data, std::size_t n) {
    std::string text(Base64Length(n) + 1, '\0');  // EVP_EncodeBlock writes a terminating zero
    if (n > 0) {
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, IntLength(n));
        // Cuts the terminating zero: 32 bytes encode to 44 characters, and the returned length
        // does not count the zero.
        text.resize(static_cast<std::size_t>(length));
    } else {
        text.clear();
    }
    return text;
}

namespace {

// Expects a letter of the alphabet, because anything unmatched gives 63, the value of '/'.
// IsCanonicalBase64 calls it only after checking the letters.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

}  // namespace

namespace {

// The 64 letters of Base64, looked up rather than compared: restore reads every sealed text.
constexpr std::array<bool, 256> Base64Letters = [] {
    std::array<bool, 256> letters{};
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be a negative
    // index when the table is read.
    for (char c = 'A'; c <= 'Z'; ++c) letters[static_cast<unsigned char>(c)] = true;
    for (char c = 'a'; c <= 'z'; ++c) letters[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) letters[static_cast<unsigned char>(c)] = true;
    letters['+'] = true;
    letters['/'] = true;
    return letters;
}();

}  // namespace

bool IsCanonicalBase64(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    if (text.empty()) return true;
    // Only the last two may be padding.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // At least two letters remain, as the text has four characters or more and at most two are
    // padding; letters.back() below relies on that.
    const std::string_view letters = text.substr(0, text.size() - padding);
    bool all = true;
    // Gathers the result without leaving early, which keeps the loop free of a branch per
    // character.
    for (const char c : letters) all &= Base64Letters[static_cast<unsigned char>(c)];
    if (!all) return false;
    // Only the one spelling of the bytes: the bits a padded end leaves over must be zero.
    const char last = letters.back();
    // Two letters carry 12 bits for one byte, leaving 4 over. "QQ==" passes, since Q is 16 and 16
    // & 15 is 0; "QR==" fails, since R is 17 and leaves 1.
    if (padding == 2 && (Base64Value(last) & 0x0F) != 0) return false;
    if (padding == 1 && (Base64Value(last) & 0x03) != 0) return false;
    return true;
}

// Appends to out rather than replacing it. When it returns false, out holds what it held before;
// empty text succeeds and adds nothing.
bool Base64Decode(std::string_view text, std::string& out) {
    if (!IsCanonicalBase64(text)) return false;
    if (text.empty()) return true;
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    const std::size_t start = out.size();
    out.resize(start + text.size() / 4 * 3);
    // EVP_DecodeBlock counts the padding as zero bytes; they are cut below.
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                                       reinterpret_cast<const unsigned char*>(text.data()), IntLength(text.size()));
    if (length < 0) {
        out.resize(start);
        return false;
    }
    // For "QQ==" room for 3 bytes is made, 3 are reported and 2 are padding, so 1 byte stays.
    out.resize(start + static_cast<std::size_t>(length) - padding);
    return true;
}

}  // namespace zor
