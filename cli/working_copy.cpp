/*
 * Creates a temporary file that ends up either renamed or deleted, even when a signal ends the
 * program. The constructor installs the handlers, creates the file and arms its path; the rename
 * or the destructor disarms it. The handler can't reach the object, so both share one global path
 * and flag, which serve one live copy at a time.
 */
#include "working_copy.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

namespace zor::cli {

namespace {

// What the signal handler removes: set and cleared only while the signals are blocked.
char ArmedPath[PATH_MAX + 1] = {};
volatile std::sig_atomic_t Armed = 0;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RemoveWorkingCopyAndResignal(int signalNumber) {
    // Unarmed, the handler only ends the program, so it can stay installed after the copy is gone.
    if (Armed) ::unlink(ArmedPath);
    Armed = 0;
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);  // ends the program once the handler has returned
}

void CatchEndingSignalsOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signalNumber : EndingSignals) {
        struct sigaction current {};
        ::sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;  // a signal ignored by whoever started us stays ignored
        struct sigaction catcher {};
        catcher.sa_handler = RemoveWorkingCopyAndResignal;
        sigemptyset(&catcher.sa_mask);
        ::sigaction(signalNumber, &catcher, nullptr);
    }
}

// Holds the ending signals back while the armed path changes together with the file system.
class TSignalsHeld {
public:
    TSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signalNumber : EndingSignals) sigaddset(&held, signalNumber);
        ::sigprocmask(SIG_BLOCK, &held, &Previous);
    }
    // A signal that arrived meanwhile is delivered here, when the handler sees path and flag in
    // agreement.
    ~TSignalsHeld() { ::sigprocmask(SIG_SETMASK, &Previous, nullptr); }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
    sigset_t Previous{};
};

}  // namespace

TWorkingCopy::TWorkingCopy(std::string pattern) : Name(std::move(pattern)) {
    // A name of exactly PATH_MAX characters still fits ArmedPath with its terminating null.
    if (Name.size() > PATH_MAX) throw std::system_error(ENAMETOOLONG, std::generic_category(), Name);
    CatchEndingSignalsOnce();
    TSignalsHeld held;
    // Replaces the X's inside Name, so Name is the real path from here on.
    const int fd = ::mkstemp(Name.data());
    if (fd < 0) {
        const auto slash = Name.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : Name.substr(0, slash);
        throw std::system_error(errno, std::generic_category(), "cannot create a file in " + folder);
    }
    ::close(fd);
    std::memcpy(ArmedPath, Name.c_str(), Name.size() + 1);
    Armed = 1;
}

TWorkingCopy::~TWorkingCopy() {
    TSignalsHeld held;
    if (!Renamed) ::unlink(Name.c_str());
    Armed = 0;
}

void TWorkingCopy::RenameTo(const std::string& target) {
    TSignalsHeld held;
    // On failure both flags keep their values, so the destructor or the handler still removes the
    // copy.
    if (::rename(Name.c_str(), target.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot rename " + Name + " to " + target);
    }
    Renamed = true;
    Armed = 0;
}

}  // namespace zor::cli
