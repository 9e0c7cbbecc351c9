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
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        runStep();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), runStep, Qt::BlockingQueuedConnection);
}

}  // namespace toolkit
