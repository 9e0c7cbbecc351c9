// SPDX-License-Identifier: MIT
#pragma once
// zor protect's options, one row each: the page options (what the window offers for a page) and
// the few that say how a run writes its pages. zor protect reads the table, and so does the
// browser tests' page tool, which takes every page option by the same name (and prints them for
// the tests' harness), so that a new page option is one row here beside its engine code, its
// tests and zor(1); documented_options_test.sh holds zor(1) and the completions to the table.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "zor/settings.h"

namespace zor::cli {

// What the options choose: the job's settings, and what zor protect reads further itself.
struct TProtectChoices {
    TProtectChoices() { Settings.CreditLine = false; }  // the strong page's credit line only when asked

    TProtectSettings Settings;
    bool Classic = false;
    std::uint32_t Iterations = StrongDefaultIterations;
    std::string SiteFile;
    std::string OutputFolder;
    bool NoBackup = false;
    bool AnyName = false;
    // A copy of a site (-r -o): the files left in the clear or left out, by pattern, and what may
    // become of the output folder's files.
    std::vector<std::string> PublicPatterns;
    std::vector<std::string> ExcludePatterns;
    bool Overwrite = false;
    bool Prune = false;
};

// Page: what the page is; the page tool takes it. Run: how zor protect writes the pages.
enum class TOptionScope { Page, Run };
enum class TOptionValue { Flag, Number, Text, Texts };  // Texts: a text each time it is given

struct TPageOption {
    std::string_view Names = {};  // as CLI11 takes them: "--lang", "-o,--output"
    TOptionScope Scope = TOptionScope::Page;
    TOptionValue Value = TOptionValue::Flag;
    std::string_view TypeName = {};  // Number and Text: the value's name in the help ("N", "FILE")
    std::string_view Help = {};
    std::string_view Default = {};  // Text: the default the help shows, "" none
    // zor protect's limits, by the names of options added before this one (absent ones left out).
    std::array<std::string_view, 2> Excludes = {};
    std::string_view Needs = {};
    bool& (*Flag)(TProtectChoices&) = nullptr;             // Flag: the setting it turns on
    std::uint32_t& (*Number)(TProtectChoices&) = nullptr;  // Number: the setting, its default shown
    std::uint32_t Least = 0, Most = 0;                     // Number: the range zor protect takes
    // Text: why zor protect refuses the value, "" when it takes it; nullptr takes any.
    std::string (*Check)(const std::string& value) = nullptr;
    // Text: puts the value given into the choices, as zor protect reads it; "" or why it cannot.
    std::string (*Apply)(TProtectChoices&, const std::string& value) = nullptr;
    // Text: as the page tool reads it, exactly as the test wrote it; nullptr: as Apply.
    std::string (*ApplyAsGiven)(TProtectChoices&, const std::string& value) = nullptr;
    std::vector<std::string>& (*Texts)(TProtectChoices&) = nullptr;  // Texts: where the values go

    // "--output" of "-o,--output".
    std::string_view LongName() const { return Names.substr(Names.rfind(',') + 1); }
};

// Every option in the order zor protect's help lists them.
std::span<const TPageOption> PageOptions();

// The row holds what its kind of value needs, and an option it needs is added before it (the
// option tests hold every row to it: a constant expression cannot, as GCC does not take the
// address of a function template's instance as constant under UndefinedBehaviorSanitizer).
bool RowIsComplete(const TPageOption& option);

// Adds the table's options to a command; after parsing, Apply puts the texts given into the
// choices (flags and numbers are bound to them directly).
class TPageOptionReader {
public:
    // Checked: zor protect, every option with its checks and limits. AsGiven: the page tool, the
    // page options only, each value as the test gave it (a test needs what zor would refuse).
    enum class TReading { Checked, AsGiven };

    TPageOptionReader(CLI::App& command, TProtectChoices& choices, TReading reading);

    // "" once every text given is in the choices, else why one could not be.
    std::string Apply() const;

private:
    TProtectChoices& Choices;
    TReading Reading;
    std::vector<std::string> Values;    // one per row, bound to its option
    std::vector<CLI::Option*> Options;  // one per row; nullptr where the command has none
};

}  // namespace zor::cli
