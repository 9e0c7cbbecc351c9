#include "report.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "exit_status.h"

namespace zor::cli {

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
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    ProgressShown = false;
}

void TReport::Starting(std::size_t index, const std::string& path) {
    if (!ShowProgress) return;
    std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > 50) name = name.substr(0, 47) + "...";
    std::fprintf(stderr, "\r\033[Kzor: %zu/%zu %s", index + 1, FileCount, name.c_str());
    std::fflush(stderr);
    ProgressShown = true;
}

void TReport::Done(const std::string& path, std::string_view text) {
    if (Quiet) return;
    ClearProgress();
    std::fprintf(stdout, "%s: %.*s\n", path.c_str(), static_cast<int>(text.size()), text.data());
    if (ShowProgress) std::fflush(stdout);
}

void TReport::Problem(const std::string& path, std::string_view text) {
    SawProblem = true;
    ClearProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %.*s\n", path.c_str(), static_cast<int>(text.size()), text.data());
}

void TReport::Note(std::string_view text) {
    ClearProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "zor: %.*s\n", static_cast<int>(text.size()), text.data());
}

void TReport::Refusal(std::string_view line) {
    SawProblem = true;
    ClearProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

int TReport::ExitStatus() const { return SawProblem ? ExitSomeFileFailed : ExitAllDone; }

}  // namespace zor::cli
