// SPDX-License-Identifier: MIT
#pragma once
// Recognises a protected page by counting the marker texts every such page holds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "zor/file_system.h"

namespace zor {

inline constexpr std::size_t ScanBufferSize = std::size_t{640} * 1024;
// A file larger than the scan buffer is searched as its first ScanHeadSize bytes, one zero
// byte, and its last ScanTailSize bytes: a page's hex text stands between its first marker
// and all the others, so the buffer stays fixed and every page still shows its markers.
inline constexpr std::size_t ScanHeadSize = std::size_t{64} * 1024;
inline constexpr std::size_t ScanTailSize = ScanBufferSize - ScanHeadSize - 1;

// Damaged: a strong header followed by sealed text that a restore refuses (two of them, a field
// out of range, classic page text beside them, ...). It is still a protected page: nothing
// protects it a second time.
enum class TDetectedFormat { None, Classic, Strong, Damaged };

// The search itself on bytes in memory, telling which kind of page it found: a strong page by
// its header and sealed text (three finds), else a classic page by its markers.
TDetectedFormat DetectProtectedPage(std::uint8_t* buffer, std::size_t length, const std::function<void()>& onFind);

// The same on a file, as SearchProtectedPageMarkers reads it.
TDetectedFormat DetectProtectedPageFile(const std::string& path, std::int64_t size,
                                        const std::function<void()>& onSearchStart,
                                        const std::function<void()>& onFind);

// The same on a file open for reading, sized by itself: what `zor check` runs, which only reads.
// A read that comes up short (the file shrank meanwhile) gives None.
TDetectedFormat DetectProtectedPageOpenFile(fs::TFile& file);

// The classic search itself on bytes in memory: the marker table in order, stopping at the first
// marker missing or found too few times. Finds of "charAt" and "dechar" are overwritten in
// `buffer` as they are counted. `onFind` runs once per find. True after all 26 finds.
bool CountProtectedPageMarkers(std::uint8_t* buffer, std::size_t length, const std::function<void()>& onFind);

// Searches `size` bytes of the file (the probed size) for a strong page or the markers. `onFind` runs once per
// find (26 for a classic page, 3 for a strong one), `onSearchStart` once the file has been read and before the
// first search. Returns false for a negative size, when the file cannot be opened (the same way
// as ProbeFileSize opens it) or read in full, or a marker is missing; true for a damaged strong page,
// which is protected all the same. A file larger than any page (MaxPageFileSize) is none. A failed close after a
// successful open is raised as std::system_error.
bool SearchProtectedPageMarkers(const std::string& path, std::int64_t size, const std::function<void()>& onSearchStart,
                                const std::function<void()>& onFind);

}  // namespace zor
