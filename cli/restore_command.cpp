// SPDX-License-Identifier: MIT
// zor restore: the original page back from a protected one, as the window's uninstall page does.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "command.h"
#include "common_options.h"
#include "each_file.h"
#include "exit_status.h"
#include "file_list.h"
#include "page_on_disk.h"
#include "password_source.h"
#include "report.h"
#include "stale_temporaries.h"
#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/restore.h"
#include "zor/strong_page.h"

namespace zor::cli {

namespace {

// The message, and why where the engine knows it: "not possible open file (permission denied)".
std::string ProblemText(const TRestoreOutcome& outcome) { return zor::ProblemText(outcome.Message, outcome.Cause); }

class TRestoreCommand final : public TCommand {
public:
    explicit TRestoreCommand(CLI::App& app) {
        Subcommand = app.add_subcommand("restore", "Write the original page back in place of a protected page");
        AddCommonOptions(*Subcommand, Options);
        AddPasswordOptions(*Subcommand, Password, false);
        Subcommand->add_flag("--no-backup", NoBackup, "Keep no copy of the protected page under NAME.BAK");
    }

    int Run() override {
        // A wrong password is told apart by the page itself, so it is asked for once only.
        TPasswordSource passwords(Password, TPromptKind::Once);
        const auto files = ListFiles(Options.Paths, Options.Recursive);
        TReport report(Options.Quiet, files.size());
        const bool finished = ForEachFile(files, report, [&](const TFileItem& file) {
            Stale.SweepBeside(file.Path, report);
            if (file.FoundInFolder && !IsProtectedPageOnDisk(file.Path)) {
                report.Done(file.Path, "skipped (not a protected page)");
                return true;
            }
            // Read the page first: a damaged page is told without asking, an "only crypt" page needs no password.
            bool needsPassword = true;
            if (const std::string refusal = RestoreRefusalOnDisk(file.Path, needsPassword); !refusal.empty()) {
                report.Problem(file.Path, refusal);
                return true;
            }
            std::string password;
            if (needsPassword && !passwords.GetTypedFor(report, password)) return false;
            const TRestoreOutcome outcome = RestoreFile(file.Path, password, !NoBackup, Keys);
            if (outcome.Kind == TRestoreKind::Restored) {
                report.Done(file.Path, outcome.Message);
            } else {
                report.Problem(file.Path, ProblemText(outcome));
            }
            return true;
        });
        if (!finished) return ExitWrongUsage;
        return report.ExitStatus();
    }

private:
    TCommonOptions Options;
    TPasswordOptions Password;
    bool NoBackup = false;
    TStaleTemporaries Stale;
    // The pages of one protect run share a salt: one derivation opens them all.
    TStrongKeyCache Keys;
};

}  // namespace

std::unique_ptr<TCommand> MakeRestoreCommand(CLI::App& app) { return std::make_unique<TRestoreCommand>(app); }

}  // namespace zor::cli
