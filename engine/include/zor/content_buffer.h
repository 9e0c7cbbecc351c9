// SPDX-License-Identifier: MIT
#pragma once
// The one fixed block that holds a classic page's content while a job or a restore runs; a strong
// page's content is made to its size instead (TStrongContent, zor/strong_page.h).
#include <array>
#include <cstddef>
#include <cstdint>

namespace zor {

inline constexpr std::size_t ContentBufferSize = std::size_t{640} * 1024;  // 655,360 bytes
using TContentBuffer = std::array<std::uint8_t, ContentBufferSize>;

}  // namespace zor
