// SPDX-License-Identifier: MIT
#pragma once
// A modal window answered by the test while it is up, so that none waits for a person.
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

// Answers the next modal window with `answer` once it is up; rejects it if `answer` leaves it open.
// The answer is bound to the object returned, kept by the test: should that window close before
// it is answered, the answer is dropped with the test rather than given to another test's window.
[[nodiscard]] std::unique_ptr<QObject> AnswerModal(const std::function<void(QWidget*)>& answer);
