// SPDX-License-Identifier: MIT
// zor protect: each file protected exactly as "go!" protects the chosen file in the window.
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>

#include "command.h"
#include "common_options.h"
#include "each_file.h"
#include "exit_status.h"
#include "file_list.h"
#include "page_on_disk.h"
#include "password_source.h"
#include "report.h"
#include "site_copy.h"
#include "site_salt.h"
#include "stale_temporaries.h"
#include "zor/content_buffer.h"
#include "zor/file_system.h"
#include "zor/password_strength.h"
#include "zor/problem.h"
#include "zor/prompt_language.h"
#include "zor/protect_job.h"
#include "zor/publisher.h"
#include "zor/settings.h"
#include "zor/strong_page_parser.h"
#include "zor/strong_page_writer.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

// The masked edit hands over four characters: the digits as typed from the first position, then blanks.
std::string MaskedEditText(std::string digits) {
    digits.resize(4, ' ');
    return digits;
}

// 0 to 9999 as the masked edit takes it: one to four digits, nothing else (no sign, no base prefix).
std::string CheckWindowSize(const std::string& text) {
    static const std::regex digits("^[0-9]{1,4}$");
    return std::regex_match(text, digits) ? std::string() : std::string("a window size is 0 to 9999, in digits");
}

// The memo holds lines separated by CR LF. A text file's own final line end is not part of
// the comments; a line break at the end of --comments is kept, as the memo keeps one typed there.
std::string MemoText(std::string text, bool dropFinalLineEnd) {
    if (dropFinalLineEnd) {
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
            text.resize(text.size() - 2);
        } else if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
    }
    std::string memo;
    memo.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) memo.push_back('\r');
        memo.push_back(text[i]);
    }
    return memo;
}

// "M:S" with minutes 1 to 10 and seconds 0 to 59, as the window's spin edits allow.
const std::regex TimerPattern("^([0-9]{1,2}):([0-9]{1,2})$");

std::string CheckTimer(const std::string& text) {
    std::smatch match;
    if (std::regex_match(text, match, TimerPattern)) {
        const int minutes = std::stoi(match[1]);
        const int seconds = std::stoi(match[2]);
        if (minutes >= 1 && minutes <= 10 && seconds >= 0 && seconds <= 59) return {};
    }
    return "the timer is M:S with minutes 1 to 10 and seconds 0 to 59";
}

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

std::string CheckLanguage(const std::string& tag) {
    if (FindPromptLanguage(tag) != nullptr) return {};
    return "the prompt has no language " + tag + "; it speaks " + KnownPromptLanguageTags();
}

// The owner's words are shown as typed, up to a length that keeps the prompt a prompt.
std::string CheckOwnText(const std::string& text) {
    const std::string problem = PromptOwnTextProblem(text);
    return problem.empty() ? problem : "the text " + problem;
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

// How long a run waits for a folder another run works in before it leaves the file.
constexpr int FolderLockWaitMilliseconds = 1000;

// The refusal's text, and why where the engine knows it: "file not choose (permission denied)".
std::string ProblemText(const ProtectOutcome& outcome) { return zor::ProblemText(outcome.Message, outcome.Cause); }

class TProtectCommand final : public TCommand {
public:
    explicit TProtectCommand(CLI::App& app) {
        CLI::App& c = *(Subcommand = app.add_subcommand(
                            "protect", "Put a password on each page, in place, as the window's \"go!\" does"));
        AddCommonOptions(c, Options);
        CLI::Option* passwordFile = AddPasswordOptions(c, Password, true);
        CLI::Option* onlyCrypt =
            c.add_flag("--only-crypt", Settings.OnlyCrypt, "No password: the page decodes itself when it loads");
        onlyCrypt->excludes(passwordFile);
        if (CLI::Option* random = c.get_option_no_throw("--random-password")) onlyCrypt->excludes(random);
        // With a password the page is strong unless --classic asks for the page of earlier versions.
        CLI::Option* classic = c.add_flag("--classic", Classic,
                                          "Write the classic page (keeps casual visitors out only) instead of "
                                          "the strong one (AES-256-GCM)");
        IterationsOption =
            c.add_option("--iterations", Iterations,
                         "PBKDF2 iterations of the strong page's key (fewer than 600000 warn: easier to guess)")
                ->type_name("N")
                ->check(CLI::Range(StrongMinimumIterations, StrongMaximumIterations))
                ->capture_default_str()
                ->excludes(classic)
                ->excludes(onlyCrypt);
        c.add_option("--site", SiteFilePath,
                     "Keep the strong pages' salt and iterations in FILE (made on first use, no secret in it), "
                     "so that the pages of one site protected in separate runs open with one unlock")
            ->type_name("FILE")
            ->excludes(classic)
            ->excludes(onlyCrypt);
        // The strong page's prompt: its language and the owner's words.
        const auto strongOnly = [&](CLI::Option* option) { option->excludes(classic)->excludes(onlyCrypt); };
        strongOnly(c.add_option("--lang", Settings.PromptLanguage,
                                "The prompt's language, a BCP 47 tag (default: the page's <html lang>, else "
                                "the visitor's browser's)")
                       ->type_name("TAG")
                       ->check(CLI::Validator(CheckLanguage, "")));
        strongOnly(c.add_option("--title", Settings.PromptTitle, "The prompt's title and heading, in every language")
                       ->type_name("TEXT")
                       ->check(CLI::Validator(CheckOwnText, "")));
        strongOnly(c.add_option("--instructions", Settings.PromptInstructions,
                                "A paragraph under the heading, line breaks kept (whom to ask for the password)")
                       ->type_name("TEXT")
                       ->check(CLI::Validator(CheckOwnText, "")));
        strongOnly(c.add_option("--button", Settings.PromptButton, "The prompt's button, in every language")
                       ->type_name("TEXT")
                       ->check(CLI::Validator(CheckOwnText, "")));
        // What the visitor's browser keeps of a right password, and the credit line (off unless asked).
        Settings.CreditLine = false;
        strongOnly(
            c.add_flag("--credit", Settings.CreditLine, "The strong page carries the \"powered by Zor-html\" line"));
        strongOnly(c.add_option_function<std::string>(
                        "--remember",
                        [this](const std::string& value) {
                            ReadRememberChoice(value, Settings.Remember, Settings.RememberDays);
                        },
                        "What the browser keeps after the right password: off (ask on every page), session "
                        "(unlock once per browser session) or DAYS (1 to 365: also offer \"Remember me\")")
                       ->type_name("off|session|DAYS")
                       ->default_str("session")
                       ->check(CLI::Validator(
                           [](const std::string& value) {
                               TRememberMode mode{};
                               std::uint32_t days = 0;
                               return ReadRememberChoice(value, mode, days)
                                          ? std::string()
                                          : "takes off, session or a number of days from 1 to 365, not \"" + value +
                                                "\"";
                           },
                           "")));

        CLI::Option* newWindow = c.add_flag("--new-window", Settings.NewWindow, "Show the page in a new window");
        c.add_option("--width", Width, "Width of the new window (0 to 9999)")
            ->type_name("N")
            ->check(CLI::Validator(CheckWindowSize, ""))
            ->needs(newWindow);
        c.add_option("--height", Height, "Height of the new window (0 to 9999)")
            ->type_name("N")
            ->check(CLI::Validator(CheckWindowSize, ""))
            ->needs(newWindow);
        c.add_flag("--toolbar", Settings.ShowToolbar, "The new window has a toolbar")->needs(newWindow);
        c.add_flag("--location", Settings.ShowLocation, "The new window has a location bar")->needs(newWindow);
        c.add_flag("--status", Settings.ShowStatus, "The new window has a status bar")->needs(newWindow);
        c.add_flag("--menubar", Settings.ShowMenubar, "The new window has a menu bar")->needs(newWindow);
        c.add_flag("--scrollbars", Settings.ShowScrollbars, "The new window has scroll bars")->needs(newWindow);
        c.add_flag("--resizable", Settings.AllowResize, "The new window can be resized")->needs(newWindow);
        c.add_flag("--fullscreen", Settings.Fullscreen, "The page's window fills the screen");

        CLI::Option* comments =
            c.add_option("--comments", CommentsText, "Show TEXT in an alert when the page opens")->type_name("TEXT");
        CLI::Option* commentsFile = c.add_option("--comments-file", CommentsFile, "The comments' text from FILE")
                                        ->type_name("FILE")
                                        ->excludes(comments);
        CommentsGiven = comments;
        CommentsFileGiven = commentsFile;

        c.add_flag("--no-context-menu", Settings.DisableRightButton, "The page shows no context menu");
        c.add_flag("--no-selection", Settings.DisableTextSelection, "The page's text cannot be selected");
        CLI::Option* noStatusText =
            c.add_flag("--no-status-text", Settings.DisableStatusBarText, "The page keeps the status bar empty");
        CLI::Option* timer =
            c.add_option("--timer", Timer, "Leave the page after M:S (minutes 1 to 10, seconds 0 to 59)")
                ->type_name("M:S")
                ->check(CLI::Validator(CheckTimer, ""));
        timer->excludes(noStatusText);  // the timer counts down in the status bar
        Settings.TimerUrl = std::string(PublisherHomePage);
        c.add_option("--timer-url", Settings.TimerUrl, "Where the page goes when the time is up")
            ->type_name("URL")
            ->needs(timer)
            ->capture_default_str();

        c.add_flag("--no-backup", NoBackup, "Keep no copy of the file under NAME.BAK");
        c.add_flag("--keep-date", Settings.KeepDateTime, "Give the page the date and time the file had");
        c.add_flag("--any-name", AnyName, "Also protect a named file whose name does not end in .html or .htm");
        c.add_option("-o,--output", OutputFolder,
                     "Write the pages into DIR under the same names; with -r every other file too, as it is (no "
                     ".BAK, no link), so that DIR can be published; the files stay as they are")
            ->type_name("DIR");
    }

    int Run() override {
        if (!CompleteSettings()) return ExitWrongUsage;
        Password.RandomFormat = Settings.Format;
        TPasswordSource passwords(Password, TPromptKind::Twice);
        const auto files = ListSiteFiles(Options.Paths, Options.Recursive, OutputFolder, SiteFilePath);
        TReport report(Options.Quiet, files.size());
        if (!SiteFilePath.empty()) {
            if (const int status = UseSiteFile(report); status != ExitAllDone) return status;
        }
        if (!Settings.OnlyCrypt && !Classic && Iterations < StrongRecommendedIterations) {
            report.Note("warning: " + WithThousands(Iterations) +
                        " iterations make the pages easier to guess than the recommended " +
                        WithThousands(StrongRecommendedIterations));
        }
        std::set<std::string> outputsUsed;
        TProtectRun run;
        const bool finished = ForEachFile(files, report, [&](const TFileItem& file) {
            if (file.SymbolicLink) {
                Tell(file.Path, "skipped (symbolic link)", false);
                return true;
            }
            if (file.Backup) {
                Tell(file.Path, "left out (a backup)", false);
                return true;
            }
            if (!AnyName && !file.FoundInFolder && !LooksLikeHtmlName(file.Path) && Exists(file.Path)) {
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
            if (file.Other) return CopyInto(file, place, report, run, outputsUsed);
            if (OutputFolder.empty()) {
                Stale.SweepBeside(place.Path, report, place.Folder ? file.Path : std::string());
                // Another run working in the folder would protect the same files with another password.
                if (!LockFolderOf(place.Path, file, report)) return true;
            }
            // The window offers no "go!" for a page that is protected already; markers alone are not a page.
            if (HoldsProtectedPage(place.Path)) {
                // A copy of the site takes it as it is.
                if (file.FoundInFolder && !OutputFolder.empty()) return CopyInto(file, place, report, run, outputsUsed);
                Tell(file.Path, "skipped (already protected)", false);
                return true;
            }
            TProtectSettings settings = Settings;
            // The job looks at the file before the password: one it cannot open is refused
            // as "file not choose" without a password being asked for.
            if (!settings.OnlyCrypt && CanOpen(place.Path) && !passwords.GetFor(report, settings.Password)) {
                return false;
            }
            if (!settings.OnlyCrypt && passwords.Obtained()) WarnOfWeakPassword(passwords, settings, report);
            if (UsesStrongPage(settings) && passwords.Obtained()) UseStrongKey(passwords, settings, files, report);
            if (OutputFolder.empty()) {
                ProtectInPlace(file, place, settings, report, run);
            } else {
                ProtectIntoFolder(file, place, settings, report, run, outputsUsed);
            }
            if (run.Waiting() >= PagesPerCommit) Commit(run, report);
            return true;
        });
        Commit(run, report);
        if (BackupsKept) {
            report.Note(
                "the unprotected originals are kept beside the pages as NAME.BAK; do not publish them "
                "(use -o DIR to write a copy of the site to publish)");
        }
        if (!finished) return ExitWrongUsage;
        return report.ExitStatus();
    }

private:
    bool CompleteSettings() {
        if (CommentsGiven->count() > 0) {
            Settings.InsertComments = true;
            Settings.CommentsText = MemoText(CommentsText, false);
        } else if (CommentsFileGiven->count() > 0) {
            std::ifstream in(CommentsFile, std::ios::binary);
            if (!in) {
                static_cast<void>(
                    std::fprintf(stderr, "zor: cannot read the comments file %s\n", CommentsFile.c_str()));
                return false;
            }
            std::ostringstream text;
            text << in.rdbuf();
            Settings.InsertComments = true;
            Settings.CommentsText = MemoText(std::move(text).str(), true);
        }
        Settings.WindowWidth = MaskedEditText(Width);
        Settings.WindowHeight = MaskedEditText(Height);
        if (!Timer.empty()) {
            const auto colon = Timer.find(':');
            Settings.ViewTimer = true;
            // The spin edits' texts: plain numbers.
            Settings.TimerMinutes = std::to_string(std::stoi(Timer.substr(0, colon)));
            Settings.TimerSeconds = std::to_string(std::stoi(Timer.substr(colon + 1)));
        }
        Settings.MakeBak = !NoBackup && OutputFolder.empty();
        Settings.Format = Classic ? TPageFormat::Classic : TPageFormat::Strong;
        return true;
    }

    // A file protected in place must open for writing as the window's probe opens it; one
    // protected into a folder only for reading.
    bool CanOpen(const std::string& path) const {
        std::int64_t size = 0;
        if (OutputFolder.empty()) return ProbeFileSize(path, size);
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
            typed, UsesStrongPage(settings) ? std::optional<std::uint32_t>(Iterations) : std::nullopt);
        if (warning) report.Note("warning: " + *warning);
    }

    // The site file's salt and iterations for every strong page of the run; the file is made on
    // first use. A file that is no site file stops the run before anything is written.
    int UseSiteFile(TReport& report) {
        TSiteFile site;
        bool created = false;
        std::string problem;
        if (!LoadOrCreateSiteFile(SiteFilePath, Iterations, site, created, problem)) {
            report.Refusal("zor: " + problem + "; nothing was written");
            return ExitSomeFileFailed;
        }
        if (!created && IterationsOption->count() > 0 && Iterations != site.Iterations) {
            report.Refusal("zor: the site file " + SiteFilePath + " keeps " + std::to_string(site.Iterations) +
                           " iterations for its pages; leave out --iterations or give that number");
            return ExitWrongUsage;
        }
        if (created)
            report.Note(SiteFilePath + ": a new site file; protect every page of this site with --site " +
                        SiteFilePath);
        Iterations = site.Iterations;
        Site = site;
        return ExitAllDone;
    }

    // One derivation for the whole run: every page shares the salt and key, each draws its nonce.
    void UseStrongKey(TPasswordSource& passwords, TProtectSettings& settings, const std::vector<TFileItem>& files,
                      TReport& report) {
        if (!StrongKey) {
            std::string typed, problem;
            // Obtained already, so this cannot fail; an empty password is left to the job to refuse.
            if (!passwords.GetTyped(typed, problem) || typed.empty()) return;
            StrongKey =
                Site ? DeriveStrongKey(typed, Site->Iterations, Site->Salt) : KeyJoiningFolder(typed, files, report);
        }
        settings.StrongKey = StrongKey;
    }

    // Without a site file, pages written where strong pages stand already join their site when
    // the password opens them (their salt and iterations: one unlock opens all), and are said to
    // form a site of their own when it does not.
    TStrongKey KeyJoiningFolder(const std::string& typed, const std::vector<TFileItem>& files, TReport& report) const {
        const std::optional<TSitePage> found = FindSitePage(files, OutputFolder);
        if (!found) return DeriveStrongKey(typed, Iterations);
        const TStrongPage& page = found->Page;
        if (IterationsOption->count() == 0 || Iterations == page.Iterations) {
            TStrongKey key = DeriveStrongKey(typed, page.Iterations, page.Salt);
            auto plain = std::make_unique<TContentBuffer>();
            std::size_t length = 0;
            if (OpenStrongPage(page, key, *plain, length)) {
                report.Note("the pages join the site of " + found->Path +
                            ", which opens with the same password: one unlock opens them all");
                return key;
            }
        }
        report.Note(found->Path +
                    " opens with another password or iteration count: these pages form a site of their own");
        return DeriveStrongKey(typed, Iterations);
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
        Tell(file.Path, std::move(doneText), true, place);
    }

    // Lines on standard output keep the order of the files, so they wait with the pages.
    void Tell(const std::string& path, std::string text, bool hasPage, const TWorkPlace& place = {}) {
        Waiting.push_back({path, std::move(text), hasPage, {place.Folder, place.OutputFolder}});
    }

    void Commit(TProtectRun& run, TReport& report) {
        const std::vector<std::error_code> errors = run.Commit();
        std::size_t page = 0;
        for (const TWaitingLine& line : Waiting) {
            const std::error_code error = line.HasPage && page < errors.size() ? errors[page] : std::error_code();
            if (line.HasPage) ++page;
            if (error) {
                report.Problem(line.Path, error.message());
            } else {
                // In place, every page written has its backup.
                if (line.HasPage && Settings.MakeBak) BackupsKept = true;
                report.Done(line.Path, line.Text);
            }
        }
        Waiting.clear();
        Locks.ReleaseAll();
    }

    // A file that is no page to write goes into the output folder as it is.
    bool CopyInto(const TFileItem& file, const TWorkPlace& place, TReport& report, TProtectRun& run,
                  std::set<std::string>& outputsUsed) {
        TOutputFolderState state{Stale, Locks, outputsUsed};
        TWorkPlace output;
        std::string shown;
        if (CopyIntoFolder(file, place, OutputFolder, state, report, run, output, shown)) {
            Tell(file.Path, "copied into " + shown, true, output);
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
        std::string target = path;
        try {
            target = fs::ResolveSymbolicLinks(path);
        } catch (const std::system_error&) {
            return true;  // a loop of links: the job refuses the file
        }
        std::error_code error;
        if (Locks.Lock(fs::DirectoryOf(target), FolderLockWaitMilliseconds, error)) return true;
        report.Problem(file.Path, ReasonText(error));
        return false;
    }

    void ProtectInPlace(const TFileItem& file, const TWorkPlace& place, const TProtectSettings& settings,
                        TReport& report, TProtectRun& run) {
        std::uint32_t chosenFileDate = LastWriteOf(place.Path);
        Report(file, ProtectFile(place.Path, place.Path, settings, chosenFileDate, run, place.Listed), "protected",
               report, place);
    }

    // The page alone goes into the folder: the file is read where it is, and the page is written
    // beside its name in the folder and renamed to it once complete. Nothing inside the folder is
    // followed: a link there, to a file or on the way to one, is refused and left as it is.
    void ProtectIntoFolder(const TFileItem& file, const TWorkPlace& place, const TProtectSettings& settings,
                           TReport& report, TProtectRun& run, std::set<std::string>& outputsUsed) {
        const std::string target = fs::JoinedPath(OutputFolder, file.Relative);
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
        stdfs::create_directories(OutputFolder, error);  // the folder named is the user's choice, links and all
        if (!fs::OpenFolderBelow(OutputFolder, fs::DirectoryOf(file.Relative), true, *folder, error)) {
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
        Stale.SweepBeside(destination, report, target);
        if (!Locks.Lock(fs::AnchoredPath(*folder, "."), FolderLockWaitMilliseconds, error)) {
            report.Problem(file.Path, ReasonText(error));
            return;
        }
        TWorkPlace output = place;
        output.OutputFolder = folder;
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
        Report(file, ProtectFile(place.Path, destination, settings, chosenFileDate, run, listed),
               "protected into " + target, report, output);
    }

    struct TWaitingLine {
        std::string Path;
        std::string Text;
        bool HasPage = false;  // a page waits in the run for this line
        // The folders the page is read from and renamed in, kept open until then.
        std::shared_ptr<fs::TDescriptor> Folders[2];
    };
    std::vector<TWaitingLine> Waiting;
    TStaleTemporaries Stale;
    fs::TFolderLocks Locks;

    TCommonOptions Options;
    TPasswordOptions Password;
    TProtectSettings Settings;
    std::string Width = "0";
    std::string Height = "0";
    std::string CommentsText;
    std::string CommentsFile;
    CLI::Option* CommentsGiven = nullptr;
    CLI::Option* CommentsFileGiven = nullptr;
    std::string Timer;
    bool NoBackup = false;
    std::string OutputFolder;
    bool Classic = false;
    bool AnyName = false;
    bool StrengthTold = false;
    bool BackupsKept = false;  // a page was written in place beside its NAME.BAK
    std::uint32_t Iterations = StrongDefaultIterations;
    CLI::Option* IterationsOption = nullptr;
    std::string SiteFilePath;
    std::optional<TSiteFile> Site;
    std::optional<TStrongKey> StrongKey;
};

}  // namespace

std::unique_ptr<TCommand> MakeProtectCommand(CLI::App& app) { return std::make_unique<TProtectCommand>(app); }

}  // namespace zor::cli
