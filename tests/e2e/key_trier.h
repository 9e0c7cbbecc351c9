// SPDX-License-Identifier: MIT
// The keys in a stretch of a file's bytes, each tried on every lock: every 32-byte window and
// every Base64 or base64url text of 32 bytes (43 characters), also in UTF-16; and the texts that
// must not be found at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profile_files.h"
#include "scan_crypto.h"
#include "sealed_locks.h"

namespace scan {

// A stretch of a file's bytes: the keys and texts that start in [Begin, End).
struct TChunk {
    const TBlob* Blob = nullptr;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

struct TFinding {
    std::string What;  // the lock's What, "text N" (the Nth text), "entry N" (the Nth entry's bytes)
    std::size_t File = 0;
    std::string Form;
    std::string As;          // "bytes", "base64", "utf-16 base64", "text", "utf-16 text"
    std::size_t Offset = 0;  // of the first one in the blob
    std::size_t Count = 0;
};

struct TTotals {
    std::size_t Windows = 0;   // 32-byte windows looked at
    std::size_t TextKeys = 0;  // Base64 texts of 32 bytes looked at
    std::size_t Tried = 0;     // keys tried on every lock
};

// One thread's share of the work.
class TTrier {
public:
    TTrier(const std::vector<TLock>& locks, const std::vector<std::string>& texts);

    // Whether nothing was found in the chunk.
    bool Scan(const TChunk& chunk);

    // What the chunk's result depends on besides the locks and texts: the bytes it reaches and
    // where its keys start.
    std::string Fingerprint(const TChunk& chunk) const;

    std::vector<TFinding> Findings;
    TTotals Totals;

private:
    void TryWindows(const TChunk& chunk, std::string_view bytes);
    void TryTexts(const TChunk& chunk, std::string_view bytes, std::size_t starts, std::size_t step, std::size_t shift,
                  const std::string& as);
    void Try(const std::uint8_t* key, const TChunk& chunk, std::size_t at, const std::string& as);
    bool Opens(const TLock& lock);
    void Found(const std::string& what, const TChunk& chunk, std::size_t at, const std::string& as);

    const std::vector<TLock>& Locks;
    const std::vector<std::string>& Texts;
    std::size_t LongestText = 1;
    TCipherContext Context;
    TBytes Plain;
    std::size_t FoundCount = 0;
};

}  // namespace scan
