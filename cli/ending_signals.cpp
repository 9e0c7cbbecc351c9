// SPDX-License-Identifier: MIT
// The run's end asked for by a signal, the same on every platform; console_posix.cpp and
// console_windows.cpp catch the signals.
#include "ending_signals.h"

#include <atomic>
#include <cstdio>

#include "console.h"

namespace zor::cli {

namespace {

// Set from a signal handler, or on Windows from the console's handler thread: lock-free atomic.
std::atomic<int> Received{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::size_t Worked = 0;
std::size_t Total = 0;
bool Stopped = false;

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
        case SignalInterrupt:
            return "SIGINT";
        case SignalTerminate:
            return "SIGTERM";
        case SignalHangUp:
            return "SIGHUP";
        case SignalPipe:
            return "SIGPIPE";
        default:
            return "a signal";
    }
}

}  // namespace

void NoteEndingSignal(int signalNumber) noexcept {
    int none = 0;
    Received.compare_exchange_strong(none, signalNumber);
}

int EndingSignal() { return Received.load(); }

void NoteClosedOutput() { NoteEndingSignal(SignalPipe); }

void RecordStop(std::size_t worked, std::size_t total) {
    if (Stopped) return;
    Stopped = true;
    Worked = worked;
    Total = total;
}

int FinishStoppedRun() {
    const int signalNumber = Received.load();
    static_cast<void>(std::fflush(stdout));
    if (Stopped) {
        static_cast<void>(std::fprintf(stderr,
                                       "zor: stopped by %s after %zu of %zu files; the others were left as they were\n",
                                       SignalName(signalNumber), Worked, Total));
    } else {
        static_cast<void>(std::fprintf(stderr, "zor: stopped by %s\n", SignalName(signalNumber)));
    }
    return 128 + signalNumber;
}

}  // namespace zor::cli
