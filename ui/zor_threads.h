// SPDX-License-Identifier: MIT
#pragma once
// The two workers: each hands its one step to the user-interface thread and ends.
#include <QPointer>

#include "toolkit/thread.h"

// Inspects the chosen file (InspectSelectedFile).
class TZorThread1 : public toolkit::TThread {
    Q_OBJECT
protected:
    void Execute() override;
};

// Runs the progress bar once more after a job and shows "test" (FinishProgress).
class TZorThread2 : public toolkit::TThread {
    Q_OBJECT
protected:
    void Execute() override;
};

// The latest worker of each kind; empty once it has ended and been released.
extern QPointer<TZorThread1> InspectThread;
extern QPointer<TZorThread2> FinishThread;
