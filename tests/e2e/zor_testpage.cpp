// SPDX-License-Identifier: MIT
// Writes protected pages for the browser tests with the engine.
//
//   zor_testpage --in original.html --out page.html [options]   (--strong [--iterations N]: the strong page,
//                                                  --lang, --title-file, --instructions-file, --button-file: its prompt)
//   zor_testpage --print-alphabet
//   zor_testpage --print-room [options]     (content bytes that fit beside these options' add-ons)
//
// The password comes from the environment variable ZOR_TEST_PASSWORD (UTF-8), never from the
// command line. Comments are read from a file so that their bytes (line ends included) reach
// the engine exactly as the test wrote them.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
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

}  // namespace

int main(int argc, char** argv) {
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
    app.add_flag("--no-right-button", settings.DisableRightButton);
    app.add_flag("--no-selection", settings.DisableTextSelection);
    app.add_flag("--no-status-text", settings.DisableStatusBarText);
    app.add_flag("--timer", settings.ViewTimer, "Leave for the timer address after the limit");
    app.add_option("--timer-minutes", settings.TimerMinutes);
    app.add_option("--timer-seconds", settings.TimerSeconds);
    app.add_option("--timer-url", settings.TimerUrl);
    bool strong = false;
    std::uint32_t iterations = zor::StrongMinimumIterations;
    app.add_flag("--strong", strong, "Write the strong page (AES-256-GCM)");
    app.add_option("--iterations", iterations, "PBKDF2 iterations of the strong page's key")->capture_default_str();
    app.add_option("--lang", settings.PromptLanguage, "The prompt's language");
    std::string titlePath, instructionsPath, buttonPath;
    app.add_option("--title-file", titlePath, "The prompt's title, read as UTF-8 bytes")->check(CLI::ExistingFile);
    app.add_option("--instructions-file", instructionsPath, "The prompt's instructions, read as UTF-8 bytes")
        ->check(CLI::ExistingFile);
    app.add_option("--button-file", buttonPath, "The prompt's button, read as UTF-8 bytes")->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    std::optional<zor::TStrongKey> strongKey;
    try {
        if (printAlphabet) {
            std::cout << zor::CipherAlphabet;
            return 0;
        }
        if (!commentsPath.empty()) {
            settings.InsertComments = true;
            settings.CommentsText = ReadBytes(commentsPath);
        }
        // Read from files so that hostile texts reach the engine byte for byte.
        if (!titlePath.empty()) settings.PromptTitle = ReadBytes(titlePath);
        if (!instructionsPath.empty()) settings.PromptInstructions = ReadBytes(instructionsPath);
        if (!buttonPath.empty()) settings.PromptButton = ReadBytes(buttonPath);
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
            if (strong) {
                settings.Format = zor::TPageFormat::Strong;
                strongKey = zor::DeriveStrongKey(password, iterations);
                settings.StrongKey = &*strongKey;
            }
        }
        WriteBytes(outputPath, zor::ProtectToString(ReadBytes(inputPath), settings));
    } catch (const std::exception& error) {
        std::cerr << "zor_testpage: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
