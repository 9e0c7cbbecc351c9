// SPDX-License-Identifier: MIT
#include "toolkit/thread.h"

#include <QCoreApplication>
#include <exception>

#include "toolkit/message_box.h"

namespace toolkit {

TThread::~TThread() {
    // Deleted after `finished`; the body has returned, only the thread's own exit remains.
    wait();
}

void TThread::run() { Execute(); }

void TThread::Synchronize(const std::function<void()>& step) {
    auto runStep = [this, &step] {
        try {
            step();
        } catch (const std::exception& error) {
            Terminate();
            ShowErrorReport(QString::fromLocal8Bit(error.what()));
        }
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        // The program is ending: there is no user-interface thread left to run the step.
        Terminate();
        return;
    }
    if (QThread::currentThread() == application->thread()) {
        runStep();
        return;
    }
    bool ran = false;
    QMetaObject::invokeMethod(
        application,
        [&] {
            ran = true;
            runStep();
        },
        Qt::BlockingQueuedConnection);
    // A step dropped unrun (the event loop is gone as the program ends) ends the worker too.
    if (!ran) Terminate();
}

}  // namespace toolkit
