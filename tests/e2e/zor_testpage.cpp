// SPDX-License-Identifier: MIT
// Writes protected pages for the browser tests with the engine.
//
//   zor_testpage --in original.html --out page.html [--link] [options]
//   zor_testpage --print-alphabet
//   zor_testpage --print-room [options]     (content bytes that fit beside these options' add-ons)
//   zor_testpage --print-options            (the page options it takes, for the tests' harness)
//   zor_testpage --print-prompt-texts       (what the strong prompt says in each language)
//
// The page options are zor protect's, read from its table of options, by the same names and
// with the same default (the strong page unless --classic), so that a test reads as a use of
// zor. Where a test needs what zor would refuse, the tool takes it as it stands: no value is
// checked and no option needs or excludes another, any --timer M:S is taken (a test waits
// seconds, not minutes), window sizes as the masked edit's text, and comments whose bytes (line
// ends included) reach the engine exactly as the test wrote them. --iterations defaults to the
// fewest zor accepts, to keep the browsers' derivation short. --link gives a strong page a link
// slot beside its password slot and prints the link's fragment (zor-link=SECRET), as the share
// link the program hands out would carry it.
//
// The password comes from the environment variable ZOR_TEST_PASSWORD (UTF-8), never from the
// command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json_string.h"
#include "page_options.h"
#include "zor/addons.h"
#include "zor/cipher.h"
#include "zor/content_buffer.h"
#include "zor/page_writer.h"
#include "zor/password.h"
#include "zor/prompt_language.h"
#include "zor/settings.h"
#include "zor/share_link.h"
#include "zor/site_access.h"
#include "zor/strong_page_parser.h"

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

// The page options, one a line: [{"name": "--new-window", "value": "flag"}, ...]. The browser
// tests' harness gives each by its name in camelCase ("newWindow"), a flag when true.
std::string PageOptionsJson() {
    std::string json = "[";
    for (const zor::cli::TPageOption& option : zor::cli::PageOptions()) {
        if (option.Scope != zor::cli::TOptionScope::Page) continue;
        const bool flag = option.Value == zor::cli::TOptionValue::Flag;
        json += std::string(json.size() > 1 ? "," : "") + "\n{\"name\": " + JsonString(option.LongName()) +
                ", \"value\": " + JsonString(flag ? "flag" : "value") + "}";
    }
    return json + "\n]\n";
}

// {"en": {"dir": "ltr", "title": "Protected page", ...}, ...}: each language's texts by the
// names the page knows them by, so that the tests read what a visitor sees from the one table.
std::string PromptTextsJson() {
    std::string json = "{";
    for (const zor::TPromptLanguage& language : zor::PromptLanguages()) {
        json += std::string(json.size() > 1 ? "," : "") + "\n" + JsonString(language.Tag) +
                ": {\"dir\": " + JsonString(language.RightToLeft ? "rtl" : "ltr");
        for (std::size_t text = 0; text < zor::PromptTextCount; ++text) {
            json += ", " + JsonString(zor::PromptTextKeys[text]) + ": " + JsonString(language.Texts[text]);
        }
        json += "}";
    }
    return json + "\n}\n";
}

// The whole run: its own catch tells what writing the page met, main what nothing foresaw
// (memory exhausted while the options are set up).
int WriteTestPage(int argc, char** argv) {
    CLI::App app{"Writes a protected page for the browser tests"};
    bool printAlphabet = false;
    bool printRoom = false;
    bool printOptions = false;
    bool printPromptTexts = false;
    bool withLink = false;
    std::string inputPath;
    std::string outputPath;
    zor::cli::TProtectChoices choices;
    choices.Iterations = zor::StrongMinimumIterations;

    app.add_flag("--print-alphabet", printAlphabet, "Print the cipher alphabet and exit");
    app.add_flag("--print-room", printRoom, "Print how many content bytes fit beside the add-ons and exit");
    app.add_flag("--print-options", printOptions, "Print the page options it takes, as JSON, and exit");
    app.add_flag("--print-prompt-texts", printPromptTexts,
                 "Print the prompt's texts in each language, as JSON, and exit");
    app.add_option("--in", inputPath, "The page to protect")->check(CLI::ExistingFile);
    app.add_option("--out", outputPath, "Where to write the protected page");
    app.add_flag("--link", withLink, "Give the strong page a link slot as well and print the link's fragment");
    const zor::cli::TPageOptionReader pageOptions(app, choices, zor::cli::TPageOptionReader::TReading::AsGiven);
    CLI11_PARSE(app, argc, argv);

    try {
        if (printAlphabet) {
            std::cout << zor::CipherAlphabet;
            return 0;
        }
        if (printOptions) {
            std::cout << PageOptionsJson();
            return 0;
        }
        if (printPromptTexts) {
            std::cout << PromptTextsJson();
            return 0;
        }
        if (const std::string problem = pageOptions.Apply(); !problem.empty()) throw std::invalid_argument(problem);
        zor::TProtectSettings& settings = choices.Settings;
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
            if (!choices.Classic)
                settings.StrongSite = zor::NewSite(zor::DeriveStrongKey(password, choices.Iterations), "password");
        }
        std::string linkFragment;
        if (withLink && settings.StrongSite) linkFragment = zor::AddLinkSlot(*settings.StrongSite, "link");
        WriteBytes(outputPath, zor::ProtectToString(ReadBytes(inputPath), settings));
        if (!linkFragment.empty()) std::cout << linkFragment << '\n';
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
