// SPDX-License-Identifier: MIT
#include "report.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "exit_status.h"

namespace zor::cli {

// The results of stdio calls are cast away: standard error is where failures are told, so a
// failure to write there has nowhere left to be told.

namespace {
// "More than a few files": below this the lines themselves show the progress.
constexpr std::size_t ProgressFromCount = 5;
}  // namespace

TReport::TReport(bool quiet, std::size_t fileCount)
    : Quiet(quiet), ShowProgress(!quiet && fileCount >= ProgressFromCount && ::isatty(STDERR_FILENO) == 1),
      FileCount(fileCount) {}

TReport::~TReport() { ClearProgress(); }

void TReport::ClearProgress() {
    if (!ProgressShown) return;
    static_cast<void>(std::fputs("\r\033[K", stderr));
    static_cast<void>(std::fflush(stderr));
    ProgressShown = false;
}

void TReport::Starting(std::size_t index, const std::string& path) {
    if (!ShowProgress) return;
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > 50) name = name.substr(0, 47) + "...";
    static_cast<void>(std::fprintf(stderr, "\r\033[Kzor: %zu/%zu %s", index + 1, FileCount, name.c_str()));
    static_cast<void>(std::fflush(stderr));
    ProgressShown = true;
}

void TReport::Done(const std::string& path, std::string_view text) {
    if (Quiet) return;
    ClearProgress();
    static_cast<void>(std::fprintf(stdout, "%s: %.*s\n", path.c_str(), static_cast<int>(text.size()), text.data()));
    if (ShowProgress) static_cast<void>(std::fflush(stdout));
}

void TReport::Problem(const std::string& path, std::string_view text) {
    SawProblem = true;
    ClearProgress();
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fprintf(stderr, "%s: %.*s\n", path.c_str(), static_cast<int>(text.size()), text.data()));
}

void TReport::Note(std::string_view text) {
    ClearProgress();
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fprintf(stderr, "zor: %.*s\n", static_cast<int>(text.size()), text.data()));
}

void TReport::Refusal(std::string_view line) {
    SawProblem = true;
    ClearProgress();
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()));
}

int TReport::ExitStatus() const { return SawProblem ? ExitSomeFileFailed : ExitAllDone; }

}  // namespace zor::cli
