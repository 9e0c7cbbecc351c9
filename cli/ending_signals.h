// SPDX-License-Identifier: MIT
#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGPIPE (the reader of our output has gone) end a run between two files: the file in
// progress is finished, the pages written so far are put in place, and the run ends with a summary and the usual status
// of a program ended by that signal (128 + its number). SIGXFSZ is ignored, so that a write past the file-size limit
// fails with its error instead of killing the program.
#include <cstddef>

namespace zor::cli {

void CatchEndingSignals();

// A write to standard output found no reader (SIGPIPE ignored by whoever started us): the run
// ends as if SIGPIPE had come.
void NoteClosedOutput();

// The signal that asked the run to end, or 0.
int EndingSignal();

// The loop over the files stopped with `worked` of `total` files worked on.
void RecordStop(std::size_t worked, std::size_t total);

// After a run ended by a signal: prints the summary and returns the exit status for it.
int FinishStoppedRun();

}  // namespace zor::cli
