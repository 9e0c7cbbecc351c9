// SPDX-License-Identifier: MIT
// zor.exe run with pipes and no console, as a program started from another one runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "zor_runner.h"

namespace zor::clitest {

namespace {

// Builds a quoted command line and an environment block, starts the child with CreateProcessW and
// collects its two outputs on a thread each. Meanwhile the calling thread feeds standard input,
// then watches for the end of the process, the signal condition or the time limit. The parent must
// close its copies of the child's pipe ends after the start, as a reader sees the end of its pipe
// only when the last write handle is gone. The readers are joined after the process has ended,
// which completes the captured text.
constexpr auto RunLimit = std::chrono::seconds(120);

std::wstring Wide(const std::string& utf8) {
    // A path built from char8_t text is read as UTF-8; from plain char it would be read in the
    // active code page.
    const std::u8string text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
    return std::filesystem::path(text).wstring();
}

// One argument as the C runtime's command-line parser takes it back: quoted, with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    // Quoting every argument keeps an empty one, or one with spaces, a single argument.
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote. For a\"b the one pending backslash
        // becomes 2 * 1 + 1 = 3, the last of them escaping the quote; in C:\x it stays single.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// This process's environment without ZOR_PASSWORD and the run's own variables, then those.
std::wstring EnvironmentBlock(const TRunOptions& options) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* strings = ::GetEnvironmentStringsW();
    // The entries follow one another, each closed by a null, and an empty entry ends the list.
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." names start with '='
        if (equals == std::wstring::npos) continue;
        variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    ::FreeEnvironmentStringsW(strings);
    // Erased before the run's own variables are added, so that a test can still set it.
    variables.erase(L"ZOR_PASSWORD");
    for (const auto& [name, value] : options.Variables) variables[Wide(name)] = Wide(value);
    std::wstring block;
    for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
    // A second null ends the block: A=1 alone becomes A=1 and two nulls.
    block += L'\0';
    return block;
}

// Sole owner of a handle. Copying is forbidden because two owners would close the same handle
// twice.
struct THandle {
    HANDLE Value = nullptr;
    THandle() = default;
    explicit THandle(HANDLE value) : Value(value) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    void Close() {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so both mean "nothing to
        // close". Clearing Value afterwards lets the destructor run after an explicit Close.
        if (Value != nullptr && Value != INVALID_HANDLE_VALUE) ::CloseHandle(Value);
        Value = nullptr;
    }
};

// A pipe whose one end (`childEnd`) the child inherits.
void MakePipe(THandle& read, THandle& write, bool childReads) {
    // Both ends start inheritable and the parent's end then loses the flag. If the child inherited
    // the write end of its own input, it would never see end of file.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&read.Value, &write.Value, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(childReads ? write.Value : read.Value, HANDLE_FLAG_INHERIT, 0);
}

// Ends when ReadFile fails, as it does once the pipe is drained and every write handle is closed.
void ReadAll(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

TRun RunZor(const std::vector<std::string>& args, const TRunOptions& options) {
    // Only the signal that cannot be caught has a Windows counterpart without a console.
    if (options.SignalWhen && options.Signal != SignalKill)
        throw std::logic_error("only SignalKill is sent on Windows");
    // Owned by locals, so that a throw further down closes whatever is already open.
    THandle inRead, inWrite, outRead, outWrite, errRead, errWrite;
    MakePipe(inRead, inWrite, true);
    MakePipe(outRead, outWrite, false);
    MakePipe(errRead, errWrite, false);
    THandle outputFile;
    if (!options.OutputFile.empty()) {
        // The child can use the file as its output only if the handle is inheritable.
        // OPEN_EXISTING means that the test must have created the file.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        outputFile.Value =
            ::CreateFileW(Wide(options.OutputFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (outputFile.Value == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + options.OutputFile);
    }

    const std::wstring program = Wide(ZOR_BINARY);
    // CreateProcessW may write into the command line it is given, so this string cannot be const.
    std::wstring line;
    // The program name leads the line although it is also passed separately, because the child
    // takes its argv[0] from here.
    AppendQuoted(line, program);
    for (const std::string& arg : args) {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    std::wstring environment = EnvironmentBlock(options);
    const std::wstring folder = Wide(options.Folder);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead.Value;
    // With an output file nothing is written to the pipe, and run.Out stays empty.
    startup.hStdOutput = outputFile.Value != nullptr ? outputFile.Value : outWrite.Value;
    startup.hStdError = errWrite.Value;
    PROCESS_INFORMATION process{};
    // No console: like a run in a new session on POSIX, zor has no terminal to ask on.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, environment.data(),
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        throw std::runtime_error("cannot start " + std::string(ZOR_BINARY) + ": error " +
                                 std::to_string(::GetLastError()));
    }
    THandle processHandle(process.hProcess);
    THandle threadHandle(process.hThread);
    // Needed before the readers are joined: with outWrite or errWrite still open here, ReadAll
    // would wait forever.
    inRead.Close();
    outWrite.Close();
    errWrite.Close();
    outputFile.Close();

    TRun run;
    // With one thread reading the pipes in turn, zor could block on a full error pipe while the
    // parent waited for the end of the output pipe.
    std::thread outReader([&] { ReadAll(outRead.Value, run.Out); });
    std::thread errReader([&] { ReadAll(errRead.Value, run.Err); });
    // Standard input is small in every test: written whole, then closed.
    DWORD written = 0;
    if (!options.Input.empty()) {
        ::WriteFile(inWrite.Value, options.Input.data(), static_cast<DWORD>(options.Input.size()), &written, nullptr);
    }
    // Gives zor end of file on its input, also when there was nothing to write.
    inWrite.Close();

    const auto deadline = std::chrono::steady_clock::now() + RunLimit;
    bool killed = false;
    bool signalled = false;
    for (;;) {
        // A short wait of 2 ms keeps the signal close to the moment its condition becomes true;
        // without one pending, 100 ms will do.
        const DWORD wait = ::WaitForSingleObject(processHandle.Value, options.SignalWhen && !signalled ? 2 : 100);
        if (wait == WAIT_OBJECT_0) break;
        if (!signalled && options.SignalWhen && options.SignalWhen()) {
            ::TerminateProcess(processHandle.Value, 137);
            // The condition is not asked again, and the loop goes on until the wait reports the
            // process ended.
            signalled = killed = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::TerminateProcess(processHandle.Value, 137);
            killed = true;
            ::WaitForSingleObject(processHandle.Value, INFINITE);
            break;
        }
    }
    // run.Out and run.Err belong to the reader threads until these joins.
    outReader.join();
    errReader.join();
    DWORD code = 0;
    ::GetExitCodeProcess(processHandle.Value, &code);
    // A run ended from here reports -1, as one ended by a signal does on POSIX, so the 137 does
    // not reach the test.
    run.Status = killed ? -1 : static_cast<int>(code);
    return run;
}

TTerminalRun RunZorOnTerminal(const std::vector<std::string>&, const std::vector<TTerminalStep>&, const TRunOptions&) {
    throw std::logic_error("no terminal conversation on Windows: the test skips with ZOR_NEEDS_TERMINAL()");
}

}  // namespace zor::clitest
