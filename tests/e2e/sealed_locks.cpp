// SPDX-License-Identifier: MIT
#include "sealed_locks.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "scan_crypto.h"

namespace scan {
namespace {

TBytes DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) throw std::runtime_error("not Base64: " + std::string(text));
    TBytes out(text.size() / 4 * 3);
    const int written =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) throw std::runtime_error("not Base64: " + std::string(text));
    std::size_t padding = 0;
    for (auto c = text.rbegin(); c != text.rend() && *c == '='; ++c) ++padding;
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

TLock LockOf(std::string what, std::string aad, const TBytes& ivAndSealed) {
    if (ivAndSealed.size() < IvSize + TagSize) throw std::runtime_error("too short to be sealed: " + what);
    TLock lock{std::move(what), std::move(aad), {}, {}, {}};
    std::copy_n(ivAndSealed.begin(), IvSize, lock.Iv.begin());
    lock.Sealed.assign(ivAndSealed.begin() + IvSize, ivAndSealed.end());
    return lock;
}

}  // namespace

std::vector<TLock> PageLocks(const std::string& page) {
    const std::string headerStart = "<script type=\"text/plain\" id=\"zor-header\">";
    const std::string headerEnd = "</script>\r\n<script type=\"text/plain\" id=\"zor-sealed\">";
    const std::string pieceBreak = "</script><script type=\"text/plain\">";
    const std::string sealedEnd = "</script>\r\n";
    const std::size_t start = page.find(headerStart);
    const std::size_t end = start == std::string::npos ? start : page.find(headerEnd, start);
    if (end == std::string::npos) throw std::runtime_error("no header of version 5 in the page");
    const std::string header = page.substr(start + headerStart.size(), end - start - headerStart.size());
    const std::size_t sealedStart = end + headerEnd.size();
    std::string sealed;
    for (std::size_t at = sealedStart;;) {
        const std::size_t next = page.find("</script>", at);
        if (next == std::string::npos) throw std::runtime_error("the sealed text does not end");
        sealed += page.substr(at, next - at);
        if (page.compare(next, sealedEnd.size(), sealedEnd) == 0) break;
        if (page.compare(next, pieceBreak.size(), pieceBreak) != 0) throw std::runtime_error("a broken sealed text");
        at = next + pieceBreak.size();
    }
    const std::vector<std::string_view> fields = Split(header, ':');
    if (fields.size() != 9 || fields[0] != "zor-strong" || fields[1] != "5") {
        throw std::runtime_error("not a header of version 5: " + header);
    }
    std::vector<TLock> locks;
    TBytes content = DecodeBase64(fields[4]);
    const TBytes sealedBytes = DecodeBase64(sealed);
    content.insert(content.end(), sealedBytes.begin(), sealedBytes.end());
    locks.push_back(LockOf("site key", header, content));
    locks.back().KeyId = fields[7];
    for (const std::string_view slot : Split(fields[8], ',')) {
        const std::vector<std::string_view> parts = Split(slot, '.');
        if (parts.size() != 6) throw std::runtime_error("a slot of the wrong shape: " + std::string(slot));
        locks.push_back(LockOf("slot key", "zor-html slot:" + std::string(parts[2]), DecodeBase64(parts[3])));
    }
    return locks;
}

TLock EntryLock(std::string_view ivAndSealed) {
    const std::vector<std::string_view> parts = Split(ivAndSealed, ':');
    if (parts.size() != 2) throw std::runtime_error("an entry is IV:SEALED in Base64");
    TBytes both = DecodeBase64(parts[0]);
    const TBytes sealed = DecodeBase64(parts[1]);
    both.insert(both.end(), sealed.begin(), sealed.end());
    return LockOf("kept secret", "zor-html kept key", both);
}

std::vector<TLock> DistinctLocks(std::vector<TLock> locks) {
    std::vector<TLock> distinct;
    for (TLock& lock : locks) {
        const bool known = std::any_of(distinct.begin(), distinct.end(), [&](const TLock& seen) {
            return lock.KeyId.empty()
                       ? std::tie(seen.Aad, seen.Iv, seen.Sealed) == std::tie(lock.Aad, lock.Iv, lock.Sealed)
                       : seen.KeyId == lock.KeyId;
        });
        if (!known) distinct.push_back(std::move(lock));
    }
    return distinct;
}

std::string LocksFingerprint(const std::vector<TLock>& locks, const std::vector<std::string>& texts) {
    std::string input;
    const auto add = [&](std::string_view part) { input += std::to_string(part.size()) + ":" + std::string(part); };
    for (const TLock& lock : locks) {
        add(lock.What);
        add(lock.Aad);
        add(std::string_view(reinterpret_cast<const char*>(lock.Iv.data()), lock.Iv.size()));
        add(std::string_view(reinterpret_cast<const char*>(lock.Sealed.data()), lock.Sealed.size()));
    }
    for (const std::string& text : texts) add(text);
    return Sha256Hex(input);
}

}  // namespace scan
