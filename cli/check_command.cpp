// SPDX-License-Identifier: MIT
// zor check: "stated" or "not stated" for each file, as the window shows it.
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
#include "zor/file_system.h"
#include "zor/problem.h"

namespace zor::cli {

namespace {

class TCheckCommand final : public TCommand {
public:
    explicit TCheckCommand(CLI::App& app) {
        Subcommand = app.add_subcommand("check",
                                        "Tell for each file whether it holds a protected page: "
                                        "exit status 0 when every file does, 1 otherwise");
        AddCommonOptions(*Subcommand, Options);
        // Behind a flag, so that scripts that read "stated" keep working.
        Subcommand->add_flag("--format", ShowFormat,
                             "Say which page a stated file holds: \"stated (strong)\" "
                             "or \"stated (classic)\"");
    }

    int Run() override {
        const auto files = ListFiles(Options.Paths, Options.Recursive);
        TReport report(Options.Quiet, files.size());
        bool allStated = true;
        ForEachFile(files, report, [&](const TFileItem& file) {
            if (file.SymbolicLink) {
                report.Done(file.Path, "skipped (symbolic link)");
                return true;
            }
            // Only read, never waited on: a FIFO or a device is "not a regular file", and a file
            // that cannot be read is not a page without a password but a problem of its own.
            std::error_code error;
            auto opened = fs::TFile::Open(file.Path, fs::TOpenMode::ReadOnlyShared, error);
            if (!opened) {
                report.Problem(file.Path, UnreadableText(error));
                allStated = false;
                return true;
            }
            const TDetectedFormat format = DetectProtectedPageOpenFile(*opened);
            const bool stated = format != TDetectedFormat::None;
            // A damaged page is told in the words `zor restore` would refuse it with.
            bool needsPassword = true;
            if (const std::string refusal = stated ? RestoreRefusalOfOpenFile(*opened, needsPassword) : std::string();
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
