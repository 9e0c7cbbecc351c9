// SPDX-License-Identifier: MIT
#include "ending_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace zor::cli {

namespace {

volatile std::sig_atomic_t Received = 0;
std::size_t Worked = 0;
std::size_t Total = 0;
bool Stopped = false;

// A closed output pipe ends the run as SIGINT does, between two files, not at the write that failed.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void NoteEndingSignal(int signalNumber) {
    if (Received == 0) Received = signalNumber;
}

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGPIPE: return "SIGPIPE";
        default: return "a signal";
    }
}

}  // namespace

void CatchEndingSignals() {
    for (const int signalNumber : EndingSignals) {
        struct sigaction current {};
        ::sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;  // a signal ignored by whoever started us stays ignored
        struct sigaction catcher {};
        catcher.sa_handler = NoteEndingSignal;
        sigemptyset(&catcher.sa_mask);
        // No SA_RESTART: a read that waits (a password from a pipe) gives up at once.
        catcher.sa_flags = 0;
        ::sigaction(signalNumber, &catcher, nullptr);
    }
    // A page beyond the file-size limit then fails its write (EFBIG) and is reported, instead
    // of ending the run; where even that cannot be set, the default stays.
    static_cast<void>(::signal(SIGXFSZ, SIG_IGN));
}

int EndingSignal() { return Received; }

void NoteClosedOutput() {
    if (Received == 0) Received = SIGPIPE;
}

void RecordStop(std::size_t worked, std::size_t total) {
    if (Stopped) return;
    Stopped = true;
    Worked = worked;
    Total = total;
}

int FinishStoppedRun() {
    const int signalNumber = Received;
    static_cast<void>(std::fflush(stdout));
    if (Stopped) {
        static_cast<void>(std::fprintf(stderr, "zor: stopped by %s after %zu of %zu files; the others were left as they were\n",
                     SignalName(signalNumber), Worked, Total));
    } else {
        static_cast<void>(std::fprintf(stderr, "zor: stopped by %s\n", SignalName(signalNumber)));
    }
    return 128 + signalNumber;
}

}  // namespace zor::cli
