// SPDX-License-Identifier: MIT
// Writes protected pages for the browser tests with the engine.
//
//   zor_testpage --in original.html --out page.html [options]
//   zor_testpage --print-alphabet
//   zor_testpage --print-room [options]     (content bytes that fit beside these options' add-ons)
//
// The page options are zor protect's, by the same names and with the same default (the strong
// page unless --classic), so that a test reads as a use of zor. Where a test needs what zor
// would refuse, the tool takes it as it stands: any --timer M:S (a test waits seconds, not
// minutes), window sizes as the masked edit's text, and a --comments-file whose bytes (line
// ends included) reach the engine exactly as the test wrote them. --iterations defaults to the
// fewest zor accepts, to keep the browsers' derivation short.
//
// The password comes from the environment variable ZOR_TEST_PASSWORD (UTF-8), never from the
// command line.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/page_writer.h"
#include "zor/settings.h"
#include "zor/strong_page.h"

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return std::move(bytes).str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The whole run: its own catch tells what writing the page met, main what nothing foresaw
// (memory exhausted while the options are set up).
int WriteTestPage(int argc, char** argv) {
    CLI::App app{"Writes a protected page for the browser tests"};
    bool printAlphabet = false;
    bool printRoom = false;
    std::string inputPath;
    std::string outputPath;
    std::string commentsPath;
    zor::TProtectSettings settings;

    app.add_flag("--print-alphabet", printAlphabet, "Print the cipher alphabet and exit");
    app.add_flag("--print-room", printRoom, "Print how many content bytes fit beside the add-ons and exit");
    app.add_option("--in", inputPath, "The page to protect")->check(CLI::ExistingFile);
    app.add_option("--out", outputPath, "Where to write the protected page");
    app.add_flag("--only-crypt", settings.OnlyCrypt, "No password: the page decodes itself on load");
    bool classic = false;
    app.add_flag("--classic", classic, "Write the classic page instead of the strong one");
    app.add_flag("--new-window", settings.NewWindow, "Show the content in a new window");
    app.add_option("--width", settings.WindowWidth, "Width text of the new window, as typed");
    app.add_option("--height", settings.WindowHeight, "Height text of the new window, as typed");
    app.add_flag("--toolbar", settings.ShowToolbar);
    app.add_flag("--location", settings.ShowLocation);
    app.add_flag("--status", settings.ShowStatus);
    app.add_flag("--menubar", settings.ShowMenubar);
    app.add_flag("--scrollbars", settings.ShowScrollbars);
    app.add_flag("--resizable", settings.AllowResize);
    app.add_flag("--fullscreen", settings.Fullscreen);
    app.add_option("--comments-file", commentsPath, "Comments shown in an alert, read as bytes")
        ->check(CLI::ExistingFile);
    app.add_flag("--no-context-menu", settings.DisableRightButton);
    app.add_flag("--no-selection", settings.DisableTextSelection);
    app.add_flag("--no-status-text", settings.DisableStatusBarText);
    std::string timer;
    app.add_option("--timer", timer, "Leave for the timer address after M:S");
    app.add_option("--timer-url", settings.TimerUrl);
    std::uint32_t iterations = zor::StrongMinimumIterations;
    app.add_option("--iterations", iterations, "PBKDF2 iterations of the strong page's key")->capture_default_str();
    app.add_option("--lang", settings.PromptLanguage, "The prompt's language");
    app.add_option("--title", settings.PromptTitle, "The prompt's title and heading");
    app.add_option("--instructions", settings.PromptInstructions, "The prompt's instructions");
    app.add_option("--button", settings.PromptButton, "The prompt's button");
    // As zor: no credit line on the strong page unless asked, the key kept for the session.
    settings.CreditLine = false;
    app.add_flag("--credit", settings.CreditLine, "The strong page carries the credit line");
    std::string remember = "session";
    app.add_option("--remember", remember, "off, session or DAYS")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    try {
        if (printAlphabet) {
            std::cout << zor::CipherAlphabet;
            return 0;
        }
        if (!commentsPath.empty()) {
            settings.InsertComments = true;
            settings.CommentsText = ReadBytes(commentsPath);
        }
        if (!timer.empty()) {
            const std::size_t colon = timer.find(':');
            if (colon == std::string::npos) throw std::invalid_argument("--timer takes M:S");
            settings.ViewTimer = true;
            settings.TimerMinutes = timer.substr(0, colon);
            settings.TimerSeconds = timer.substr(colon + 1);
        }
        if (!zor::ReadRememberChoice(remember, settings.Remember, settings.RememberDays)) {
            std::cerr << "--remember takes off, session or DAYS (1 to 365)\n";
            return 2;
        }
        if (!classic) settings.Format = zor::TPageFormat::Strong;  // the add-ons depend on the format
        if (printRoom) {
            std::cout << zor::ContentBufferSize - zor::AddOnsLength(settings) << '\n';
            return 0;
        }
        if (inputPath.empty() || outputPath.empty()) {
            std::cerr << "--in and --out are required\n";
            return 2;
        }
        if (!settings.OnlyCrypt) {
            const char* password = std::getenv("ZOR_TEST_PASSWORD");
            if (password == nullptr || *password == '\0') {
                std::cerr << "set ZOR_TEST_PASSWORD, or use --only-crypt\n";
                return 2;
            }
            settings.Password = zor::PasswordBytesFromUtf8(password);
            if (!classic) {
                settings.Format = zor::TPageFormat::Strong;
                settings.StrongKey = zor::DeriveStrongKey(password, iterations);
            }
        }
        WriteBytes(outputPath, zor::ProtectToString(ReadBytes(inputPath), settings));
    } catch (const std::exception& error) {
        std::cerr << "zor_testpage: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return WriteTestPage(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "zor_testpage: " << error.what() << '\n';
        return 1;
    }
}
