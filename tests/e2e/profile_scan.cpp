// SPDX-License-Identifier: MIT
// Looks through every file of a browser profile for anything that opens a protected site:
//
//   profile_scan [--page PAGE.html]... [--entry IV:SEALED]... [--text TEXT]... [--seen FILE] PROFILE
//
// Every 32-byte window of every file, and every Base64 or base64url text of 32 bytes (also in
// UTF-16), is tried as the site key on the pages' sealed text (their header as associated
// data), as the slot key on the pages' slots, and as the kept secret on the kept entries given
// as Base64 `iv:sealed` (the test reads them from the browser while they exist: the files'
// remnants of a deleted entry count as found). Besides the files as they are, their decoded
// forms are looked through: Firefox's mozlz4 files (session store) and the cookie values
// Chromium keeps under its fixed key where the system has no keyring. `--text` names texts that
// must not be found (the password); where a kept entry's own bytes lie is told too, and which
// files could not be decoded ("broken").
// `--seen FILE` keeps the SHA-256 of every stretch of bytes in which nothing was found, so that a
// later scan with the same pages, entries and texts passes over what did not change.
// Prints JSON: what was looked through, how long it took, and what was found where.
#include <lz4.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;
constexpr std::size_t KeySize = 32;
constexpr std::size_t IvSize = 12;
constexpr std::size_t TagSize = 16;
// A key that 43 Base64 characters carry (256 bits and 2 spare).
constexpr std::size_t KeyTextSize = 43;

// Something sealed with AES-256-GCM that a key found in the files might open.
struct TLock {
    std::string What;  // "site key", "slot key" or "kept secret": what a key that opens it is
    std::string Aad;
    std::array<std::uint8_t, IvSize> Iv{};
    TBytes Sealed;      // the ciphertext and its tag
    std::string KeyId;  // of a page's sealed text: the site key's generation
};

// A file's bytes, as they are or decoded.
struct TBlob {
    std::size_t File = 0;
    std::string Form;  // "raw", "mozlz4", "cookie v10"
    std::string Bytes;
};

struct TFinding {
    std::string What;
    std::size_t File = 0;
    std::string Form;
    std::string As;  // "bytes", "base64", "utf-16 base64", "text", "utf-16 text"
    std::size_t Offset = 0;
    std::size_t Count = 0;
};

struct TTotals {
    std::size_t Windows = 0;   // 32-byte windows looked at
    std::size_t TextKeys = 0;  // Base64 texts of 32 bytes looked at
    std::size_t Tried = 0;     // keys tried on every lock
    std::size_t Skipped = 0;   // bytes passed over as scanned before
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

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

// A page of header version 5: its sealed text under the site key, and each slot's private key
// under its slot key.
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

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TCipherContext NewCipherContext() {
    TCipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) throw std::runtime_error("no cipher context");
    return context;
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
    decoded.assign(size, '\0');
    const int written = LZ4_decompress_safe(bytes.data() + 12, decoded.data(), static_cast<int>(bytes.size() - 12),
                                            static_cast<int>(size));
    return written < 0 || static_cast<std::uint32_t>(written) != size ? TDecoded::Broken : TDecoded::Yes;
}

// The profile's files (relative paths) and their forms to look through.
// `broken` gets the files whose decoding failed.
void ReadProfile(const std::filesystem::path& root, std::vector<std::string>& files, std::vector<TBlob>& blobs,
                 std::size_t& bytes, std::vector<std::string>& broken) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        TBlob blob{files.size(), "raw", ReadFile(it->path())};
        files.push_back(it->path().lexically_relative(root).generic_string());
        bytes += blob.Bytes.size();
        std::string decoded;
        const TDecoded mozLz4 = DecodeMozLz4(blob.Bytes, decoded);
        if (mozLz4 == TDecoded::Yes) blobs.push_back({blob.File, "mozlz4", std::move(decoded)});
        if (mozLz4 == TDecoded::Broken) broken.push_back(files.back());
        for (TBlob& value : ChromiumCookieValues(blob)) blobs.push_back(std::move(value));
        blobs.push_back(std::move(blob));
    }
    if (error) throw std::runtime_error("cannot read " + root.string() + ": " + error.message());
}

// The 6-bit value of a Base64 or base64url character, or -1.
int Sextet(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// What a scan's findings depend on besides the bytes: its locks and its texts.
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
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    if (EVP_Digest(input.data(), input.size(), digest.data(), nullptr, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return Hex(digest.data(), digest.size());
}

// The fingerprints of the chunks a scan with these locks found nothing in.
std::unordered_set<std::string> ReadSeen(const std::string& path, const std::string& locks) {
    std::unordered_set<std::string> seen;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != locks) return seen;
    while (std::getline(in, line)) seen.insert(line);
    return seen;
}

void WriteSeen(const std::string& path, const std::string& locks, const std::unordered_set<std::string>& seen) {
    const std::string written = path + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        out << locks << '\n';
        for (const std::string& line : seen) out << line << '\n';
        if (!out) throw std::runtime_error("cannot write " + written);
    }
    std::filesystem::rename(written, path);
}

// A stretch of a file's bytes: the keys and texts that start in [Begin, End).
struct TChunk {
    const TBlob* Blob = nullptr;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// One thread's share of the work: every key seen is tried on every lock.
class TTrier {
public:
    TTrier(const std::vector<TLock>& locks, const std::vector<std::string>& texts) : Locks(locks), Texts(texts) {
        // The cipher is set once: naming it again at every key costs a shared reference count.
        const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher{
            EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr), &EVP_CIPHER_free};
        if (!cipher || EVP_DecryptInit_ex(Context.get(), cipher.get(), nullptr, nullptr, nullptr) != 1) {
            throw std::runtime_error("no AES-256-GCM");
        }
    }

    // Whether nothing was found in the chunk.
    bool Scan(const TChunk& chunk) {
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

    // What the chunk's result depends on besides the locks: the bytes it reaches and where its
    // keys start.
    std::string Fingerprint(const TChunk& chunk) const {
        const std::size_t reach = 2 * (std::max(KeyTextSize, LongestText) + KeySize);
        const std::string_view bytes =
            std::string_view(chunk.Blob->Bytes).substr(chunk.Begin, chunk.End - chunk.Begin + reach);
        std::string input = std::to_string(chunk.End - chunk.Begin) + ":";
        input += bytes;
        std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
        if (EVP_Digest(input.data(), input.size(), digest.data(), nullptr, EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 failed");
        }
        return Hex(digest.data(), digest.size());
    }

    std::vector<TFinding> Findings;
    TTotals Totals;

private:
    // Every 32-byte window with at least 16 distinct byte values: 32 random bytes have fewer
    // with a chance far below 2^-40, while zeros, counters and most text are passed by.
    void TryWindows(const TChunk& chunk, std::string_view bytes) {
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
    void TryTexts(const TChunk& chunk, std::string_view bytes, std::size_t starts, std::size_t step, std::size_t shift,
                  const std::string& as) {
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
    void Try(const std::uint8_t* key, const TChunk& chunk, std::size_t at, const std::string& as) {
        ++Totals.Tried;
        if (EVP_DecryptInit_ex(Context.get(), nullptr, nullptr, key, nullptr) != 1) {
            throw std::runtime_error("AES-GCM failed");
        }
        for (const TLock& lock : Locks) {
            if (Opens(lock)) Found(lock.What, chunk, at, as);
        }
    }

    bool Opens(const TLock& lock) {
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

    void Found(const std::string& what, const TChunk& chunk, std::size_t at, const std::string& as) {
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

    const std::vector<TLock>& Locks;
    const std::vector<std::string>& Texts;
    std::size_t LongestText =
        std::accumulate(Texts.begin(), Texts.end(), std::size_t{1},
                        [](std::size_t n, const std::string& t) { return std::max(n, t.size()); });
    TCipherContext Context = NewCipherContext();
    TBytes Plain;
    std::size_t FoundCount = 0;
};

// Where a kept entry's own bytes (its iv) lie in the files.
void FindEntryBytes(const std::vector<TLock>& locks, const std::vector<TBlob>& blobs, std::vector<TFinding>& found) {
    for (std::size_t i = 0, entry = 0; i < locks.size(); ++i) {
        if (locks[i].What != "kept secret") continue;
        const std::string iv(locks[i].Iv.begin(), locks[i].Iv.end());
        for (const TBlob& blob : blobs) {
            const std::size_t at = blob.Bytes.find(iv);
            if (at != std::string::npos)
                found.push_back({"entry " + std::to_string(entry), blob.File, blob.Form, "bytes", at, 1});
        }
        ++entry;
    }
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            static_cast<void>(std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c)));
            json += escape;
        } else {
            json += c;
        }
    }
    return json + '"';
}

int Scan(int argc, char** argv) {
    std::vector<TLock> locks;
    std::vector<std::string> texts;
    std::string profile;
    std::string seenPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool takesValue =
            argument == "--page" || argument == "--entry" || argument == "--text" || argument == "--seen";
        if (takesValue && i + 1 == argc) throw std::runtime_error(std::string(argument) + " needs a value");
        if (argument == "--page") {
            for (TLock& lock : PageLocks(ReadFile(argv[++i]))) locks.push_back(std::move(lock));
        } else if (argument == "--entry") {
            const std::vector<std::string_view> parts = Split(argv[++i], ':');
            if (parts.size() != 2) throw std::runtime_error("an entry is IV:SEALED in Base64");
            TBytes both = DecodeBase64(parts[0]);
            const TBytes sealed = DecodeBase64(parts[1]);
            both.insert(both.end(), sealed.begin(), sealed.end());
            locks.push_back(LockOf("kept secret", "zor-html kept key", both));
        } else if (argument == "--text") {
            texts.emplace_back(argv[++i]);
        } else if (argument == "--seen") {
            seenPath = argv[++i];
        } else if (profile.empty() && !argument.starts_with("--")) {
            profile = argument;
        } else {
            throw std::runtime_error("unknown argument " + std::string(argument));
        }
    }
    // One page of each generation of the site key will do, and the pages share their slots.
    std::vector<TLock> distinct;
    for (TLock& lock : locks) {
        const bool known = std::any_of(distinct.begin(), distinct.end(), [&](const TLock& seen) {
            return lock.KeyId.empty()
                       ? std::tie(seen.Aad, seen.Iv, seen.Sealed) == std::tie(lock.Aad, lock.Iv, lock.Sealed)
                       : seen.KeyId == lock.KeyId;
        });
        if (!known) distinct.push_back(std::move(lock));
    }
    locks = std::move(distinct);
    if (profile.empty()) throw std::runtime_error("usage: profile_scan [--page P] [--entry IV:SEALED] [--text T] DIR");
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> files;
    std::vector<TBlob> blobs;
    std::size_t bytes = 0;
    std::vector<std::string> broken;
    ReadProfile(profile, files, blobs, bytes, broken);
    std::size_t decodedBytes = 0;
    for (const TBlob& blob : blobs) decodedBytes += blob.Form == "raw" ? 0 : blob.Bytes.size();

    // Stretches of at most 1 MiB, so that the threads share a large file.
    constexpr std::size_t ChunkSize = 1 << 20;
    std::vector<TChunk> chunks;
    for (const TBlob& blob : blobs) {
        for (std::size_t begin = 0; begin < blob.Bytes.size(); begin += ChunkSize) {
            chunks.push_back({&blob, begin, std::min(blob.Bytes.size(), begin + ChunkSize)});
        }
    }
    const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<TTrier>> triers;
    for (unsigned t = 0; t < threads; ++t) triers.push_back(std::make_unique<TTrier>(locks, texts));
    const std::string locksFingerprint = LocksFingerprint(locks, texts);
    std::unordered_set<std::string> seen =
        seenPath.empty() ? std::unordered_set<std::string>{} : ReadSeen(seenPath, locksFingerprint);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    std::mutex mutex;  // guards `seen`, `skipped` and `failure`
    std::size_t skipped = 0;
    std::string failure;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                for (std::size_t i = next++; i < chunks.size(); i = next++) {
                    const std::string fingerprint =
                        seenPath.empty() ? std::string{} : triers[t]->Fingerprint(chunks[i]);
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        if (seen.count(fingerprint) != 0) {
                            skipped += chunks[i].End - chunks[i].Begin;
                            continue;
                        }
                    }
                    if (triers[t]->Scan(chunks[i]) && !seenPath.empty()) {
                        const std::lock_guard<std::mutex> lock(mutex);
                        seen.insert(fingerprint);
                    }
                }
            } catch (const std::exception& error) {
                const std::lock_guard<std::mutex> lock(mutex);
                failure = error.what();
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    if (!failure.empty()) throw std::runtime_error(failure);

    TTotals totals;
    std::vector<TFinding> found;
    for (const auto& trier : triers) {
        totals.Windows += trier->Totals.Windows;
        totals.TextKeys += trier->Totals.TextKeys;
        totals.Tried += trier->Totals.Tried;
        for (const TFinding& finding : trier->Findings) {
            const auto same = std::find_if(found.begin(), found.end(), [&](const TFinding& f) {
                return std::tie(f.What, f.File, f.Form, f.As) ==
                       std::tie(finding.What, finding.File, finding.Form, finding.As);
            });
            if (same == found.end()) {
                found.push_back(finding);
            } else {
                same->Count += finding.Count;
            }
        }
    }
    FindEntryBytes(locks, blobs, found);
    if (!seenPath.empty()) WriteSeen(seenPath, locksFingerprint, seen);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::cout << "{\"files\": " << files.size() << ", \"bytes\": " << bytes << ", \"decodedBytes\": " << decodedBytes
              << ", \"windows\": " << totals.Windows << ", \"textKeys\": " << totals.TextKeys
              << ", \"tried\": " << totals.Tried << ", \"skipped\": " << skipped << ", \"locks\": " << locks.size()
              << ", \"threads\": " << threads << ", \"seconds\": " << seconds << ",\n\"found\": [";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const TFinding& f = found[i];
        std::cout << (i ? ",\n" : "\n") << "{\"what\": " << JsonString(f.What)
                  << ", \"file\": " << JsonString(files[f.File]) << ", \"form\": " << JsonString(f.Form)
                  << ", \"as\": " << JsonString(f.As) << ", \"offset\": " << f.Offset << ", \"count\": " << f.Count
                  << "}";
    }
    std::cout << "],\n\"broken\": [";
    for (std::size_t i = 0; i < broken.size(); ++i) std::cout << (i ? ", " : "") << JsonString(broken[i]);
    std::cout << "]}\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Scan(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "profile_scan: " << error.what() << '\n';
        return 2;
    }
}
