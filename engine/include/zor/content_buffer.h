// SPDX-License-Identifier: MIT
#pragma once
// The one fixed block that holds a page's content while a job or a restore runs.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zor {

inline constexpr std::size_t ContentBufferSize = std::size_t{640} * 1024;  // 655,360 bytes
using TContentBuffer = std::array<std::uint8_t, ContentBufferSize>;

}  // namespace zor
