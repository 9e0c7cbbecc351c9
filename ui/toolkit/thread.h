// SPDX-License-Identifier: MIT
#pragma once
// A worker thread with a body (Execute), a way to run one step on the user-interface thread and
// wait for it (Synchronize), and a termination mark.
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>

namespace toolkit {

class TThread : public QThread {
    Q_OBJECT
public:
    ~TThread() override;

    bool Terminated() const { return TerminatedMark.load(); }
    void Terminate() { TerminatedMark.store(true); }

    // Creates a worker running at once. It deletes itself (on the user-interface thread)
    // after its body has ended; hold it through a QPointer.
    template <class TWorker>
    static QPointer<TWorker> Start() {
        auto* worker = new TWorker;
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
        return QPointer<TWorker>(worker);
    }

protected:
    TThread() = default;
    virtual void Execute() = 0;
    // Runs `step` on the user-interface thread and waits until it has run. An error raised by
    // the step is shown as the default error report and ends the worker.
    void Synchronize(const std::function<void()>& step);

private:
    void run() override;
    std::atomic<bool> TerminatedMark{false};
};

}  // namespace toolkit
