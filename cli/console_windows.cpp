// SPDX-License-Identifier: MIT
// The console on Windows: Ctrl-C and the console's close in place of the ending signals, the
// console's own modes for terminals, and the password read from the console (CONIN$) as UTF-16.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "console.h"
#include "ending_signals.h"
#include "terminal_prompt.h"

namespace zor::cli {

namespace {

// Ctrl-C and Ctrl-Break end a run as SIGINT does; the console's close, a log-off and a shutdown
// as SIGHUP does. Windows ends the process when the handler returns from one of the latter, so
// the handler waits there while the run finishes the file in progress and exits, for as long as
// the system gives it. Nothing reaches a console program as SIGTERM (TerminateProcess cannot
// be caught), nor as SIGPIPE: a write to a closed pipe fails with EPIPE, told by NoteClosedOutput.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            NoteEndingSignal(SignalInterrupt);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            NoteEndingSignal(SignalHangUp);
            ::Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// What the prompt's handler needs to give the console its echo back before the program ends.
HANDLE PromptInput = INVALID_HANDLE_VALUE;
DWORD SavedMode = 0;
std::atomic<bool> EchoOff{false};

// Ctrl-C or the console's close while the password is typed: the echo comes back and the
// program ends with the status of one ended by that signal, as on POSIX, before any file is touched.
BOOL WINAPI OnPromptEvent(DWORD event) {
    if (EchoOff.exchange(false)) ::SetConsoleMode(PromptInput, SavedMode);
    const int signalNumber = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SignalInterrupt : SignalHangUp;
    ::ExitProcess(static_cast<UINT>(128 + signalNumber));
}

void WriteText(HANDLE output, std::string_view text) {
    const std::wstring wide = Wide(text);
    DWORD written = 0;
    if (!wide.empty()) ::WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

void CatchEndingSignals() {
    if (!::SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
        // Without it Ctrl-C ends the program at once: the pages already written are whole
        // (each is renamed into place), the one in progress is left as it was.
        static_cast<void>(std::fputs("zor: cannot catch Ctrl-C; it will end the run at once\n", stderr));
    }
}

void PrepareStandardStreams() {
    // Lines end in "\n" as on every other system, and pages written to standard output keep
    // their bytes.
    static_cast<void>(::_setmode(::_fileno(stdout), _O_BINARY));
    static_cast<void>(::_setmode(::_fileno(stderr), _O_BINARY));
}

bool IsTerminal(std::FILE* stream) {
    // _isatty is also true for NUL; a console is what answers GetConsoleMode. The progress line
    // moves the cursor with VT sequences, which an older console may refuse to take.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    return ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool ReadLineWithoutEcho(const char* prompt, std::string& line, std::string& problem) {
    line.clear();
    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) {
        if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
        problem = "no password given and no terminal to ask on: use --password-file FILE or ZOR_PASSWORD";
        return false;
    }
    PromptInput = input;
    SavedMode = mode;
    ::SetConsoleCtrlHandler(OnPromptEvent, TRUE);  // called before the run's own handler

    // Echo goes off before the prompt shows; a line is still read as a line, and Ctrl-C still
    // reaches the handler.
    const DWORD quiet = (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT);
    EchoOff = ::SetConsoleMode(input, quiet) != 0;
    WriteText(output, prompt);

    std::wstring typed;
    bool gotLine = false;
    for (;;) {
        wchar_t chunk[256];
        DWORD got = 0;
        if (!::ReadConsoleW(input, chunk, static_cast<DWORD>(std::size(chunk)), &got, nullptr) || got == 0) break;
        const std::wstring_view read(chunk, got);
        const std::size_t end = read.find_first_of(L"\n\x1a");  // Ctrl-Z is the console's end of input
        typed.append(read.substr(0, end));
        if (end != std::wstring_view::npos) {
            gotLine = read[end] == L'\n';
            break;
        }
    }
    if (!typed.empty() && typed.back() == L'\r') typed.pop_back();
    line = Utf8(typed);

    if (EchoOff.exchange(false)) ::SetConsoleMode(input, SavedMode);
    WriteText(output, "\n");
    ::SetConsoleCtrlHandler(OnPromptEvent, FALSE);
    ::CloseHandle(output);
    ::CloseHandle(input);
    PromptInput = INVALID_HANDLE_VALUE;
    if (!gotLine && line.empty()) {
        problem = "no password typed (end of input on the console)";
        return false;
    }
    return true;
}

}  // namespace zor::cli
