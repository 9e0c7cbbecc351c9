// SPDX-License-Identifier: MIT
// The rows of zor protect's options, and how a command takes them.
#include "page_options.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

#include "path_glob.h"
#include "zor/file_system.h"
#include "zor/page_icon.h"
#include "zor/prompt_language.h"
#include "zor/publisher.h"
#include "zor/strong_page.h"
#include "zor/strong_page_parser.h"

namespace zor::cli {

namespace {

// The masked edit hands over four characters: the digits as typed from the first position, then blanks.
std::string MaskedEditText(std::string digits) {
    // "80" becomes "80" and two blanks. resize would also cut a longer text, but CheckWindowSize
    // has let through four digits at most by the time this runs.
    digits.resize(4, ' ');
    return digits;
}

// 0 to 9999 as the masked edit takes it: one to four digits, nothing else (no sign, no base prefix).
std::string CheckWindowSize(const std::string& text) {
    static const std::regex digits("^[0-9]{1,4}$");
    // An empty string means accepted, as CLI11 expects of a validator; any other text is the
    // reason shown. The Check functions below keep to the same convention. Leading zeros pass:
    // "0080" is taken and reaches the setting as typed, while "10000" and "+80" are refused.
    return std::regex_match(text, digits) ? std::string() : std::string("a window size is 0 to 9999, in digits");
}

// The memo holds lines separated by CR LF. A text file's own final line end is not part of
// the comments; a line break at the end of --comments is kept, as the memo keeps one typed there.
std::string MemoText(std::string text, bool dropFinalLineEnd) {
    if (dropFinalLineEnd) {
        // CR LF is tried first, so that the pair goes as one line end; testing for the LF alone
        // would leave a stray CR behind. Just one line end is dropped: "a\n\n" keeps its first
        // break and ends as "a\r\n".
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
            text.resize(text.size() - 2);
        } else if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
    }
    std::string memo;
    memo.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, not in the memo, so a break that already is CR LF gets no
        // second CR: "a\nb\r\nc" becomes "a\r\nb\r\nc". The test for i == 0 keeps a text that
        // starts with LF from reading before its first character. A CR on its own is copied as it
        // is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) memo.push_back('\r');
        memo.push_back(text[i]);
    }
    return memo;
}

// "M:S" with minutes 1 to 10 and seconds 0 to 59, as the window's spin edits allow.
std::string CheckTimer(const std::string& text) {
    static const std::regex timer("^([0-9]{1,2}):([0-9]{1,2})$");
    std::smatch match;
    if (std::regex_match(text, match, timer)) {
        // The pattern allows two digits at most in each group, so stoi can neither fail nor
        // overflow here. The ranges are judged on the numbers, so "05:07" passes, while "0:30" and
        // "11:00" match the pattern and are still refused.
        const int minutes = std::stoi(match[1]);
        const int seconds = std::stoi(match[2]);
        if (minutes >= 1 && minutes <= 10 && seconds >= 0 && seconds <= 59) return {};
    }
    return "the timer is M:S with minutes 1 to 10 and seconds 0 to 59";
}

std::string CheckLanguage(const std::string& tag) {
    // A null result means that the tag is not among the prompt's languages; the refusal then lists
    // the known tags, so that the user can choose one.
    if (FindPromptLanguage(tag) != nullptr) return {};
    return "the prompt has no language " + tag + "; it speaks " + KnownPromptLanguageTags();
}

// The owner's words are shown as typed, up to a length that keeps the prompt a prompt.
std::string CheckOwnText(const std::string& text) {
    const std::string problem = PromptOwnTextProblem(text);
    // PromptOwnTextProblem gives the end of a sentence, which gets its subject here. An empty
    // problem is passed on bare, since a prefix would turn acceptance into a refusal.
    return problem.empty() ? problem : "the text " + problem;
}

std::string CheckRemember(const std::string& value) {
    // Scratch values: a check only judges the text, and ApplyRemember parses it again into the
    // settings.
    TRememberMode mode{};
    std::uint32_t days = 0;
    return ReadRememberChoice(value, mode, days)
               ? std::string()
               : "takes off, session or a number of days from 1 to 365, not \"" + value + "\"";
}

// Parses straight into the settings. The refusal matters when the values are taken as given, where
// no check ran before: it reuses the check's wording behind the option's name, as in "--remember
// takes off, session or a number of days...".
std::string ApplyRemember(TProtectChoices& choices, const std::string& value) {
    TProtectSettings& settings = choices.Settings;
    return ReadRememberChoice(value, settings.Remember, settings.RememberDays) ? std::string()
                                                                               : "--remember " + CheckRemember(value);
}

// The field is a template argument, so each instance is a plain function that a row of the
// constexpr table can point to. It returns a reference because CLI11 writes the parsed flag
// directly into that field; the choices must therefore outlive the parse.
template <bool TProtectSettings::*Setting>
bool& SettingFlag(TProtectChoices& choices) {
    return choices.Settings.*Setting;
}

template <bool TProtectChoices::*Choice>
bool& ChoiceFlag(TProtectChoices& choices) {
    return choices.*Choice;
}

// CLI11 parses the number straight into this field. The limits stand in the option's row and are
// enforced only in a checked reading.
std::uint32_t& IterationsChoice(TProtectChoices& choices) { return choices.Iterations; }

// The list itself is handed to CLI11, so a repeated option gathers its values there during the
// parse, without a step in Apply.
template <std::vector<std::string> TProtectChoices::*Choice>
std::vector<std::string>& TextsChoice(TProtectChoices& choices) {
    return choices.*Choice;
}

// Called for each pattern as it is parsed, so a malformed GLOB stops the command line before the
// patterns are used.
std::string CheckPattern(const std::string& pattern) { return PathGlobProblem(pattern); }

// Stores the text unchanged and cannot fail. It still returns a string, because the Apply
// functions report a problem as text and an empty one means success.
template <std::string TProtectSettings::*Setting>
std::string SetText(TProtectChoices& choices, const std::string& value) {
    choices.Settings.*Setting = value;
    return {};
}

template <std::string TProtectChoices::*Choice>
std::string SetChoice(TProtectChoices& choices, const std::string& value) {
    choices.*Choice = value;
    return {};
}

// For a value that CheckWindowSize took. The reading that takes values as given uses SetText on
// the same field instead, which adds no blanks.
template <std::string TProtectSettings::*Setting>
std::string SetWindowSize(TProtectChoices& choices, const std::string& value) {
    choices.Settings.*Setting = MaskedEditText(value);
    return {};
}

// The spin edits' texts: plain numbers, from a value CheckTimer took.
std::string SetTimer(TProtectChoices& choices, const std::string& value) {
    // CheckTimer has matched the value, so there is a colon and both sides are digits; without
    // that check substr and stoi could go wrong. The trip through a number drops leading zeros:
    // "05:07" gives the minutes "5" and the seconds "7".
    const std::size_t colon = value.find(':');
    choices.Settings.ViewTimer = true;
    choices.Settings.TimerMinutes = std::to_string(std::stoi(value.substr(0, colon)));
    choices.Settings.TimerSeconds = std::to_string(std::stoi(value.substr(colon + 1)));
    return {};
}

// No check ran before this one, so the colon is looked for here. Both sides are kept as typed,
// without ranges or conversion: "0:3" gives "0" and "3", a timer of three seconds that CheckTimer
// would refuse.
std::string SetTimerAsGiven(TProtectChoices& choices, const std::string& value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) return "--timer takes M:S";
    choices.Settings.ViewTimer = true;
    choices.Settings.TimerMinutes = value.substr(0, colon);
    choices.Settings.TimerSeconds = value.substr(colon + 1);
    return {};
}

std::string SetComments(TProtectChoices& choices, const std::string& value) {
    choices.Settings.InsertComments = true;
    // Bare LFs become CR LF and a final break stays: "Hi\n" is stored as "Hi\r\n".
    choices.Settings.CommentsText = MemoText(value, false);
    return {};
}

// Stores the text untouched. SetCommentsFile also ends here, with a text it has already put into
// the memo's form, so no line ends may be changed at this point.
std::string SetCommentsAsGiven(TProtectChoices& choices, const std::string& value) {
    choices.Settings.InsertComments = true;
    choices.Settings.CommentsText = value;
    return {};
}

bool ReadBytes(const std::string& path, std::string& bytes) {
    // Binary mode keeps the library from translating line ends, which the callers treat themselves
    // or pass on byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    // With an empty file nothing is inserted, which sets the fail bit of `text` and not of `in`;
    // the file therefore counts as read, with empty bytes.
    text << in.rdbuf();
    bytes = std::move(text).str();
    return !in.bad();
}

// The icon file's bytes into `bytes`, read as far as the limit allows; "" or why they cannot be the
// prompt's icon (a file read whole only when its size is within the limit).
std::string ReadIcon(const std::string& path, std::string& bytes) {
    std::error_code error;
    auto file = fs::TFile::Open(path, fs::TOpenMode::ReadOnlyShared, error);
    if (!file) return "cannot read the icon file " + path + ": " + error.message();
    try {
        // A negative size is raised to 0 before the cast, since as an unsigned number it would
        // become enormous.
        const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(file->Size(), 0));
        // Judged before the buffer is made, so that a file over the limit costs neither the memory
        // nor the read.
        if (std::string problem = PageIconSizeProblem(size); !problem.empty())
            return "the icon file " + path + " " + problem;
        bytes.assign(static_cast<std::size_t>(size), '\0');
        // Cut to the count that was read: a file that shrank after its size was taken would
        // otherwise leave zero bytes at the end of the image.
        bytes.resize(file->ReadFromStart(bytes.data(), bytes.size()));
    } catch (const std::system_error& failure) {
        return "cannot read the icon file " + path + ": " + failure.code().message();
    }
    // The content is judged after the read, so `bytes` may already be filled when a problem is
    // returned. Callers go by the returned text, not by whether `bytes` is empty.
    const std::string problem = PageIconProblem(bytes);
    return problem.empty() ? problem : "the icon file " + path + " " + problem;
}

// Reads the file and drops the bytes, so that a bad icon is refused during the parse. SetIcon
// reads and judges it again when the choices are applied, so a file changed in between is held to
// the same rules.
std::string CheckIcon(const std::string& path) {
    std::string bytes;
    return ReadIcon(path, bytes);
}

std::string SetIcon(TProtectChoices& choices, const std::string& path) {
    return ReadIcon(path, choices.Settings.PromptIcon);
}

// This row has no Check, so an unreadable file is reported by Apply, after the parse. The file's
// own final line end goes: a file holding "Hi\r\n" gives the comments "Hi".
std::string SetCommentsFile(TProtectChoices& choices, const std::string& path) {
    std::string text;
    if (!ReadBytes(path, text)) return "cannot read the comments file " + path;
    return SetCommentsAsGiven(choices, MemoText(std::move(text), true));
}

// The file's bytes, line ends and all, reach the engine as the test wrote them.
std::string SetCommentsFileAsGiven(TProtectChoices& choices, const std::string& path) {
    std::string text;
    if (!ReadBytes(path, text)) return "cannot read the comments file " + path;
    return SetCommentsAsGiven(choices, text);
}

using enum TOptionScope;
using enum TOptionValue;

// For rows that mean something only on the strong page: naming either of these options together
// with such a row is refused by the parser, as with --lang and --classic.
constexpr std::array<std::string_view, 2> StrongOnly = {"--classic", "--only-crypt"};

// The order of the rows carries meaning. A row named in Needs must stand before the row that needs
// it, text values are applied from top to bottom, and a row's index is also its place in the
// reader's Values and Options. Value decides which function a row must fill in: Flag, Number,
// Apply or Texts. ApplyAsGiven is set where the unchecked reading must store something other than
// Apply would. Rows of scope Run are offered in the checked reading only.
constexpr TPageOption Rows[] = {
    {.Names = "--only-crypt",
     .Scope = Page,
     .Value = Flag,
     .Help = "No password: the page decodes itself when it loads",
     .Excludes = {"--password-file", "--random-password"},
     .Flag = SettingFlag<&TProtectSettings::OnlyCrypt>},
    // With a password the page is strong unless --classic asks for the page of earlier versions.
    {.Names = "--classic",
     .Scope = Page,
     .Value = Flag,
     .Help = "Write the classic page (keeps casual visitors out only; files up to 640 KiB) instead of the strong one "
             "(AES-256-GCM; files up to 256 MiB), each limit with the add-ons",
     .Flag = ChoiceFlag<&TProtectChoices::Classic>},
    {.Names = "--iterations",
     .Scope = Page,
     .Value = Number,
     .TypeName = "N",
     .Help = "PBKDF2 iterations of the strong page's key (fewer than 600000 warn: easier to guess)",
     .Excludes = StrongOnly,
     .Number = IterationsChoice,
     .Least = StrongMinimumIterations,
     .Most = StrongMaximumIterations},
    {.Names = "--site",
     .Scope = Run,
     .Value = Text,
     .TypeName = "FILE",
     .Help = "The site file: the strong pages' salt, iterations and key slots (made on first use, no secret in it), "
             "so that the pages of one site protected in separate runs open with one unlock",
     .Excludes = StrongOnly,
     .Apply = SetChoice<&TProtectChoices::SiteFile>},
    // The strong page's prompt: its language and the owner's words.
    {.Names = "--lang",
     .Scope = Page,
     .Value = Text,
     .TypeName = "TAG",
     .Help = "The prompt's language, a BCP 47 tag (default: the page's <html lang>, else the visitor's browser's)",
     .Excludes = StrongOnly,
     .Check = CheckLanguage,
     .Apply = SetText<&TProtectSettings::PromptLanguage>},
    {.Names = "--title",
     .Scope = Page,
     .Value = Text,
     .TypeName = "TEXT",
     .Help = "The prompt's title and heading, in every language",
     .Excludes = StrongOnly,
     .Check = CheckOwnText,
     .Apply = SetText<&TProtectSettings::PromptTitle>},
    {.Names = "--instructions",
     .Scope = Page,
     .Value = Text,
     .TypeName = "TEXT",
     .Help = "A paragraph under the heading, line breaks kept (whom to ask for the password)",
     .Excludes = StrongOnly,
     .Check = CheckOwnText,
     .Apply = SetText<&TProtectSettings::PromptInstructions>},
    {.Names = "--button",
     .Scope = Page,
     .Value = Text,
     .TypeName = "TEXT",
     .Help = "The prompt's button, in every language",
     .Excludes = StrongOnly,
     .Check = CheckOwnText,
     .Apply = SetText<&TProtectSettings::PromptButton>},
    // Inline, so that a visit asks the server for no favicon.ico.
    {.Names = "--icon",
     .Scope = Page,
     .Value = Text,
     .TypeName = "FILE",
     .Help = "The prompt's icon: a PNG, ICO, GIF, WebP or SVG image of at most 64 KiB, inlined into every page "
             "(default: an empty icon, so that the browser asks the server for none)",
     .Excludes = StrongOnly,
     .Check = CheckIcon,
     .Apply = SetIcon},
    // What the visitor's browser keeps of a right password, and the credit line (off unless asked).
    {.Names = "--credit",
     .Scope = Page,
     .Value = Flag,
     .Help = "The strong page carries the \"powered by Zor-html\" line",
     .Excludes = StrongOnly,
     .Flag = SettingFlag<&TProtectSettings::CreditLine>},
    {.Names = "--remember",
     .Scope = Page,
     .Value = Text,
     .TypeName = "off|session|DAYS",
     .Help = "What the browser keeps after the right password: off (ask on every page), session (unlock once per "
             "browser session) or DAYS (1 to 365: also offer \"Remember me\")",
     .Default = "session",
     .Excludes = StrongOnly,
     .Check = CheckRemember,
     .Apply = ApplyRemember},
    // Who may show the page in a frame: by default a page framed by another site shows no prompt.
    {.Names = "--allow-framing",
     .Scope = Page,
     .Value = Flag,
     .Help = "The strong page asks for its password also inside a frame of another site (by default it only offers "
             "to open in a window of its own there)",
     .Excludes = StrongOnly,
     .Flag = SettingFlag<&TProtectSettings::AllowFraming>},

    {.Names = "--new-window",
     .Scope = Page,
     .Value = Flag,
     .Help = "Show the page in a new window",
     .Flag = SettingFlag<&TProtectSettings::NewWindow>},
    // The page tool takes the masked edit's text as the test wrote it.
    {.Names = "--width",
     .Scope = Page,
     .Value = Text,
     .TypeName = "N",
     .Help = "Width of the new window (0 to 9999)",
     .Needs = "--new-window",
     .Check = CheckWindowSize,
     .Apply = SetWindowSize<&TProtectSettings::WindowWidth>,
     .ApplyAsGiven = SetText<&TProtectSettings::WindowWidth>},
    {.Names = "--height",
     .Scope = Page,
     .Value = Text,
     .TypeName = "N",
     .Help = "Height of the new window (0 to 9999)",
     .Needs = "--new-window",
     .Check = CheckWindowSize,
     .Apply = SetWindowSize<&TProtectSettings::WindowHeight>,
     .ApplyAsGiven = SetText<&TProtectSettings::WindowHeight>},
    {.Names = "--toolbar",
     .Scope = Page,
     .Value = Flag,
     .Help = "The new window has a toolbar",
     .Needs = "--new-window",
     .Flag = SettingFlag<&TProtectSettings::ShowToolbar>},
    {.Names = "--location",
     .Scope = Page,
     .Value = Flag,
     .Help = "The new window has a location bar",
     .Needs = "--new-window",
     .Flag = SettingFlag<&TProtectSettings::ShowLocation>},
    {.Names = "--status",
     .Scope = Page,
     .Value = Flag,
     .Help = "The new window has a status bar",
     .Needs = "--new-window",
     .Flag = SettingFlag<&TProtectSettings::ShowStatus>},
    {.Names = "--menubar",
     .Scope = Page,
     .Value = Flag,
     .Help = "The new window has a menu bar",
     .Needs = "--new-window",
     .Flag = SettingFlag<&TProtectSettings::ShowMenubar>},
    {.Names = "--scrollbars",
     .Scope = Page,
     .Value = Flag,
     .Help = "The new window has scroll bars",
     .Needs = "--new-window",
     .Flag = SettingFlag<&TProtectSettings::ShowScrollbars>},
    {.Names = "--resizable",
     .Scope = Page,
     .Value = Flag,
     .Help = "The new window can be resized",
     .Needs = "--new-window",
     .Flag = SettingFlag<&TProtectSettings::AllowResize>},
    {.Names = "--fullscreen",
     .Scope = Page,
     .Value = Flag,
     .Help = "The page's window fills the screen",
     .Flag = SettingFlag<&TProtectSettings::Fullscreen>},

    // The page tool's comments reach the engine byte for byte, line ends included.
    {.Names = "--comments",
     .Scope = Page,
     .Value = Text,
     .TypeName = "TEXT",
     .Help = "Show TEXT in an alert when the page opens",
     .Apply = SetComments,
     .ApplyAsGiven = SetCommentsAsGiven},
    {.Names = "--comments-file",
     .Scope = Page,
     .Value = Text,
     .TypeName = "FILE",
     .Help = "The comments' text from FILE",
     .Excludes = {"--comments"},
     .Apply = SetCommentsFile,
     .ApplyAsGiven = SetCommentsFileAsGiven},

    {.Names = "--no-context-menu",
     .Scope = Page,
     .Value = Flag,
     .Help = "The page shows no context menu",
     .Flag = SettingFlag<&TProtectSettings::DisableRightButton>},
    {.Names = "--no-selection",
     .Scope = Page,
     .Value = Flag,
     .Help = "The page's text cannot be selected",
     .Flag = SettingFlag<&TProtectSettings::DisableTextSelection>},
    {.Names = "--no-status-text",
     .Scope = Page,
     .Value = Flag,
     .Help = "The page keeps the status bar empty",
     .Flag = SettingFlag<&TProtectSettings::DisableStatusBarText>},
    // The timer counts down in the status bar. The page tool takes any M:S: a test waits seconds, not minutes.
    {.Names = "--timer",
     .Scope = Page,
     .Value = Text,
     .TypeName = "M:S",
     .Help = "Leave the page after M:S (minutes 1 to 10, seconds 0 to 59)",
     .Excludes = {"--no-status-text"},
     .Check = CheckTimer,
     .Apply = SetTimer,
     .ApplyAsGiven = SetTimerAsGiven},
    {.Names = "--timer-url",
     .Scope = Page,
     .Value = Text,
     .TypeName = "URL",
     .Help = "Where the page goes when the time is up",
     .Default = PublisherHomePage,
     .Needs = "--timer",
     .Apply = SetText<&TProtectSettings::TimerUrl>},

    {.Names = "--no-backup",
     .Scope = Run,
     .Value = Flag,
     .Help = "Keep no copy of the file under NAME.BAK",
     .Flag = ChoiceFlag<&TProtectChoices::NoBackup>},
    {.Names = "--keep-date",
     .Scope = Run,
     .Value = Flag,
     .Help = "Give the page the date and time the file had",
     .Flag = SettingFlag<&TProtectSettings::KeepDateTime>},
    {.Names = "--any-name",
     .Scope = Run,
     .Value = Flag,
     .Help = "Also protect a named file whose name does not end in .html or .htm",
     .Flag = ChoiceFlag<&TProtectChoices::AnyName>},
    {.Names = "-o,--output",
     .Scope = Run,
     .Value = Text,
     .TypeName = "DIR",
     .Help = "Write the pages into DIR under the same names; with -r every other file too, sealed under the "
             "site's key (no .BAK, no link), so that DIR can be published; the files stay as they are",
     .Apply = SetChoice<&TProtectChoices::OutputFolder>},
    // What a copy of the site (-r -o) holds besides pages and sealed files.
    {.Names = "--public",
     .Scope = Run,
     .Value = Texts,
     .TypeName = "GLOB",
     .Help = "With -o: copy the files that GLOB matches as they are, unsealed (not pages); GLOB is matched against "
             "the name below the folder given: * within a folder, ** across folders, ?, [a-z]; repeatable",
     .Check = CheckPattern,
     .Texts = TextsChoice<&TProtectChoices::PublicPatterns>},
    {.Names = "--exclude",
     .Scope = Run,
     .Value = Texts,
     .TypeName = "GLOB",
     .Help = "With -o: leave the files that GLOB matches out of DIR, pages too (before --public); repeatable",
     .Check = CheckPattern,
     .Texts = TextsChoice<&TProtectChoices::ExcludePatterns>},
    {.Names = "--overwrite",
     .Scope = Run,
     .Value = Flag,
     .Help = "With -o: replace files in DIR that are neither pages nor sealed files zor wrote (else they are left "
             "as they are and the run fails)",
     .Flag = ChoiceFlag<&TProtectChoices::Overwrite>},
    {.Names = "--prune",
     .Scope = Run,
     .Value = Flag,
     .Help = "With -r -o: remove the pages and sealed files in DIR that no file of the site stands for any more",
     .Flag = ChoiceFlag<&TProtectChoices::Prune>},
};

}  // namespace

// A view of the static table, valid for the whole run. RowIsComplete compares addresses within
// that table, so it must be given a row from here and not a copy.
std::span<const TPageOption> PageOptions() { return Rows; }

bool RowIsComplete(const TPageOption& option) {
    // The needed option must be the full Names of an earlier row, since the reader looks it up
    // while it is still adding options. --width passes because --new-window stands above it; a row
    // moved above the one it needs would not.
    const bool needed = option.Needs.empty() || std::ranges::any_of(Rows, [&](const TPageOption& other) {
                            return other.Names == option.Needs && &other < &option;
                        });
    switch (option.Value) {
        case TOptionValue::Flag:
            return needed && option.Flag != nullptr;
        case TOptionValue::Number:
            // With Least above Most the range check would accept no number at all.
            return needed && option.Number != nullptr && option.Least <= option.Most && !option.TypeName.empty();
        case TOptionValue::Text:
            return needed && option.Apply != nullptr && !option.TypeName.empty();
        case TOptionValue::Texts:
            return needed && option.Texts != nullptr && !option.TypeName.empty();
    }
    // Reached only when Value is none of the kinds above, and such a row is not complete.
    return false;
}

// Adds the rows to the command. Flags, numbers and lists are bound to the fields of `choices`, so
// the parse fills them in; single texts land in Values and wait for Apply. CLI11 keeps references
// to both, so `choices` and this reader must live until the parse is over, and Values gets its
// full size at the start because growing it later would move the strings.
TPageOptionReader::TPageOptionReader(CLI::App& command, TProtectChoices& choices, TReading reading)
    : Choices(choices), Reading(reading), Values(PageOptions().size()), Options(PageOptions().size(), nullptr) {
    const bool checked = reading == TReading::Checked;
    for (std::size_t row = 0; row < PageOptions().size(); ++row) {
        const TPageOption& option = PageOptions()[row];
        // The row's slot in Options stays null, which keeps the indexes in step with the table and
        // tells Apply to pass over it.
        if (!checked && option.Scope != TOptionScope::Page) continue;
        const std::string names(option.Names);
        const std::string help(option.Help);
        CLI::Option* added = nullptr;
        switch (option.Value) {
            case TOptionValue::Flag:
                added = command.add_flag(names, option.Flag(choices), help);
                break;
            case TOptionValue::Number:
                added =
                    command.add_option(names, option.Number(choices), help)->type_name(std::string(option.TypeName));
                if (checked) added->check(CLI::Range(option.Least, option.Most));
                // Copies the value the field has now into the help text, so `choices` must hold
                // its defaults before the reader is built.
                added->capture_default_str();
                break;
            case TOptionValue::Text:
                // Kept aside instead of going to a setting, because the row's Apply may still have
                // to convert it, read a file or set further fields.
                added = command.add_option(names, Values[row], help)->type_name(std::string(option.TypeName));
                // Only the text that the help shows. It sets nothing: when --remember is not
                // given, Apply skips the row and the setting keeps the value it had, whatever is
                // written here.
                if (!option.Default.empty()) added->default_str(std::string(option.Default));
                if (checked && option.Check != nullptr) added->check(CLI::Validator(option.Check, ""));
                break;
            case TOptionValue::Texts:
                // One value each time: "--public a.css site" leaves site to the paths.
                added = command.add_option(names, option.Texts(choices), help)
                            ->type_name(std::string(option.TypeName))
                            ->allow_extra_args(false);
                if (checked && option.Check != nullptr) added->check(CLI::Validator(option.Check, ""));
                break;
        }
        Options[row] = added;
        // The unchecked reading ends here for a row: options may then be combined freely, and
        // --width is taken without --new-window.
        if (!checked) continue;
        for (const std::string_view name : option.Excludes) {
            // A row may name fewer exclusions than there is room for, as --comments-file does; the
            // unused places are empty.
            if (name.empty()) continue;
            // A name that the command does not have, or has not added yet, is passed over without
            // an error. That lets --only-crypt name password options that are not rows of this
            // table, but they count only if the command added them before this reader. CLI11 notes
            // an exclusion on both options, so it is enough for the later one to name it.
            if (CLI::Option* other = command.get_option_no_throw(std::string(name))) added->excludes(other);
        }
        // Unlike the lookup for exclusions, get_option throws when the name is unknown, so a
        // needed row placed too late in the table fails as soon as the command is set up.
        if (!option.Needs.empty()) added->needs(command.get_option(std::string(option.Needs)));
    }
}

// To be called after the parse, also when no text option was given, because the page format is
// settled here too. Returns the first problem, or an empty string.
std::string TPageOptionReader::Apply() const {
    std::string firstProblem;
    for (std::size_t row = 0; row < PageOptions().size(); ++row) {
        const TPageOption& option = PageOptions()[row];
        // Rows that the parse has already stored, rows that were not offered and options that were
        // not given are skipped, so a setting nobody named keeps its value.
        if (option.Value != TOptionValue::Text || Options[row] == nullptr || Options[row]->count() == 0) continue;
        // Falls back to Apply where a row has no separate function, so the unchecked reading still
        // gets the refusals made there, such as those for --icon and --remember.
        auto apply =
            Reading == TReading::AsGiven && option.ApplyAsGiven != nullptr ? option.ApplyAsGiven : option.Apply;
        // The call stands in the initializer, so it runs for each given option even after one has
        // failed; only the first problem is kept. The order is the table's, not the command
        // line's: in the unchecked reading, --comments-file replaces the text of --comments
        // wherever the two were typed.
        if (std::string problem = apply(Choices, Values[row]); firstProblem.empty()) firstProblem = std::move(problem);
    }
    // Classic is a flag that the parse writes, so the format can be derived from it only now. It
    // is set even when a problem is returned.
    Choices.Settings.Format = Choices.Classic ? TPageFormat::Classic : TPageFormat::Strong;
    return firstProblem;
}

}  // namespace zor::cli
