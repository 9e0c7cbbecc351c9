// SPDX-License-Identifier: MIT
#include "answer_modal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

// Call this before opening the modal window: the zero timer fires inside that window's event loop,
// waits up to five seconds for it, then answers it. Destroying the returned object earlier cancels
// the timer.
std::unique_ptr<QObject> AnswerModal(const std::function<void(QWidget*)>& answer) {
    auto answering = std::make_unique<QObject>();
    QTimer::singleShot(0, answering.get(), [answer] {
        QWidget* modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000)) return;
        answer(modal);
        if (modal->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    });
    return answering;
}
