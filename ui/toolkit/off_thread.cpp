// SPDX-License-Identifier: MIT
#include "toolkit/off_thread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

namespace toolkit {

void RunOffThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: a quit posted before exec() starts still ends it.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace toolkit
