// SPDX-License-Identifier: MIT
#pragma once
// The loop every command runs over its files: progress, files that could not be listed,
// and errors raised by the work, each reported against its file while the work goes on.
#include <cstddef>
#include <exception>
#include <vector>

#include "ending_signals.h"
#include "file_list.h"
#include "report.h"
#include "zor/strong_key.h"

namespace zor::cli {

// `work` returns false to stop the whole run (no password to be had); ForEachFile then does too.
// An ending signal stops the loop before the next file, or during a key's derivation.
template <typename Work>
bool ForEachFile(const std::vector<TFileItem>& files, TReport& report, Work&& work) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (EndingSignal() != 0) {
            RecordStop(i, files.size());
            return true;
        }
        const TFileItem& file = files[i];
        report.Starting(i, file.Path);
        if (!file.Problem.empty()) {
            report.Problem(file.Path, file.Problem);
            continue;
        }
        try {
            if (!work(file)) return false;
        } catch (const TDerivationAbandoned&) {
            // A signal came while a key was derived: the file is left as it was, like the rest.
            RecordStop(i, files.size());
            return true;
        } catch (const std::exception& failure) {
            report.Problem(file.Path, failure.what());
        }
    }
    return true;
}

}  // namespace zor::cli
