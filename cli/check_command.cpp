// SPDX-License-Identifier: MIT
// zor check: "stated" or "not stated" for each file, as the window shows it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <system_error>

#include "command.h"
#include "common_options.h"
#include "each_file.h"
#include "exit_status.h"
#include "file_list.h"
#include "page_on_disk.h"
#include "report.h"
#include "zor/problem.h"

namespace zor::cli {

namespace {

// Why the file cannot be opened for reading, or nothing when it can.
std::string UnreadableReason(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ProblemText("cannot be read", std::error_code(errno, std::generic_category()));
    ::close(fd);
    return {};
}

class TCheckCommand final : public TCommand {
public:
    explicit TCheckCommand(CLI::App& app) {
        Subcommand = app.add_subcommand("check", "Tell for each file whether it holds a protected page: "
                                                 "exit status 0 when every file does, 1 otherwise");
        AddCommonOptions(*Subcommand, Options);
        // Behind a flag, so that scripts that read "stated" keep working.
        Subcommand->add_flag("--format", ShowFormat, "Say which page a stated file holds: \"stated (strong)\" "
                                                     "or \"stated (classic)\"");
    }

    int Run() override {
        const auto files = ListFiles(Options.Paths, Options.Recursive);
        TReport report(Options.Quiet, files.size());
        bool allStated = true;
        ForEachFile(files, report, [&](const TFileItem& file) {
            // A file that cannot be read is not a page without a password: it is a problem of its own.
            if (const std::string unreadable = UnreadableReason(file.Path); !unreadable.empty()) {
                report.Problem(file.Path, unreadable);
                allStated = false;
                return true;
            }
            const TDetectedFormat format = ProtectedPageFormatOnDisk(file.Path);
            const bool stated = format != TDetectedFormat::None;
            // A damaged page is told in the words `zor restore` would refuse it with.
            bool needsPassword = true;
            if (const std::string refusal = stated ? RestoreRefusalOnDisk(file.Path, needsPassword) : std::string();
                !refusal.empty()) {
                report.Problem(file.Path, refusal);
                allStated = false;
                return true;
            }
            if (!stated) {
                report.Done(file.Path, "not stated");
            } else if (!ShowFormat) {
                report.Done(file.Path, "stated");
            } else {
                report.Done(file.Path, format == TDetectedFormat::Strong ? "stated (strong)" : "stated (classic)");
            }
            allStated = allStated && stated;
            return true;
        });
        return allStated && !report.AnyProblem() ? ExitAllDone : ExitSomeFileFailed;
    }

private:
    TCommonOptions Options;
    bool ShowFormat = false;
};

}  // namespace

std::unique_ptr<TCommand> MakeCheckCommand(CLI::App& app) { return std::make_unique<TCheckCommand>(app); }

}  // namespace zor::cli
