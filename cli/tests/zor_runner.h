// SPDX-License-Identifier: MIT
#pragma once
// Runs the built `zor` as a user would: with pipes, or on a pseudo-terminal.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zor::clitest {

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
    int Signal = 0;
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
    int Status = -1;      // exit status, or -1 when it did not exit normally
    int Signal = 0;       // the signal that ended it, if one did
    std::string Output;   // everything the terminal showed
    bool EchoAtEnd = false;  // the terminal echoes input once the program has ended
};

// Runs zor on a pseudo-terminal, which is its controlling terminal, and plays the steps.
TTerminalRun RunZorOnTerminal(const std::vector<std::string>& args, const std::vector<TTerminalStep>& steps,
                              const TRunOptions& options = {});

}  // namespace zor::clitest
