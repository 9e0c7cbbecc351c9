// SPDX-License-Identifier: MIT
#include "password_source.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <istream>
#include <string>
#include <string_view>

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

// A password file is one line of text; more than this is some other file named by mistake, or a
// device that never ends (/dev/zero), read no further than needed to tell.
constexpr std::size_t PasswordLineLimit = std::size_t{64} * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Every byte belongs to a well-formed UTF-8 sequence (no overlong forms, surrogates or values
// above U+10FFFF).
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at++]);
        if (lead < 0x80) continue;
        std::size_t more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the first continuation byte's range
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        for (std::size_t k = 0; k < more; ++k, ++at) {
            if (at >= text.size()) return false;
            const auto next = static_cast<unsigned char>(text[at]);
            if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) return false;
        }
    }
    return true;
}

// The first line of the stream as the password, its line end (LF or CR LF) and a UTF-8
// byte-order mark before it dropped. Read a byte at a time up to the line end, so that standard
// input or a FIFO is not waited on beyond it. `source` names where it comes from in a refusal.
bool ReadPasswordLine(std::istream& in, const std::string& source, std::string& line, std::string& problem) {
    line.clear();
    char byte = 0;
    while (in.get(byte) && byte != '\n') {
        if (line.size() == PasswordLineLimit) {
            problem = source + " is too long: its first line is over 64 KiB";
            return false;
        }
        line.push_back(byte);
    }
    if (in.bad()) {
        problem = "cannot read " + source + ": " + std::strerror(errno);
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, ByteOrderMark.size(), ByteOrderMark) == 0) line.erase(0, ByteOrderMark.size());
    if (!IsUtf8(line)) {
        problem = source + " is not UTF-8 text";
        return false;
    }
    return true;
}

}  // namespace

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
    options.New = true;
    command
        .add_option("--new-password-file", options.File,
                    "Read the new password from the first line of FILE (- for standard input, the line after "
                    "the current password's when that comes from there too)")
        ->type_name("FILE");
}

bool TPasswordSource::Obtain(std::string& utf8, std::string& problem) {
    if (!Options.File.empty()) {
        if (Options.File == "-") return ReadPasswordLine(std::cin, "the password on standard input", utf8, problem);
        std::ifstream in(Options.File, std::ios::binary);
        if (!in) {
            problem = "cannot read the password file " + Options.File + ": " + std::strerror(errno);
            return false;
        }
        return ReadPasswordLine(in, "the password file " + Options.File, utf8, problem);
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
            problem = std::string("cannot print the made password on standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (const char* fromEnvironment = std::getenv(PasswordVariable); fromEnvironment != nullptr && !Options.New) {
        utf8 = fromEnvironment;
        return true;
    }
    if (!ReadLineWithoutEcho(Options.New ? "New password: " : "Password: ", utf8, problem)) {
        if (Options.New && problem.starts_with("no password given")) {
            problem = "no new password given and no terminal to ask on: use --new-password-file FILE";
        }
        return false;
    }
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

bool TPasswordSource::GetTyped(std::string& utf8, std::string& problem) {
    if (!Typed) {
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
    passwordBytes = PasswordBytesFromUtf8(utf8);
    return true;
}

bool TPasswordSource::GetTypedFor(TReport& report, std::string& utf8) {
    if (!Obtained()) report.ClearProgress();
    std::string problem;
    if (GetTyped(utf8, problem)) return true;
    report.Note(problem);
    return false;
}

bool TPasswordSource::GetFor(TReport& report, std::string& passwordBytes) {
    std::string utf8;
    if (!GetTypedFor(report, utf8)) return false;
    passwordBytes = PasswordBytesFromUtf8(utf8);
    return true;
}

}  // namespace zor::cli
