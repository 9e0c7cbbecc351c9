#pragma once
// Recognises a protected page by counting the marker texts every such page holds.
#include <cstdint>
#include <functional>
#include <string>

namespace zor {

inline constexpr std::size_t ScanBufferSize = 640 * 1024;

// Searches `size` bytes of the file (the probed size) for the markers. `onFind` runs once per
// find (26 for a protected page), `onSearchStart` once the file has been read and before the
// first search. Returns false when the file cannot be opened or read in full, or a marker
// is missing. A failed close after a successful open is raised as std::system_error.
bool SearchProtectedPageMarkers(const std::string& path, std::int64_t size,
                                const std::function<void()>& onSearchStart,
                                const std::function<void()>& onFind);

}  // namespace zor
