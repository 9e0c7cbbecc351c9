// SPDX-License-Identifier: MIT
#include "report.h"

#include <cerrno>
#include <cstdio>

#include "console.h"
#include "ending_signals.h"
#include "exit_status.h"
#include "zor/file_system.h"
#include "zor/problem.h"

namespace zor::cli {

// The results of stdio calls are cast away: standard error is where failures are told, so a
// failure to write there has nowhere left to be told.

namespace {
// "More than a few files": below this the lines themselves show the progress.
constexpr std::size_t ProgressFromCount = 5;

// On a terminal a name could move the cursor, set the title or hide itself: control characters
// are shown escaped, as `ls -b` shows them; a pipe gets the bytes as they are.
std::string ForTerminal(std::string_view text, bool terminal) {
    return terminal ? EscapedText(text) : std::string(text);
}
}  // namespace

TReport::TReport(bool quiet, std::size_t fileCount)
    : Quiet(quiet),
      ShowProgress(!quiet && fileCount >= ProgressFromCount && IsTerminal(stderr)),
      FileCount(fileCount),
      OutTerminal(IsTerminal(stdout)),
      ErrTerminal(IsTerminal(stderr)) {}

TReport::~TReport() { ClearProgress(); }

void TReport::ClearProgress() {
    if (!ProgressShown) return;
    static_cast<void>(std::fputs("\r\033[K", stderr));
    static_cast<void>(std::fflush(stderr));
    ProgressShown = false;
}

void TReport::Starting(std::size_t index, const std::string& path) {
    if (!ShowProgress) return;
    std::string name = ForTerminal(fs::FileNameOf(path), true);
    if (name.size() > 50) name = name.substr(0, 47) + "...";
    static_cast<void>(std::fprintf(stderr, "\r\033[Kzor: %zu/%zu %s", index + 1, FileCount, name.c_str()));
    static_cast<void>(std::fflush(stderr));
    ProgressShown = true;
}

void TReport::Done(const std::string& path, std::string_view text) {
    if (Quiet) return;
    ClearProgress();
    const std::string line = ForTerminal(path + ": " + std::string(text), OutTerminal);
    static_cast<void>(std::fprintf(stdout, "%s\n", line.c_str()));
    if (ShowProgress) static_cast<void>(std::fflush(stdout));
    if (std::ferror(stdout) != 0 && errno == EPIPE) NoteClosedOutput();
}

void TReport::Problem(const std::string& path, std::string_view text) {
    SawProblem = true;
    ProblemPaths.insert(path);
    ClearProgress();
    static_cast<void>(std::fflush(stdout));
    const std::string line = ForTerminal(path + ": " + std::string(text), ErrTerminal);
    static_cast<void>(std::fprintf(stderr, "%s\n", line.c_str()));
}

void TReport::Note(std::string_view text) {
    ClearProgress();
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fprintf(stderr, "zor: %s\n", ForTerminal(text, ErrTerminal).c_str()));
}

void TReport::Refusal(std::string_view line) {
    SawProblem = true;
    ++Refusals;
    ClearProgress();
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()));
}

int TReport::ExitStatus() const { return SawProblem ? ExitSomeFileFailed : ExitAllDone; }

}  // namespace zor::cli
