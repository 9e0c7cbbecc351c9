// SPDX-License-Identifier: MIT
#pragma once
// Where a command's password comes from: never the command line, where other users of the
// machine can read it, but a file or standard input, the environment, or the terminal.
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "zor/settings.h"

namespace zor::cli {

struct TPasswordOptions {
    std::string File;  // "-" for standard input
    bool Random = false;
    TPageFormat RandomFormat = TPageFormat::Strong;  // the page a made password is for: its length
    std::string Refused;                             // a --password given on the command line, only ever refused
    // A new password (zor access add) is asked as such, and never read from ZOR_PASSWORD, which
    // holds the current one.
    bool New = false;
};

// --password-file, and with `withRandom` --random-password; returns the --password-file option.
CLI::Option* AddPasswordOptions(CLI::App& command, TPasswordOptions& options, bool withRandom);
// --new-password-file, for a command that gives the site a further password.
void AddNewPasswordOption(CLI::App& command, TPasswordOptions& options);

enum class TPromptKind { Once, Twice };

class TReport;

class TPasswordSource {
public:
    TPasswordSource(const TPasswordOptions& options, TPromptKind prompt) : Options(options), Prompt(prompt) {}

    // The password as the bytes the engine takes (non-ASCII through the page's numbering), asked
    // for or read on first use only. False with `problem` when none can be had.
    bool Get(std::string& passwordBytes, std::string& problem);
    // False until the first Get: that one may prompt on the terminal or print a made password.
    bool Obtained() const { return Typed.has_value(); }
    // Get for a command's file loop: the progress line is wiped before a first prompt, and a
    // password that cannot be had is noted on standard error.
    bool GetFor(TReport& report, std::string& passwordBytes);
    // The same, giving the password as typed, in UTF-8 (what a strong page's key and a restore take).
    bool GetTypedFor(TReport& report, std::string& utf8);

    // Get, giving the password as typed, in UTF-8.
    bool GetTyped(std::string& utf8, std::string& problem);

private:
    bool Obtain(std::string& utf8, std::string& problem);

    TPasswordOptions Options;
    TPromptKind Prompt;
    std::optional<std::string> Typed;
};

}  // namespace zor::cli
