// SPDX-License-Identifier: MIT
#pragma once
// The exit statuses of every command.

namespace zor::cli {

inline constexpr int ExitAllDone = 0;
inline constexpr int ExitSomeFileFailed = 1;  // refused, failed, or (check) not a protected page
inline constexpr int ExitWrongUsage = 2;

}  // namespace zor::cli
