// SPDX-License-Identifier: MIT
// The console on POSIX systems: signals, terminals, and the password typed on /dev/tty.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "console.h"
#include "ending_signals.h"
#include "terminal_prompt.h"

namespace zor::cli {

namespace {

static_assert(SignalHangUp == SIGHUP && SignalInterrupt == SIGINT && SignalPipe == SIGPIPE &&
                  SignalTerminate == SIGTERM,
              "the numbers used in messages and exit statuses are the system's own");

// A closed output pipe ends the run as SIGINT does, between two files, not at the write that failed.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void NoteSignal(int signalNumber) { NoteEndingSignal(signalNumber); }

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

void CatchEndingSignals() {
    for (const int signalNumber : EndingSignals) {
        struct sigaction current {};
        ::sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;  // a signal ignored by whoever started us stays ignored
        struct sigaction catcher {};
        catcher.sa_handler = NoteSignal;
        sigemptyset(&catcher.sa_mask);
        // No SA_RESTART: a read that waits (a password from a pipe) gives up at once.
        catcher.sa_flags = 0;
        ::sigaction(signalNumber, &catcher, nullptr);
    }
    // A page beyond the file-size limit then fails its write (EFBIG) and is reported, instead
    // of ending the run; where even that cannot be set, the default stays.
    static_cast<void>(::signal(SIGXFSZ, SIG_IGN));
}

void PrepareStandardStreams() {}  // POSIX streams write bytes as they are

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool ReadLineWithoutEcho(const char* prompt, std::string& line, std::string& problem) {
    line.clear();
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = "no password given and no terminal to ask on: use --password-file FILE or ZOR_PASSWORD";
        return false;
    }
    TerminalFd = fd;
    struct sigaction previous[std::size(InterruptSignals)]{};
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
    for (std::size_t i = 0; i < std::size(InterruptSignals); ++i)
        ::sigaction(InterruptSignals[i], &previous[i], nullptr);
    ::close(fd);
    TerminalFd = -1;
    if (!gotLine && line.empty()) {
        problem = "no password typed (end of input on the terminal)";
        return false;
    }
    return true;
}

}  // namespace zor::cli
