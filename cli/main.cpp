// SPDX-License-Identifier: MIT
// zor: protects, checks and restores HTML pages from scripts, with the engine of the window.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "command.h"
#include "console.h"
#include "ending_signals.h"
#include "exit_status.h"
#include "zor/strong_key.h"
#include "zor/version.h"

namespace {

int RunCommand(int argc, char** argv) {
    CLI::App app{
        "Puts a password on HTML pages, tells protected pages, restores them, makes share links, and "
        "manages a site's passwords and links.",
        "zor"};
    app.set_version_flag("--version", "zor " + std::string(zor::Version));
    // Options are spelt the same on every system: a path such as /site/a.html is a path on
    // Windows too, never an option (CLI11 would read "/name" as one there). Set before the
    // commands are added, which take it from here.
    app.allow_windows_style_options(false);
    // At most one command; none at all is told after the parse, so that a misspelt command is
    // reported as such rather than as a missing one.
    app.require_subcommand(0, 1);

    std::vector<std::unique_ptr<zor::cli::TCommand>> commands;
    commands.push_back(zor::cli::MakeProtectCommand(app));
    commands.push_back(zor::cli::MakeCheckCommand(app));
    commands.push_back(zor::cli::MakeRestoreCommand(app));
    commands.push_back(zor::cli::MakeLinkCommand(app));
    commands.push_back(zor::cli::MakeAccessCommand(app));
    commands.push_back(zor::cli::MakeCspCommand(app));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end the parse with status 0; every other parse error is wrong usage.
        return app.exit(error) == 0 ? zor::cli::ExitAllDone : zor::cli::ExitWrongUsage;
    }
    zor::cli::CatchEndingSignals();
    // A derivation of many iterations takes seconds: a signal ends the run without waiting for it.
    zor::SetDerivationAbandon([] { return zor::cli::EndingSignal() != 0; });
    for (const auto& command : commands) {
        if (!command->WasChosen()) continue;
        const int status = command->Run();
        return zor::cli::EndingSignal() != 0 ? zor::cli::FinishStoppedRun() : status;
    }
    static_cast<void>(
        std::fputs("zor: a command is needed: protect, check, restore, link, access or csp\nRun with --help for more "
                   "information.\n",
                   stderr));
    return zor::cli::ExitWrongUsage;
}

}  // namespace

int main(int argc, char** argv) {
    zor::cli::PrepareStandardStreams();
    int status = zor::cli::ExitSomeFileFailed;
    try {
        status = RunCommand(argc, argv);
    } catch (const zor::TDerivationAbandoned&) {
        status = zor::cli::FinishStoppedRun();
    } catch (const std::exception& failure) {
        // Only what no command foresaw (memory exhausted): told, never an abort with a core.
        static_cast<void>(std::fprintf(stderr, "zor: %s\n", failure.what()));
        return zor::cli::ExitSomeFileFailed;
    }
    // Lines that never reached standard output (a full disk, a closed pipe) are a failure, as
    // ls and git report it, not a run that went well.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        static_cast<void>(std::fprintf(stderr, "zor: cannot write to standard output: %s\n", std::strerror(errno)));
        return status == zor::cli::ExitAllDone ? zor::cli::ExitSomeFileFailed : status;
    }
    // A derivation left running still uses libcrypto, which the exit handlers would tear down.
    if (zor::AbandonedDerivationsRunning() > 0) {
        static_cast<void>(std::fflush(stderr));
        std::_Exit(status);
    }
    return status;
}
