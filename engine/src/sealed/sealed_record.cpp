// SPDX-License-Identifier: MIT
#include "sealed/sealed_record.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>
#include <string_view>

namespace zor::sealed {

namespace {

constexpr std::string_view FileKeyInfo = "zor-html sealed file";

void PutBigEndian(std::uint8_t* at, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

THeaderBytes HeaderBytes(const TSealedHeader& header) {
    THeaderBytes bytes{};
    std::uint8_t* at = bytes.data();
    for (const char c : SealedMagic) *at++ = static_cast<std::uint8_t>(c);
    *at++ = SealedVersion;
    PutBigEndian(at, header.RecordSize, 4);
    at += 4;
    PutBigEndian(at, header.Length, 8);
    at += 8;
    for (const std::uint8_t b : header.KeyId) *at++ = b;
    for (const std::uint8_t b : header.FileId) *at++ = b;
    return bytes;
}

bool IsRecordSize(std::uint32_t recordSize) {
    return recordSize >= SealedSmallestRecordSize && recordSize <= SealedLargestRecordSize &&
           (recordSize & (recordSize - 1)) == 0;
}

std::uint64_t RecordCount(std::uint64_t length, std::uint32_t recordSize) {
    if (length == 0) return 1;
    return (length - 1) / recordSize + 1;  // no overflow near the top of the range
}

std::uint32_t RecordLength(const TSealedHeader& header, std::uint64_t index) {
    const std::uint64_t start = index * header.RecordSize;
    const std::uint64_t left = header.Length - start;
    return static_cast<std::uint32_t>(left < header.RecordSize ? left : header.RecordSize);
}

std::uint64_t RecordOffset(const TSealedHeader& header, std::uint64_t index) {
    return SealedHeaderSize + index * (std::uint64_t{header.RecordSize} + SealedTagSize);
}

TStrongKeyBytes FileKey(const TStrongKeyBytes& siteKey, const TSealedFileId& fileId) {
    using TKdf = std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)>;
    using TKdfContext = std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)>;
    const TKdf kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr), &EVP_KDF_free);
    if (!kdf) throw std::runtime_error("libcrypto: no HKDF");
    const TKdfContext context(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
    if (!context) throw std::runtime_error("libcrypto: cannot make an HKDF context");
    // OSSL_PARAM takes non-const pointers; libcrypto only reads them.
    TStrongKeyBytes input = siteKey;
    TSealedFileId salt = fileId;
    std::string info(FileKeyInfo);
    std::string digest = "SHA256";
    const std::array<OSSL_PARAM, 5> parameters = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest.data(), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, input.data(), input.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt.data(), salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
        OSSL_PARAM_construct_end(),
    };
    TStrongKeyBytes key{};
    const int status = EVP_KDF_derive(context.get(), key.data(), key.size(), parameters.data());
    OPENSSL_cleanse(input.data(), input.size());
    if (status != 1) throw std::runtime_error("libcrypto: HKDF-SHA256 failed");
    return key;
}

TStrongNonce RecordNonce(std::uint32_t index, bool last) {
    TStrongNonce nonce{};
    PutBigEndian(nonce.data() + 7, index, 4);
    nonce[11] = last ? 1 : 0;
    return nonce;
}

}  // namespace zor::sealed
