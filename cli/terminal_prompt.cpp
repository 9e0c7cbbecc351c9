// SPDX-License-Identifier: MIT
#include "terminal_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace zor::cli {

namespace {

// What a signal handler needs to give the terminal its echo back, and to take it away again.
int TerminalFd = -1;
struct termios SavedSettings {};
struct termios QuietSettings {};
volatile std::sig_atomic_t EchoOff = 0;

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

extern "C" void RestoreEchoAndResignal(int signalNumber);

void CatchSignal(int signalNumber, struct sigaction* previous) {
    struct sigaction catcher {};
    catcher.sa_handler = RestoreEchoAndResignal;
    sigemptyset(&catcher.sa_mask);
    ::sigaction(signalNumber, &catcher, previous);
}

extern "C" void RestoreEchoAndResignal(int signalNumber) {
    const int savedErrno = errno;
    const bool wasOff = EchoOff != 0;
    if (wasOff) ::tcsetattr(TerminalFd, TCSANOW, &SavedSettings);
    EchoOff = 0;
    static_cast<void>(::signal(signalNumber, SIG_DFL));
    static_cast<void>(::raise(signalNumber));
    if (signalNumber != SIGTSTP) return;  // the default action ends the program on return

    // A stop (Ctrl-Z): the shell gets an echoing terminal while the program is stopped. The stop
    // takes effect once the signal is unblocked; when the program goes on, the rest of the
    // password is still to be typed, so the echo goes off again and the next stop is caught too.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    CatchSignal(SIGTSTP, nullptr);
    if (wasOff && ::tcsetattr(TerminalFd, TCSANOW, &QuietSettings) == 0) EchoOff = 1;
    errno = savedErrno;
}

void WriteAll(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

bool ReadLineWithoutEcho(const char* prompt, std::string& line, std::string& problem) {
    line.clear();
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = "no password given and no terminal to ask on: use --password-file FILE or ZOR_PASSWORD";
        return false;
    }
    TerminalFd = fd;
    struct sigaction previous[std::size(InterruptSignals)] {};
    for (std::size_t i = 0; i < std::size(InterruptSignals); ++i) CatchSignal(InterruptSignals[i], &previous[i]);

    // Echo goes off before the prompt shows, so that nothing typed in answer to it is echoed;
    // input typed ahead is kept, for a program that answers the prompt.
    if (::tcgetattr(fd, &SavedSettings) == 0) {
        QuietSettings = SavedSettings;
        QuietSettings.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        QuietSettings.c_lflag |= ICANON;
        EchoOff = ::tcsetattr(fd, TCSADRAIN, &QuietSettings) == 0 ? 1 : 0;
    }
    WriteAll(fd, prompt);

    bool gotLine = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // end of input: what was typed so far counts
        if (c == '\n') {
            gotLine = true;
            break;
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();

    if (EchoOff) ::tcsetattr(fd, TCSADRAIN, &SavedSettings);
    EchoOff = 0;
    WriteAll(fd, "\n");
    for (std::size_t i = 0; i < std::size(InterruptSignals); ++i) ::sigaction(InterruptSignals[i], &previous[i], nullptr);
    ::close(fd);
    TerminalFd = -1;
    if (!gotLine && line.empty()) {
        problem = "no password typed (end of input on the terminal)";
        return false;
    }
    return true;
}

}  // namespace zor::cli
