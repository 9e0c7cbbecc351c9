// SPDX-License-Identifier: MIT
// zor protect: each file protected exactly as "go!" protects the chosen file in the window.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "command.h"
#include "common_options.h"
#include "copy_rules.h"
#include "each_file.h"
#include "exit_status.h"
#include "file_list.h"
#include "leak_check.h"
#include "left_behind.h"
#include "output_files.h"
#include "page_on_disk.h"
#include "page_options.h"
#include "password_source.h"
#include "report.h"
#include "run_tally.h"
#include "site_copy.h"
#include "site_keys.h"
#include "site_worker.h"
#include "stale_temporaries.h"
#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/password_strength.h"
#include "zor/problem.h"
#include "zor/protect_job.h"
#include "zor/settings.h"
#include "zor/site_access.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_writer.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// The name a page has: it ends in .html or .htm, in any case.
bool LooksLikeHtmlName(const std::string& path) {
    std::string extension = stdfs::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".html" || extension == ".htm";
}

// A missing file is left to the job, which tells that it is missing.
bool Exists(const std::string& path) {
    std::error_code error;
    return stdfs::exists(stdfs::symlink_status(path, error));
}

// The file's last write, as the window reads it when the file is chosen.
std::uint32_t LastWriteOf(const std::string& path) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    if (!file) return 0;
    try {
        return file->LastWriteDos();
    } catch (const std::system_error&) {
        return 0;
    }
}

// Pages wait under temporary names until this many are written, then are made durable together
// and renamed into place; it bounds the files held open and the work lost to a crash.
constexpr std::size_t PagesPerCommit = 256;

// From a file `relative` ('/' between names) below a site's root back to the root: "../" per folder.
std::string WayToRoot(std::string_view relative) {
    std::string way;
    for (const char c : relative) {
        if (c == '/') way += "../";
    }
    return way;
}

// Why a page written could not take its name: a change of the file is told as it is, a refusal of
// the system with what it means for the file.
std::string CommitProblem(const std::error_code& error) {
    if (error.category() == fs::MakeError(fs::TFileError::ChangedMeanwhile).category()) return error.message();
    return "not put in place (" + ReasonText(error) + "); left as it is";
}

// The refusal's text, and why where the engine knows it: "file not choose (permission denied)".
std::string ProblemText(const ProtectOutcome& outcome) { return zor::ProblemText(outcome.Message, outcome.Cause); }

class TProtectCommand final : public TCommand {
public:
    explicit TProtectCommand(CLI::App& app) {
        CLI::App& c = *(Subcommand = app.add_subcommand(
                            "protect", "Put a password on each page, in place, as the window's \"go!\" does"));
        AddCommonOptions(c, Options);
        AddPasswordOptions(c, Password, true);
        // The page options and the run's own, from the one table of them.
        PageOptions.emplace(c, Choices, TPageOptionReader::TReading::Checked);
        IterationsOption = c.get_option("--iterations");
    }

    int Run() override {
        const std::string optionProblem = PageOptions->Apply();
        const auto files = ListSiteFiles(Options.Paths, Options.Recursive, Choices.OutputFolder, Choices.SiteFile);
        TReport report(Options.Quiet, files.size());
        if (!CompleteSettings(report, optionProblem)) return ExitWrongUsage;
        if (Copying() && !CanSealWhatIsSealed(files, report)) return Finish(report, ExitSomeFileFailed);
        if (Copying() && Options.Recursive && !SiteScriptNamesFree(files, Rules, report))
            return Finish(report, ExitSomeFileFailed);
        Password.RandomFormat = Choices.Settings.Format;
        TPasswordSource passwords(Password, TPromptKind::Twice);
        if (!Choices.SiteFile.empty()) {
            if (const int status = UseSiteFile(report); status != ExitAllDone) return status;
        }
        if (!Choices.Settings.OnlyCrypt && !Choices.Classic && Choices.Iterations < StrongRecommendedIterations) {
            report.Note("warning: " + WithThousands(Choices.Iterations) +
                        " iterations make the pages easier to guess than the recommended " +
                        WithThousands(StrongRecommendedIterations));
        }
        CountNamesInTree(files);
        std::set<std::string> outputsUsed;
        TProtectRun run;
        const bool finished = ForEachFile(files, report, [&](const TFileItem& file) {
            if (file.SymbolicLink) {
                Tell(file.Path, "skipped (symbolic link)", false, TFileOutcome::Excluded);
                return true;
            }
            if (file.Backup) {
                Tell(file.Path, "left out (a backup)", false, TFileOutcome::Excluded);
                return true;
            }
            // A run's, or one a killed run left: never part of the site, whatever it holds.
            if (file.Temporary) {
                Tell(file.Path, "left out (named as zor's temporary files are)", false, TFileOutcome::Excluded);
                return true;
            }
            if (Copying() && Options.Recursive && IsWrittenSiteScript(file)) {
                Tell(file.Path, "left out (zor's own script; the copy gets its own)", false, TFileOutcome::Excluded);
                return true;
            }
            if (Copying() && Rules.Excludes(file.Relative)) {
                Tell(file.Path, "left out (--exclude)", false, TFileOutcome::Excluded);
                return true;
            }
            if (!Choices.AnyName && !file.FoundInFolder && !LooksLikeHtmlName(file.Path) && Exists(file.Path)) {
                report.Refusal(file.Path + " does not look like an HTML page (use --any-name)");
                return true;
            }
            TellNamedLink(file, report);
            TWorkPlace place;
            std::string problem;
            if (!OpenWorkPlace(file, place, problem)) {
                report.Problem(file.Path, problem);
                return true;
            }
            if (file.Other) return CopyOther(file, place, report, run, outputsUsed, passwords, files);
            if (Choices.OutputFolder.empty()) {
                Stale.SweepBeside(place.Path, report, place.Folder ? file.Path : std::string());
                // Another run working in the folder would protect the same files with another password.
                if (!LockFolderOf(place.Path, file, report)) return true;
            }
            // The window offers no "go!" for a page that is protected already; markers alone are not a page.
            if (HoldsProtectedPage(place.Path)) {
                // A copy of the site takes it as it is.
                if (file.FoundInFolder && !Choices.OutputFolder.empty())
                    return CopyInto(file, place, report, run, outputsUsed, TFileOutcome::Page);
                Tell(file.Path, "skipped (already protected)", false, TFileOutcome::Excluded);
                return true;
            }
            if (Copying()) NotePageInCopy(file, place, report);
            TProtectSettings settings = Choices.Settings;
            // The job looks at the file before the password: one it cannot open is refused
            // as "file not choose" without a password being asked for.
            if (!settings.OnlyCrypt && CanOpen(place.Path) && !passwords.GetFor(report, settings.Password)) {
                return false;
            }
            if (!settings.OnlyCrypt && passwords.Obtained()) WarnOfWeakPassword(passwords, settings, report);
            if (UsesStrongPage(settings) && passwords.Obtained() && !UseStrongSite(passwords, settings, files, report))
                return false;
            if (Choices.OutputFolder.empty()) {
                ProtectInPlace(file, place, settings, report, run);
            } else {
                // A copy of a site: the page finds the worker of the site's sealed files at its root.
                if (Options.Recursive) settings.SiteRoot = WayToRoot(file.Relative);
                ProtectIntoFolder(file, place, settings, report, run, outputsUsed);
            }
            if (run.Waiting() >= PagesPerCommit) Commit(run, report);
            return true;
        });
        Commit(run, report);
        if (Copying()) FinishCopy(finished, files, report);
        LeftBehind.Tell(report);
        if (BackupsKept) {
            report.Note(
                "the unprotected originals are kept beside the pages as NAME.BAK; do not publish them "
                "(use -o DIR to write a copy of the site to publish)");
        }
        return Finish(report, finished ? report.ExitStatus() : StopStatus);
    }

private:
    // What the options chose, once their texts are read; false when one could not be.
    bool CompleteSettings(TReport& report, const std::string& problem) {
        if (!problem.empty()) {
            report.Refusal("zor: " + problem);
            return false;
        }
        Choices.Settings.MakeBak = !Choices.NoBackup && Choices.OutputFolder.empty();
        const bool copyOptions =
            !Choices.PublicPatterns.empty() || !Choices.ExcludePatterns.empty() || Choices.Overwrite || Choices.Prune;
        if (copyOptions && !Copying()) {
            report.Refusal("zor: --public, --exclude, --overwrite and --prune are for a copy: give -o DIR");
            return false;
        }
        if (Choices.Prune && !Options.Recursive) {
            report.Refusal("zor: --prune takes away what a copy of a whole site no longer has: give -r");
            return false;
        }
        Rules = {Choices.PublicPatterns, Choices.ExcludePatterns};
        return true;
    }

    bool Copying() const { return !Choices.OutputFolder.empty(); }

    // The run's one line at its end; -q leaves it out where nothing was refused.
    int Finish(TReport& report, int status) {
        const std::size_t refused = report.RefusedCount();
        if (!Options.Quiet || refused > 0) report.Note(Tally.Summary(refused, Choices.Prune));
        return status;
    }

    // A file that would be sealed needs a site key, which only strong pages have: with classic
    // pages (or none) each is named and nothing is written.
    bool CanSealWhatIsSealed(const std::vector<TFileItem>& files, TReport& report) {
        if (UsesStrongPage(Choices.Settings)) return true;
        bool any = false;
        for (const TFileItem& file : files) {
            if (!file.Other || !file.Problem.empty() || Rules.Excludes(file.Relative) ||
                Rules.MakesPublic(file.Relative))
                continue;
            report.Problem(file.Path, "cannot be sealed: classic pages have no site key (--public or --exclude it)");
            any = true;
        }
        if (any) report.Note("nothing was written");
        return !any;
    }

    // A page is protected whatever --public says; its text is kept to tell a public file that holds it.
    void NotePageInCopy(const TFileItem& file, const TWorkPlace& place, TReport& report) {
        if (Rules.MakesPublic(file.Relative) && !PublicPageTold) {
            PublicPageTold = true;
            report.Note(file.Path +
                        " is a page: protected all the same, as every page --public matches (--exclude "
                        "leaves a page out)");
        }
        if (!Rules.Public.empty()) IndexPageText(PageText, place.Path, file.Path);
    }

    // A file other than a page: copied as it is where the owner made it public, taken as it is
    // where it is sealed already, else sealed under the site's key, which the password opens.
    bool CopyOther(const TFileItem& file, const TWorkPlace& place, TReport& report, TProtectRun& run,
                   std::set<std::string>& outputsUsed, TPasswordSource& passwords,
                   const std::vector<TFileItem>& files) {
        if (Rules.MakesPublic(file.Relative))
            return CopyInto(file, place, report, run, outputsUsed, TFileOutcome::Public);
        if (StartsAsSealedFile(place.Path))
            return CopyInto(file, place, report, run, outputsUsed, TFileOutcome::Sealed);
        std::error_code error;
        if (!fs::TFile::Open(place.Path, fs::TOpenMode::ReadOnlyShared, error)) {
            report.Problem(file.Path, "not sealed (" + ReasonText(error) + ")");
            return true;
        }
        TProtectSettings settings = Choices.Settings;
        if (!passwords.GetFor(report, settings.Password)) return false;
        if (passwords.Obtained()) WarnOfWeakPassword(passwords, settings, report);
        if (passwords.Obtained() && !UseStrongSite(passwords, settings, files, report)) return false;
        if (!settings.StrongSite) {
            report.Problem(file.Path, TextEnterPassword);
            return true;
        }
        return CopyInto(file, place, report, run, outputsUsed, TFileOutcome::Sealed, &*settings.StrongSite);
    }

    // After the files are in place: the files no longer in the site removed (--prune), the
    // script that opens sealed files, and the public files looked through for the pages' text.
    void FinishCopy(bool finished, const std::vector<TFileItem>& files, TReport& report) {
        if (finished && EndingSignal() == 0 && Choices.Prune && Options.Recursive) {
            std::set<std::string> kept;
            for (const TFileItem& file : files) {
                if (!Rules.Excludes(file.Relative) && !file.Backup) kept.insert(file.Relative);
            }
            PruneOutputFolder(Choices.OutputFolder, kept, Options.Paths, report, Tally);
        }
        if (SealedAny && EndingSignal() == 0) WriteSiteWorker(Choices.OutputFolder, Choices.Overwrite, report);
        WarnOfPublicText(PageText, PublicCopies, Choices.OutputFolder, report);
    }

    // A file protected in place must open for writing as the window's probe opens it; one
    // protected into a folder only for reading.
    bool CanOpen(const std::string& path) const {
        std::int64_t size = 0;
        if (Choices.OutputFolder.empty()) return ProbeFileSize(path, size);
        std::error_code error;
        return fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error).has_value();
    }

    // Once per run, on standard error whatever --quiet says: how soon the password falls to a search.
    void WarnOfWeakPassword(TPasswordSource& passwords, const TProtectSettings& settings, TReport& report) {
        if (StrengthTold) return;
        StrengthTold = true;
        std::string typed, problem;
        if (!passwords.GetTyped(typed, problem) || typed.empty()) return;
        const auto warning = WeakPasswordWarning(
            typed, UsesStrongPage(settings) ? std::optional<std::uint32_t>(Choices.Iterations) : std::nullopt);
        if (warning) report.Note("warning: " + *warning);
    }

    // A site file that is no site file stops the run before anything is written; one that keeps
    // another iteration count than --iterations gives is wrong usage. A missing one is made when
    // the first strong page is written, with the password.
    int UseSiteFile(TReport& report) {
        TSiteFileOnDisk file;
        std::string problem;
        const TSiteFileRead read = ReadSiteFile(Choices.SiteFile, file, problem);
        if (read == TSiteFileRead::Refused) {
            report.Refusal("zor: " + problem + "; nothing was written");
            return ExitSomeFileFailed;
        }
        if (read == TSiteFileRead::Missing) return ExitAllDone;
        const std::uint32_t iterations = file.Site.Access.Iterations;
        if (IterationsOption->count() > 0 && Choices.Iterations != iterations) {
            report.Refusal("zor: the site file " + Choices.SiteFile + " keeps " + std::to_string(iterations) +
                           " iterations for its pages; leave out --iterations or give that number");
            return ExitWrongUsage;
        }
        Choices.Iterations = iterations;
        return ExitAllDone;
    }

    // The site's keys are opened once for the whole run: every page shares the site key and its
    // slots, each draws its nonce. False (the run stops, nothing written) when the password opens
    // no slot of the site file, or the site file cannot be made or read.
    bool UseStrongSite(TPasswordSource& passwords, TProtectSettings& settings, const std::vector<TFileItem>& files,
                       TReport& report) {
        if (!StrongSite) {
            std::string typed, problem;
            // Obtained already, so this cannot fail; an empty password is left to the job to refuse.
            if (!passwords.GetTyped(typed, problem) || typed.empty()) return true;
            if (Choices.SiteFile.empty()) {
                StrongSite = SiteJoiningFolder(typed, files, report);
            } else {
                TSiteKeys keys;
                std::string told;
                if (OpenSiteFile(Choices.SiteFile, typed, Choices.Iterations, keys, told, problem) !=
                    TSiteOpening::Opened) {
                    report.Refusal("zor: " + problem + "; nothing was written");
                    StopStatus = ExitSomeFileFailed;
                    return false;
                }
                if (!told.empty()) report.Note(told);
                StrongSite = std::move(keys);
            }
        }
        settings.StrongSite = StrongSite;
        return true;
    }

    // A site of its own for the run's pages: a fresh salt, one password slot.
    TSiteKeys NewSiteOfRun(const std::string& typed) const {
        TStrongKey key = DeriveStrongKey(typed, Choices.Iterations);
        TSiteKeys site = NewSite(key.Key, Choices.Iterations, key.Salt, "password");
        std::fill(key.Key.begin(), key.Key.end(), std::uint8_t{0});
        return site;
    }

    // Without a site file, pages written where strong pages stand already join their site when
    // the password opens them (its salt, count, site key and slots: one unlock opens all; pages
    // of earlier versions lend their salt and count), and are said to form a site of their own
    // when it does not.
    TSiteKeys SiteJoiningFolder(const std::string& typed, const std::vector<TFileItem>& files, TReport& report) const {
        const std::optional<TSitePage> found = FindSitePage(files, Choices.OutputFolder);
        if (!found) return NewSiteOfRun(typed);
        const TStrongPage& page = found->Page;
        if (IterationsOption->count() == 0 || Choices.Iterations == page.Iterations) {
            TStrongKey key = DeriveStrongKey(typed, page.Iterations, page.Salt);
            std::optional<TSiteKeys> joined;
            if (!page.Slots.empty()) {
                joined = OpenSite(AccessOf(page), key.Key);
            } else {
                TStrongContent plain;
                std::size_t length = 0;
                if (OpenStrongPage(page, key, plain, length))
                    joined = NewSite(key.Key, page.Iterations, page.Salt, "password");
            }
            std::fill(key.Key.begin(), key.Key.end(), std::uint8_t{0});
            if (joined) {
                report.Note("the pages join the site of " + found->Path +
                            ", which opens with the same password: one unlock opens them all");
                return std::move(*joined);
            }
        }
        report.Note(found->Path +
                    " opens with another password or iteration count: these pages form a site of their own");
        return NewSiteOfRun(typed);
    }

    // A done page is told once it stands at its name.
    void Report(const TFileItem& file, const ProtectOutcome& outcome, std::string doneText, TReport& report,
                const TWorkPlace& place) {
        if (outcome.Kind != TOutcomeKind::Done) {
            report.Problem(file.Path, ProblemText(outcome));
            return;
        }
        if (outcome.OtherNames > 0) {
            report.Note(file.Path + " has " + std::to_string(outcome.OtherNames) +
                        (outcome.OtherNames == 1 ? " other name (a hard link), which keeps"
                                                 : " other names (hard links), which keep") +
                        " the unprotected file");
        }
        Tell(file.Path, std::move(doneText), true, TFileOutcome::Page, place);
    }

    // Lines on standard output keep the order of the files, so they wait with the pages.
    void Tell(const std::string& path, std::string text, bool hasPage, TFileOutcome outcome,
              const TWorkPlace& place = {}, std::string relative = {}) {
        Waiting.push_back(
            {path, std::move(text), hasPage, {place.Folder, place.OutputFolder}, outcome, std::move(relative)});
    }

    void Commit(TProtectRun& run, TReport& report) {
        const std::vector<std::error_code> errors = run.Commit();
        ++Generation;  // the pages waiting are no longer there to be given further names
        // Named while the folders the waiting lines hold are still open.
        LeftBehind.Note(run.TakeLeftBehind());
        std::size_t page = 0;
        for (const TWaitingLine& line : Waiting) {
            const std::error_code error = line.HasPage && page < errors.size() ? errors[page] : std::error_code();
            if (line.HasPage) ++page;
            if (error) {
                report.Problem(line.Path, CommitProblem(error));
            } else {
                // In place, every page written has its backup.
                if (line.HasPage && Choices.Settings.MakeBak) BackupsKept = true;
                report.Done(line.Path, line.Text);
                Tally.Count(line.Outcome);
                if (line.Outcome == TFileOutcome::Public) PublicCopies.push_back({line.Path, line.Relative});
                if (line.Outcome == TFileOutcome::Sealed) SealedAny = true;
            }
        }
        Waiting.clear();
        Locks.ReleaseAll();
    }

    // A file that is no page to write goes into the output folder as it is, or sealed with `site`.
    bool CopyInto(const TFileItem& file, const TWorkPlace& place, TReport& report, TProtectRun& run,
                  std::set<std::string>& outputsUsed, TFileOutcome outcome, const TSiteKeys* site = nullptr) {
        TOutputFolderState state{Stale, Locks, outputsUsed, Choices.Overwrite};
        TWorkPlace output;
        std::string shown;
        if (CopyIntoFolder(file, place, Choices.OutputFolder, state, report, run, output, shown, site)) {
            Tell(file.Path, (site ? "sealed into " : "copied into ") + shown, true, outcome, output, file.Relative);
            if (run.Waiting() >= PagesPerCommit) Commit(run, report);
        }
        return true;
    }

    // A file named on the command line is the user's choice even where it is a link: said so.
    void TellNamedLink(const TFileItem& file, TReport& report) const {
        std::error_code error;
        if (file.FoundInFolder || !std::filesystem::is_symlink(file.Path, error)) return;
        // A link that leads nowhere is refused with its own reason.
        if (!std::filesystem::exists(file.Path, error)) return;
        report.Note(file.Path + " is a symbolic link: the file it points to is worked on, as named");
    }

    // The folder a page is written into is locked until the page is in place.
    bool LockFolderOf(const std::string& path, const TFileItem& file, TReport& report) {
        std::error_code error;
        // A loop of links locks nothing: the job refuses the file.
        if (Locks.LockFolderOfFile(path, fs::FolderLockWaitMilliseconds, error)) return true;
        report.Problem(file.Path, ReasonText(error));
        return false;
    }

    using TFileKey = std::pair<std::uint64_t, std::uint64_t>;
    static TFileKey KeyOf(const fs::TFileIdentity& identity) { return {identity.Device, identity.Inode}; }

    // How many names each file found in the tree has there: those past the first show its page.
    void CountNamesInTree(const std::vector<TFileItem>& files) {
        for (const TFileItem& file : files) {
            if (file.Listed && !file.SymbolicLink && !file.Backup && !file.Temporary && !file.Other)
                ++NamesInTree[KeyOf(*file.Listed)];
        }
    }

    // A further name, in the tree, of a file whose page waits in the run (for a copy: for the same
    // place in the site) is given that page when it takes its place, and is not protected again.
    bool ShowsPageOfFirstName(const TFileItem& file, const std::string& target, TProtectRun& run,
                              const std::string& way, const fs::TFileIdentity* expected, const TWorkPlace& place) {
        if (!file.Listed) return false;
        const auto found = FirstNames.find(KeyOf(*file.Listed));
        if (found == FirstNames.end() || found->second.Generation != Generation || found->second.Way != way)
            return false;
        run.AddSecondName(found->second.Page, target, expected);
        Tell(file.Path, "protected (another name of " + found->second.Path + ": it shows the same page)", true,
             TFileOutcome::Page, place);
        return true;
    }

    // The first name of a file with further names in the tree; those are not among the names that
    // keep the unprotected file.
    void NoteFirstName(const TFileItem& file, TProtectRun& run, ProtectOutcome& outcome, const std::string& way) {
        if (outcome.Kind != TOutcomeKind::Done || !file.Listed) return;
        const TFileKey key = KeyOf(*file.Listed);
        const std::size_t names = NamesInTree[key];
        if (names < 2) return;
        FirstNames[key] = {run.Waiting() - 1, Generation, file.Path, way};
        outcome.OtherNames -= std::min<std::uint64_t>(outcome.OtherNames, names - 1);
    }

    void ProtectInPlace(const TFileItem& file, const TWorkPlace& place, const TProtectSettings& settings,
                        TReport& report, TProtectRun& run) {
        if (ShowsPageOfFirstName(file, place.Path, run, {}, place.Listed, place)) return;
        std::uint32_t chosenFileDate = LastWriteOf(place.Path);
        ProtectOutcome outcome = ProtectFile(place.Path, place.Path, settings, chosenFileDate, run, place.Listed);
        NoteFirstName(file, run, outcome, {});
        Report(file, outcome, "protected", report, place);
        LeftBehind.Note(run.TakeLeftBehind());
    }

    // The page alone goes into the folder: the file is read where it is, and the page is written
    // beside its name in the folder and renamed to it once complete. Nothing inside the folder is
    // followed: a link there, to a file or on the way to one, is refused and left as it is.
    void ProtectIntoFolder(const TFileItem& file, const TWorkPlace& place, const TProtectSettings& settings,
                           TReport& report, TProtectRun& run, std::set<std::string>& outputsUsed) {
        const std::string target = fs::JoinedPath(Choices.OutputFolder, file.Relative);
        if (!outputsUsed.insert(stdfs::path(target).lexically_normal().string()).second) {
            report.Problem(file.Path, "another file given goes to the same output name " + target);
            return;
        }
        std::error_code sameError;
        if (stdfs::equivalent(target, file.Path, sameError)) {
            report.Problem(file.Path, "the output would replace the file itself");
            return;
        }
        if (!CanOpen(place.Path)) {
            // Refused as the job refuses it, before a folder is made for it.
            std::uint32_t unused = 0;
            Report(file, ProtectFile(place.Path, target, settings, unused, run), {}, report, place);
            return;
        }
        auto folder = std::make_shared<fs::TDescriptor>();
        std::error_code error;
        if (!OpenOutputFolder(Choices.OutputFolder, fs::DirectoryOf(file.Relative), *folder, error)) {
            report.Problem(file.Path, "cannot write into " + fs::DirectoryOf(target) + " (" + ReasonText(error) +
                                          "); left as it is");
            return;
        }
        const std::string name = fs::FileNameOf(file.Relative);
        if (!fs::MayReplaceName(*folder, name, error)) {
            report.Problem(file.Path,
                           "the output name " + target + " is taken (" + ReasonText(error) + "); left as it is");
            return;
        }
        const std::string destination = fs::AnchoredPath(*folder, name);
        if (!MayReplaceOutput(destination, place.Path, false, target, Choices.Overwrite, file.Path, report)) return;
        Stale.SweepBeside(destination, report, target);
        if (!Locks.Lock(fs::AnchoredPath(*folder, "."), fs::FolderLockWaitMilliseconds, error)) {
            report.Problem(file.Path, ReasonText(error));
            return;
        }
        TWorkPlace output = place;
        output.OutputFolder = folder;
        if (ShowsPageOfFirstName(file, destination, run, settings.SiteRoot.value_or(std::string()), nullptr, output))
            return;
        std::uint32_t chosenFileDate = LastWriteOf(place.Path);
        // The destination is never followed as a link, whether the file was named or found.
        const fs::TFileIdentity* listed = place.Listed;
        fs::TFileIdentity named;
        if (!listed) {
            std::error_code probeError;
            auto source = fs::TFile::Open(place.Path, fs::TOpenMode::ReadOnlyShared, probeError);
            if (source) {
                named = source->Identity();
                listed = &named;
            }
        }
        ProtectOutcome outcome = ProtectFile(place.Path, destination, settings, chosenFileDate, run, listed);
        NoteFirstName(file, run, outcome, settings.SiteRoot.value_or(std::string()));
        Report(file, outcome, "protected into " + target, report, output);
        LeftBehind.Note(run.TakeLeftBehind());
    }

    struct TWaitingLine {
        std::string Path;
        std::string Text;
        bool HasPage = false;  // a page waits in the run for this line
        // The folders the page is read from and renamed in, kept open until then.
        std::shared_ptr<fs::TDescriptor> Folders[2];
        TFileOutcome Outcome = TFileOutcome::Page;
        std::string Relative;  // a public copy: its name below the output folder
    };
    std::vector<TWaitingLine> Waiting;
    TLeftBehind LeftBehind;
    // Files with several names in the tree: how many, and the first name's page while it waits.
    struct TFirstName {
        std::size_t Page = 0;
        std::size_t Generation = 0;
        std::string Path;
        std::string Way;  // a copy: the page's way to the site's root
    };
    std::map<TFileKey, std::size_t> NamesInTree;
    std::map<TFileKey, TFirstName> FirstNames;
    std::size_t Generation = 0;  // commits made so far
    TStaleTemporaries Stale;
    fs::TFolderLocks Locks;

    TCommonOptions Options;
    TPasswordOptions Password;
    TProtectChoices Choices;
    std::optional<TPageOptionReader> PageOptions;
    bool StrengthTold = false;
    bool BackupsKept = false;  // a page was written in place beside its NAME.BAK
    CLI::Option* IterationsOption = nullptr;
    // A copy of the site (-o): what becomes of its files, and what the run looks for in the public ones.
    TCopyRules Rules;
    TRunTally Tally;
    TPageTextIndex PageText;
    std::vector<TPublicCopy> PublicCopies;
    bool SealedAny = false;
    bool PublicPageTold = false;
    std::optional<TSiteKeys> StrongSite;
    int StopStatus = ExitWrongUsage;  // the exit status of a run stopped before its end
};

}  // namespace

std::unique_ptr<TCommand> MakeProtectCommand(CLI::App& app) { return std::make_unique<TProtectCommand>(app); }

}  // namespace zor::cli
