// SPDX-License-Identifier: MIT
#pragma once
// Reading a password on the controlling terminal without echo.
#include <string>

namespace zor::cli {

// Writes `prompt` to the terminal and reads one line with echo off; the terminal is set back
// as it was, also when the program is interrupted meanwhile. False with `problem` when there
// is no terminal to ask on.
bool ReadLineWithoutEcho(const char* prompt, std::string& line, std::string& problem);

}  // namespace zor::cli
