// SPDX-License-Identifier: MIT
// zor link: a share link for each strong page, opening it without the password being typed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "exit_status.h"
#include "page_on_disk.h"
#include "password_source.h"
#include "report.h"
#include "zor/problem.h"
#include "zor/share_link.h"
#include "zor/strong_key_cache.h"

namespace zor::cli {

namespace {

namespace stdfs = std::filesystem;

class TLinkCommand final : public TCommand {
public:
    explicit TLinkCommand(CLI::App& app) {
        Subcommand = app.add_subcommand(
            "link", "Print a share link for each strong page: its address with the key that opens it");
        Subcommand->add_option("PAGE", Pages, "Strong pages the password opens")->required();
        Subcommand
            ->add_option("--base", Base,
                         "The address the current folder is published at; each page's path below it "
                         "is joined to it (default: the page's file:// address)")
            ->type_name("URL");
        AddPasswordOptions(*Subcommand, Password, false);
    }

    int Run() override {
        TPasswordSource passwords(Password, TPromptKind::Once);
        TReport report(true, Pages.size());
        TStrongKeyCache keys;
        for (const std::string& path : Pages) {
            std::string address;
            if (std::string problem = AddressOf(path, address); !problem.empty()) {
                report.Problem(path, problem + "; no link");
                continue;
            }
            std::string page;
            TRestoreOutcome refusal;
            if (!ReadPageToLook(path, page, refusal)) {
                report.Problem(path, ProblemText(refusal.Message, refusal.Cause) + "; no link");
                continue;
            }
            std::string typed;
            if (!passwords.GetTypedFor(report, typed)) return ExitWrongUsage;
            const TShareLinkOutcome outcome = ShareLinkKeyFor(page, typed, keys);
            if (!outcome.Done) {
                report.Problem(path, outcome.Problem + "; no link");
                continue;
            }
            const std::string line = address + "#zor-key=" + outcome.Key + "\n";
            static_cast<void>(std::fputs(line.c_str(), stdout));
        }
        return report.ExitStatus();
    }

private:
    // The page's address: below --base by its path from the current folder, else its file:// address.
    std::string AddressOf(const std::string& path, std::string& address) const {
        std::error_code error;
        const stdfs::path absolute = stdfs::absolute(path, error).lexically_normal();
        if (error) return ReasonText(error);
        if (Base.empty()) {
            address = FileAddress(absolute.generic_string());
            return {};
        }
        const stdfs::path here = stdfs::current_path(error);
        if (error) return ReasonText(error);
        const stdfs::path relative = absolute.lexically_relative(here.lexically_normal());
        if (relative.empty() || *relative.begin() == "..") {
            return "the page is not below the current folder, which --base names";
        }
        address = JoinedAddress(Base, relative.generic_string());
        return {};
    }

    std::vector<std::string> Pages;
    std::string Base;
    TPasswordOptions Password;
};

}  // namespace

std::unique_ptr<TCommand> MakeLinkCommand(CLI::App& app) { return std::make_unique<TLinkCommand>(app); }

}  // namespace zor::cli
