// SPDX-License-Identifier: MIT
#pragma once
// The owner's icon of a strong page: its bytes inlined into the page's head as a data: URL, so
// that the prompt shows it and the browser asks the server for none. A file is taken by what its
// bytes are, whatever its name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

// Every page carries the icon whole, so it stays small.
inline constexpr std::size_t PageIconMaxBytes = std::size_t{64} * 1024;

// The media type of an image a browser shows as an icon, by its first bytes: image/png,
// image/x-icon, image/gif, image/webp or image/svg+xml; "" for anything else.
std::string_view PageIconMediaType(std::string_view bytes);

// "" when `bytes` may be a page's icon, else why not ("is not an icon ...", "is N bytes ...").
std::string PageIconProblem(std::string_view bytes);
// "" when a file of `size` bytes is small enough to be one, else why not: known before it is read.
std::string PageIconSizeProblem(std::uint64_t size);

// "data:TYPE;base64,..." of an icon PageIconProblem takes.
std::string PageIconUrl(std::string_view bytes);

}  // namespace zor
