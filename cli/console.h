// SPDX-License-Identifier: MIT
#pragma once
// What the command line asks of the system's console and process: the ending signals (Ctrl-C
// and the console's close on Windows), whether a stream is a terminal, the standard streams set
// up, a password typed without echo (terminal_prompt.h). One file per platform: console_posix.cpp
// and console_windows.cpp; the rest of the command line is the same everywhere.
#include <cstdio>

namespace zor::cli {

// The numbers the ending signals have on Linux, used in messages and exit statuses on every
// platform, so that a script sees the same status for Ctrl-C everywhere (128 + 2).
inline constexpr int SignalHangUp = 1;
inline constexpr int SignalInterrupt = 2;
inline constexpr int SignalPipe = 13;
inline constexpr int SignalTerminate = 15;

// Notes that `signalNumber` asked the run to end; the first one counts. Safe in a signal handler.
void NoteEndingSignal(int signalNumber) noexcept;

// Standard output and error as the platform needs them before anything is written (binary on
// Windows, so that lines end in "\n" there as well).
void PrepareStandardStreams();

// True when `stream` is an interactive terminal that shows the control sequences the progress
// line uses (a Windows console where they can be turned on; never the NUL device).
bool IsTerminal(std::FILE* stream);

}  // namespace zor::cli
