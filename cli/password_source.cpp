// SPDX-License-Identifier: MIT
#include "password_source.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>

#include "report.h"
#include "terminal_prompt.h"
#include "zor/password.h"
#include "zor/random_password.h"

namespace zor::cli {

namespace {

constexpr const char* PasswordVariable = "ZOR_PASSWORD";
constexpr const char* PasswordOptionRefusal =
    "--password is not accepted: the password never comes from the command line; use --password-file, "
    "ZOR_PASSWORD or the prompt";

// The first line of the stream, its line end (LF or CR LF) dropped.
std::string FirstLine(std::istream& in) {
    // An empty or unreadable stream leaves the line empty, which GetTyped then refuses.
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// The options are bound by reference, so `options` must outlive the parsing of the command. The
// file option is returned so that the caller can set further limits against it.
CLI::Option* AddPasswordOptions(CLI::App& command, TPasswordOptions& options, bool withRandom) {
    CLI::Option* file = command
                            .add_option("--password-file", options.File,
                                        "Read the password from the first line of FILE (- for standard input)")
                            ->type_name("FILE");
    if (withRandom) {
        command
            .add_flag("--random-password", options.Random,
                      "Make a password (20 characters for the strong page, 5 to 9 for the classic "
                      "one) and print it once on standard output")
            ->excludes(file);
    }
    // Only there to say why a password on the command line is refused; --help does not offer it.
    command.add_option("--password", options.Refused, "Refused: the password is never taken from the command line")
        ->group("")
        ->type_name("")
        ->each([](const std::string&) {
            // Not a ValidationError, which CLI11 would prefix with the option's name.
            throw CLI::ParseError(PasswordOptionRefusal, CLI::ExitCodes::ValidationError);
        });
    command.footer(
        "The password is read from --password-file, else from the environment variable ZOR_PASSWORD, "
        "else asked on the terminal without echo. It is never taken from the command line.\n");
    return file;
}

void AddNewPasswordOption(CLI::App& command, TPasswordOptions& options) {
    // Set when the option is added, whether or not it is given: it makes Obtain pass over
    // ZOR_PASSWORD and ask with the new password's prompts.
    options.New = true;
    command
        .add_option("--new-password-file", options.File,
                    "Read the new password from the first line of FILE (- for standard input, the line after "
                    "the current password's when that comes from there too)")
        ->type_name("FILE");
}

// Tries the sources in a fixed order, file, made password, environment, terminal, and the first
// that applies decides: if it fails, the next is not tried. An empty password still counts as
// obtained here; GetTyped refuses it.
bool TPasswordSource::Obtain(std::string& utf8, std::string& problem) {
    if (!Options.File.empty()) {
        if (Options.File == "-") {
            // Takes one line and leaves the rest in std::cin, so a second source that also reads
            // "-" gets the line after it. The current password must therefore be obtained before
            // the new one.
            utf8 = FirstLine(std::cin);
            return true;
        }
        std::ifstream in(Options.File, std::ios::binary);
        if (!in) {
            problem = "cannot read the password file " + Options.File + ": " + std::strerror(errno);
            return false;
        }
        utf8 = FirstLine(in);
        return true;
    }
    if (Options.Random) {
        try {
            utf8 = RandomPassword(Options.RandomFormat);
        } catch (const std::exception& failure) {
            problem = std::string("cannot make a password: ") + failure.what();
            return false;
        }
        // Printed once, alone on its line, so that a script can take it from the first line. A
        // password that could not be printed would lock the pages for good: no page is written.
        if (std::fprintf(stdout, "%s\n", utf8.c_str()) < 0 || std::fflush(stdout) != 0) {
            // The stream is buffered, so a full disk or a closed pipe may show only at the flush;
            // that is why both calls are checked before the password is used.
            problem = std::string("cannot print the made password on standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // A variable that is set but empty is taken too, so it ends in GetTyped's refusal and not in a
    // prompt.
    if (const char* fromEnvironment = std::getenv(PasswordVariable); fromEnvironment != nullptr && !Options.New) {
        utf8 = fromEnvironment;
        return true;
    }
    if (!ReadLineWithoutEcho(Options.New ? "New password: " : "Password: ", utf8, problem)) {
        // Depends on how ReadLineWithoutEcho words its problem: if that text changes, this test
        // must change with it, or the user is not told of --new-password-file.
        if (Options.New && problem.starts_with("no password given")) {
            problem = "no new password given and no terminal to ask on: use --new-password-file FILE";
        }
        return false;
    }
    // Only a typed password is asked for again; one from a file, the environment or RandomPassword
    // has returned above.
    if (Prompt == TPromptKind::Twice) {
        std::string again;
        if (!ReadLineWithoutEcho(Options.New ? "New password again: " : "Password again: ", again, problem))
            return false;
        if (again != utf8) {
            problem = "the two passwords typed differ";
            return false;
        }
    }
    return true;
}

// Keeps the first password obtained and gives it to every later call, so a run over many files
// prompts, prints or reads standard input once. A second read of "-" would take the next line as
// the password.
bool TPasswordSource::GetTyped(std::string& utf8, std::string& problem) {
    if (!Typed) {
        // Read into a local, so a failed or empty attempt leaves Typed unset: Obtained() stays
        // false and a later call tries again.
        std::string typed;
        if (!Obtain(typed, problem)) return false;
        // Wrong usage, told once: a page must have a password (--only-crypt is the way without).
        if (typed.empty()) {
            problem = Options.New ? "the new password is empty" : "the password is empty";
            return false;
        }
        Typed = std::move(typed);
    }
    utf8 = *Typed;
    return true;
}

bool TPasswordSource::Get(std::string& passwordBytes, std::string& problem) {
    std::string utf8;
    if (!GetTyped(utf8, problem)) return false;
    // Typed keeps the UTF-8 form and the bytes are made from it at each call, so Get and GetTyped
    // can be mixed in any order.
    passwordBytes = PasswordBytesFromUtf8(utf8);
    return true;
}

bool TPasswordSource::GetTypedFor(TReport& report, std::string& utf8) {
    // Only while nothing is held yet can GetTyped write to the terminal; later calls answer from
    // Typed and leave the progress line alone.
    if (!Obtained()) report.ClearProgress();
    std::string problem;
    if (GetTyped(utf8, problem)) return true;
    // The problem is told here, so a caller that gets false need only stop, without a message of
    // its own.
    report.Note(problem);
    return false;
}

// Goes through GetTypedFor, not Get, so that the progress line and the note are dealt with in one
// place.
bool TPasswordSource::GetFor(TReport& report, std::string& passwordBytes) {
    std::string utf8;
    if (!GetTypedFor(report, utf8)) return false;
    passwordBytes = PasswordBytesFromUtf8(utf8);
    return true;
}

}  // namespace zor::cli
