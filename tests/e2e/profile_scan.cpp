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
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "json_string.h"
#include "key_trier.h"
#include "profile_files.h"
#include "sealed_locks.h"

namespace {

using namespace scan;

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

// Where a kept entry's own bytes (its iv) lie in the files.
void FindEntryBytes(const std::vector<TLock>& locks, const std::vector<TBlob>& blobs, std::vector<TFinding>& found) {
    for (std::size_t i = 0, entry = 0; i < locks.size(); ++i) {
        if (locks[i].What != "kept secret") continue;
        const std::string iv(locks[i].Iv.begin(), locks[i].Iv.end());
        for (const TBlob& blob : blobs) {
            const std::size_t at = blob.Bytes.find(iv);
            if (at != std::string::npos) {
                found.push_back({"entry " + std::to_string(entry), blob.File, blob.Form, "bytes", at, 1});
            }
        }
        ++entry;
    }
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
            const std::string page = ReadFileBytes(argv[++i]);
            if (page.empty()) throw std::runtime_error(std::string("cannot read ") + argv[i]);
            for (TLock& lock : PageLocks(page)) locks.push_back(std::move(lock));
        } else if (argument == "--entry") {
            locks.push_back(EntryLock(argv[++i]));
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
    locks = DistinctLocks(std::move(locks));
    if (profile.empty()) throw std::runtime_error("usage: profile_scan [--page P] [--entry IV:SEALED] [--text T] DIR");
    const auto started = std::chrono::steady_clock::now();
    const TProfile files = ReadProfile(profile);

    // Stretches of at most 1 MiB, so that the threads share a large file.
    constexpr std::size_t ChunkSize = 1 << 20;
    std::vector<TChunk> chunks;
    for (const TBlob& blob : files.Blobs) {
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
    FindEntryBytes(locks, files.Blobs, found);
    if (!seenPath.empty()) WriteSeen(seenPath, locksFingerprint, seen);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::cout << "{\"files\": " << files.Files.size() << ", \"bytes\": " << files.Bytes
              << ", \"decodedBytes\": " << files.DecodedBytes << ", \"windows\": " << totals.Windows
              << ", \"textKeys\": " << totals.TextKeys << ", \"tried\": " << totals.Tried
              << ", \"skipped\": " << skipped << ", \"locks\": " << locks.size() << ", \"threads\": " << threads
              << ", \"seconds\": " << seconds << ",\n\"found\": [";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const TFinding& f = found[i];
        std::cout << (i ? ",\n" : "\n") << "{\"what\": " << JsonString(f.What)
                  << ", \"file\": " << JsonString(files.Files[f.File]) << ", \"form\": " << JsonString(f.Form)
                  << ", \"as\": " << JsonString(f.As) << ", \"offset\": " << f.Offset << ", \"count\": " << f.Count
                  << "}";
    }
    std::cout << "],\n\"broken\": [";
    for (std::size_t i = 0; i < files.Broken.size(); ++i) {
        std::cout << (i ? ", " : "") << JsonString(files.Broken[i]);
    }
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
