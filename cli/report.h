// SPDX-License-Identifier: MIT
#pragma once
// What a command prints: one line per file on standard output, refusals and failures on
// standard error, and a progress line on a terminal while many files are worked on.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace zor::cli {

class TReport {
public:
    TReport(bool quiet, std::size_t fileCount);
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    void Starting(std::size_t index, const std::string& path);
    void Done(const std::string& path, std::string_view text);     // "PATH: text" on standard output
    void Problem(const std::string& path, std::string_view text);  // "PATH: text" on standard error
    void Note(std::string_view text);                              // a line on standard error
    void Refusal(std::string_view line);                           // a whole line on standard error; a problem
    // Wipes the progress line, before something else is written to the terminal (a prompt).
    void ClearProgress();
    bool AnyProblem() const { return SawProblem; }
    // The files told of with a problem, and the refusals told as whole lines: what a run refused.
    std::size_t RefusedCount() const { return ProblemPaths.size() + Refusals; }
    int ExitStatus() const;

private:
    bool Quiet;
    bool ShowProgress;
    std::size_t FileCount;
    bool ProgressShown = false;
    bool SawProblem = false;
    bool OutTerminal = false;
    bool ErrTerminal = false;
    std::set<std::string> ProblemPaths;
    std::size_t Refusals = 0;
};

}  // namespace zor::cli
