// SPDX-License-Identifier: MIT
#pragma once
// One subcommand of `zor`: it registers its options on the application and runs once parsed.
#include <memory>

#include <CLI/CLI.hpp>

namespace zor::cli {

class TCommand {
public:
    virtual ~TCommand() = default;
    bool WasChosen() const { return Subcommand != nullptr && Subcommand->parsed(); }
    // Returns the exit status.
    virtual int Run() = 0;

protected:
    CLI::App* Subcommand = nullptr;
};

std::unique_ptr<TCommand> MakeProtectCommand(CLI::App& app);
std::unique_ptr<TCommand> MakeCheckCommand(CLI::App& app);
std::unique_ptr<TCommand> MakeRestoreCommand(CLI::App& app);
std::unique_ptr<TCommand> MakeLinkCommand(CLI::App& app);
std::unique_ptr<TCommand> MakeAccessCommand(CLI::App& app);
std::unique_ptr<TCommand> MakeCspCommand(CLI::App& app);

}  // namespace zor::cli
