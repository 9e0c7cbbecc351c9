// SPDX-License-Identifier: MIT
#include "toolkit/button_key.h"

#include <QAbstractButton>
#include <QEvent>
#include <QShortcut>
#include <utility>

namespace toolkit {

TButtonKey::TButtonKey(QAbstractButton* button, const QKeySequence& key, const QKeySequence& keypadKey, QWidget* window,
                       std::function<void()> standIn)
    : QObject(button), Button(button), Window(new QShortcut(key, window)) {
    button->setShortcut(key);
    // Held down, a key does its work once, as a click does.
    Window->setAutoRepeat(false);
    connect(Window, &QShortcut::activated, this, standIn);
    if (!keypadKey.isEmpty()) {
        auto* keypad = new QShortcut(keypadKey, window);
        keypad->setAutoRepeat(false);
        connect(keypad, &QShortcut::activated, this, std::move(standIn));
    }
    Follow(button->isVisible() && button->isEnabled());
    // Qt tells a button that it shows, hides or changes state also when one of its parents does.
    button->installEventFilter(this);
}

bool TButtonKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Button) {
        switch (event->type()) {
            case QEvent::Show:
                Follow(Button->isEnabled());
                break;
            case QEvent::Hide:
                Follow(false);
                break;
            case QEvent::EnabledChange:
                Follow(Button->isVisible() && Button->isEnabled());
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TButtonKey::Follow(bool buttonTakesKey) { Window->setEnabled(!buttonTakesKey); }

}  // namespace toolkit
