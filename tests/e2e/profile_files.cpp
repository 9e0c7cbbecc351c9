// SPDX-License-Identifier: MIT
#include "profile_files.h"

#include <lz4.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "scan_crypto.h"

namespace scan {
namespace {

// The key Chromium seals cookie values with on Linux where no keyring holds one ("v10").
std::array<std::uint8_t, 16> ChromiumFixedKey() {
    std::array<std::uint8_t, 16> key{};
    const std::string_view password = "peanuts";
    const std::string_view salt = "saltysalt";
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 1,
                               static_cast<int>(key.size()), key.data()) != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return key;
}

// What follows each "v10" in `bytes`, decrypted as a cookie value (up to 1 KiB; AES-CBC blocks
// decrypt on their own, so whatever the value's length its blocks come out right).
std::vector<TBlob> ChromiumCookieValues(const TBlob& file) {
    static const std::array<std::uint8_t, 16> key = ChromiumFixedKey();
    std::array<std::uint8_t, 16> iv{};
    iv.fill(' ');
    std::vector<TBlob> values;
    const TCipherContext context = NewCipherContext();
    for (std::size_t at = file.Bytes.find("v10"); at != std::string::npos; at = file.Bytes.find("v10", at + 1)) {
        const std::size_t length = std::min<std::size_t>(file.Bytes.size() - at - 3, 1024) / 16 * 16;
        if (length == 0) continue;
        std::string plain(length + 16, '\0');
        int written = 0;
        if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1 ||
            EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
            EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                              reinterpret_cast<const unsigned char*>(file.Bytes.data() + at + 3),
                              static_cast<int>(length)) != 1) {
            throw std::runtime_error("AES-CBC failed");
        }
        plain.resize(static_cast<std::size_t>(written));
        values.push_back({file.File, "cookie v10", std::move(plain)});
    }
    return values;
}

enum class TDecoded { No, Yes, Broken };

// A Firefox mozlz4 file ("mozLz40\0", the size in 4 bytes little-endian, an LZ4 block) decoded.
// Broken: one that Firefox was still writing, for instance.
TDecoded DecodeMozLz4(const std::string& bytes, std::string& decoded) {
    constexpr std::string_view magic{"mozLz40\0", 8};
    if (bytes.size() < 12 || bytes.compare(0, magic.size(), magic) != 0) return TDecoded::No;
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<std::uint8_t>(bytes[8 + static_cast<std::size_t>(i)]);
    // LZ4 makes at most 255 bytes of one byte.
    if (size / 255 > bytes.size()) return TDecoded::Broken;
    decoded.assign(size, '\0');
    const int written = LZ4_decompress_safe(bytes.data() + 12, decoded.data(), static_cast<int>(bytes.size() - 12),
                                            static_cast<int>(size));
    return written < 0 || static_cast<std::uint32_t>(written) != size ? TDecoded::Broken : TDecoded::Yes;
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

TProfile ReadProfile(const std::filesystem::path& root) {
    TProfile profile;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        TBlob blob{profile.Files.size(), "raw", ReadFileBytes(it->path())};
        profile.Files.push_back(it->path().lexically_relative(root).generic_string());
        profile.Bytes += blob.Bytes.size();
        std::string decoded;
        const TDecoded mozLz4 = DecodeMozLz4(blob.Bytes, decoded);
        if (mozLz4 == TDecoded::Yes) profile.Blobs.push_back({blob.File, "mozlz4", std::move(decoded)});
        if (mozLz4 == TDecoded::Broken) profile.Broken.push_back(profile.Files.back());
        for (TBlob& value : ChromiumCookieValues(blob)) profile.Blobs.push_back(std::move(value));
        profile.Blobs.push_back(std::move(blob));
    }
    if (error) throw std::runtime_error("cannot read " + root.string() + ": " + error.message());
    for (const TBlob& blob : profile.Blobs) profile.DecodedBytes += blob.Form == "raw" ? 0 : blob.Bytes.size();
    return profile;
}

}  // namespace scan
