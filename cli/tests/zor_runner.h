// SPDX-License-Identifier: MIT
#pragma once
// Runs the built `zor` as a user would: with pipes, or on a pseudo-terminal. One file per
// platform: zor_runner_posix.cpp, zor_runner_windows.cpp.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace zor::clitest {

// The signal that ends a run at once, with nothing the program can do about it (on Windows the
// process is terminated).
#ifdef _WIN32
constexpr int SignalKill = 9;
#else
constexpr int SignalKill = SIGKILL;
#endif

// For a test that types at a terminal or sends a catchable signal: Windows has no pseudo-terminal
// to drive, and a console's Ctrl-C reaches only a process sharing the console.
#ifdef _WIN32
#define ZOR_NEEDS_TERMINAL() GTEST_SKIP() << "no console can be driven from the test under wine (no pseudo-terminal)"
#define ZOR_NEEDS_SIGNALS() GTEST_SKIP() << "POSIX signals sent by kill: a Windows program without a console gets none"
#else
#define ZOR_NEEDS_TERMINAL() static_cast<void>(0)
#define ZOR_NEEDS_SIGNALS() static_cast<void>(0)
#endif

struct TRun {
    int Status = -1;  // exit status, or -1 when it did not exit normally
    std::string Out;
    std::string Err;
};

struct TRunOptions {
    std::string Input;                             // standard input
    std::map<std::string, std::string> Variables;  // set for the run; ZOR_PASSWORD is otherwise unset
    std::string Folder;                            // working folder; empty for the current one
    std::string OutputFile;                        // standard output goes there (/dev/full) instead of Out
    // Looked at every few milliseconds while zor runs; the first time it holds, `Signal` is sent.
    std::function<bool()> SignalWhen;
    int Signal = 0;  // on Windows only SignalKill
};

// Runs zor in a new session, so it has no terminal to ask on.
TRun RunZor(const std::vector<std::string>& args, const TRunOptions& options = {});

// One step of a terminal conversation: wait until the output holds `expect`, then, after
// `PauseMilliseconds` more (time for the program to act on what was typed before), type `send`.
struct TTerminalStep {
    std::string Expect;
    std::string Send;
    int PauseMilliseconds = 0;
};

struct TTerminalRun {
    int Status = -1;         // exit status, or -1 when it did not exit normally
    int Signal = 0;          // the signal that ended it, if one did
    std::string Output;      // everything the terminal showed
    bool EchoAtEnd = false;  // the terminal echoes input once the program has ended
};

// Runs zor on a pseudo-terminal, which is its controlling terminal, and plays the steps.
TTerminalRun RunZorOnTerminal(const std::vector<std::string>& args, const std::vector<TTerminalStep>& steps,
                              const TRunOptions& options = {});

#ifndef _WIN32
// The exit status of a child process once it has ended; -1 when it did not exit normally.
int WaitFor(pid_t pid);
#endif

}  // namespace zor::clitest
