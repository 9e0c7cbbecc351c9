// SPDX-License-Identifier: MIT
// zor csp: the Content-Security-Policy a server may send with the strong pages: their scripts
// by hash and nothing else, no form posted anywhere, no frame of another site, no base address.
#include <cstdio>
#include <string>

#include "command.h"
#include "exit_status.h"
#include "zor/strong_page_scripts.h"

namespace zor::cli {

namespace {

class TCspCommand final : public TCommand {
public:
    explicit TCspCommand(CLI::App& app) {
        Subcommand = app.add_subcommand(
            "csp", "Print the Content-Security-Policy to serve the strong pages with: their scripts by hash alone");
    }

    int Run() override {
        std::string policy = "script-src";
        for (const std::string& hash : StrongPageScriptHashes()) policy += " 'sha256-" + hash + "'";
        policy += "; form-action 'none'; frame-ancestors 'none'; base-uri 'none'\n";
        static_cast<void>(std::fputs(policy.c_str(), stdout));
        return ExitAllDone;
    }
};

}  // namespace

std::unique_ptr<TCommand> MakeCspCommand(CLI::App& app) { return std::make_unique<TCspCommand>(app); }

}  // namespace zor::cli
