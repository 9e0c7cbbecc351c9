// SPDX-License-Identifier: MIT
#include "zor_threads.h"

#include "zor1.h"

QPointer<TZorThread1> InspectThread;
QPointer<TZorThread2> FinishThread;

// The step marks the worker held in the global; each worker also marks itself, so its step
// runs once even when a newer worker has taken the global's place in the meantime.
void TZorThread1::Execute() {
    while (!Terminated()) {
        Synchronize([this] {
            if (Zor != nullptr) Zor->InspectSelectedFile();
            Terminate();
        });
    }
}

void TZorThread2::Execute() {
    while (!Terminated()) {
        Synchronize([this] {
            if (Zor != nullptr) Zor->FinishProgress();
            Terminate();
        });
    }
}
