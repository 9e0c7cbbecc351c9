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

// What a signal handler needs to give the terminal its echo back.
int TerminalFd = -1;
struct termios SavedSettings {};
volatile std::sig_atomic_t EchoOff = 0;

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

extern "C" void RestoreEchoAndResignal(int signalNumber) {
    if (EchoOff) ::tcsetattr(TerminalFd, TCSANOW, &SavedSettings);
    EchoOff = 0;
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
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
    struct sigaction restore {};
    restore.sa_handler = RestoreEchoAndResignal;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(InterruptSignals); ++i) ::sigaction(InterruptSignals[i], &restore, &previous[i]);

    // Echo goes off before the prompt shows, so that nothing typed in answer to it is echoed;
    // input typed ahead is kept, for a program that answers the prompt.
    struct termios quiet {};
    if (::tcgetattr(fd, &SavedSettings) == 0) {
        quiet = SavedSettings;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        quiet.c_lflag |= ICANON;
        EchoOff = ::tcsetattr(fd, TCSADRAIN, &quiet) == 0 ? 1 : 0;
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
