// SPDX-License-Identifier: MIT
// zor restore: the original page back from a protected one, as the window's uninstall page does.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "command.h"
#include "common_options.h"
#include "each_file.h"
#include "exit_status.h"
#include "file_list.h"
#include "left_behind.h"
#include "page_on_disk.h"
#include "password_source.h"
#include "report.h"
#include "stale_temporaries.h"
#include "zor/file_system.h"
#include "zor/problem.h"
#include "zor/restore.h"
#include "zor/strong_key_cache.h"

namespace zor::cli {

namespace {

// As for protect: originals wait under temporary names until this many are ready.
constexpr std::size_t PagesPerCommit = 256;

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
            if (file.SymbolicLink) {
                Tell(file.Path, "skipped (symbolic link)", {});
                return true;
            }
            if (!file.FoundInFolder) {
                std::error_code error;
                if (std::filesystem::is_symlink(file.Path, error) && std::filesystem::exists(file.Path, error)) {
                    report.Note(file.Path + " is a symbolic link: the file it points to is worked on, as named");
                }
            }
            TWorkPlace place;
            std::string problem;
            if (!OpenWorkPlace(file, place, problem)) {
                report.Problem(file.Path, problem);
                return true;
            }
            Stale.SweepBeside(place.Path, report, place.Folder ? file.Path : std::string());
            if (!LockFolderOf(place.Path, file, report)) return true;
            // Looked at for reading only, as check does: a page that is read-only or cannot be read
            // is told with its reason, not passed over as no page.
            if (file.FoundInFolder) {
                std::error_code error;
                std::optional<fs::TFile> opened = fs::TFile::Open(place.Path, fs::TOpenMode::ReadOnlyShared, error);
                if (!opened) {
                    Waiting.push_back({file.Path, UnreadableText(error), false, {}, true});
                    return true;
                }
                if (DetectProtectedPageOpenFile(*opened) == TDetectedFormat::None) {
                    Tell(file.Path, "skipped (not a protected page)", {});
                    return true;
                }
            }
            // Read the page first: a damaged page is told without asking, an "only crypt" page needs no password.
            bool needsPassword = true;
            if (const std::string refusal = RestoreRefusalOnDisk(place.Path, needsPassword); !refusal.empty()) {
                Waiting.push_back({file.Path, refusal, false, {}, true});
                return true;
            }
            std::string password;
            if (needsPassword && !passwords.GetTypedFor(report, password)) return false;
            const std::size_t before = Batch.Size();
            TRestoreOutcome outcome = RestoreFile(place.Path, password, !NoBackup, Keys, Batch, place.Listed);
            if (outcome.Kind == TRestoreKind::Restored) {
                if (!outcome.BackupPath.empty() && place.Folder) {
                    const std::string shown = place.Shown(outcome.BackupPath, file.Path);
                    const std::string::size_type at = outcome.Message.find(outcome.BackupPath);
                    if (at != std::string::npos) outcome.Message.replace(at, outcome.BackupPath.size(), shown);
                }
                Tell(file.Path, outcome.Message, place, Batch.Size() > before);
            } else {
                Refuse(file, outcome);
            }
            if (Batch.Size() >= PagesPerCommit) Commit(report);
            return true;
        });
        Commit(report);
        LeftBehind.Tell(report);
        if (!finished) return ExitWrongUsage;
        return report.ExitStatus();
    }

private:
    struct TWaitingLine {
        std::string Path;
        std::string Text;
        bool HasFile = false;                     // an original waits in the batch for this line
        std::shared_ptr<fs::TDescriptor> Folder;  // the folder it is renamed in, kept open until then
        bool Problem = false;
    };

    void Tell(const std::string& path, std::string text, const TWorkPlace& place, bool hasFile = false) {
        Waiting.push_back({path, std::move(text), hasFile, place.Folder, false});
    }

    // Lines keep the order of the files, so a refusal waits with the others.
    void Refuse(const TFileItem& file, const TRestoreOutcome& outcome) {
        Waiting.push_back({file.Path, ProblemText(outcome), false, {}, true});
    }

    bool LockFolderOf(const std::string& path, const TFileItem& file, TReport& report) {
        std::error_code error;
        // A loop of links locks nothing: the restore refuses the file.
        if (Locks.LockFolderOfFile(path, fs::FolderLockWaitMilliseconds, error)) return true;
        report.Problem(file.Path, ReasonText(error));
        return false;
    }

    // The originals are made durable together and renamed into place, as protect does with pages.
    void Commit(TReport& report) {
        const std::vector<std::error_code> errors = Batch.Commit();
        LeftBehind.Note(Batch.TakeLeftBehind());
        std::size_t index = 0;
        for (const TWaitingLine& line : Waiting) {
            const std::error_code error = line.HasFile && index < errors.size() ? errors[index] : std::error_code();
            if (line.HasFile) ++index;
            if (line.Problem) {
                report.Problem(line.Path, line.Text);
            } else if (error == fs::MakeError(fs::TFileError::ChangedMeanwhile)) {
                report.Problem(line.Path, TextChangedWhileRestored);
            } else if (error) {
                report.Problem(line.Path, "not put in place (" + ReasonText(error) + "); left as it is");
            } else {
                report.Done(line.Path, line.Text);
            }
        }
        Waiting.clear();
        Locks.ReleaseAll();
    }

    std::vector<TWaitingLine> Waiting;
    fs::TReplacementBatch Batch;
    TLeftBehind LeftBehind;
    fs::TFolderLocks Locks;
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
