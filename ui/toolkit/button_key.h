// SPDX-License-Identifier: MIT
#pragma once
// A button's key, as the button's own shortcut so that screen readers tell it. Qt takes a button's
// shortcut only while the button is on show and enabled; meanwhile (its page behind another, say)
// the same key on the window stands in for it, so that the key works wherever the focus is. Never
// both at once: two shortcuts of one key would each make the other ambiguous, and neither would run.
#include <QKeySequence>
#include <QObject>
#include <functional>

class QAbstractButton;
class QShortcut;
class QWidget;

namespace toolkit {

class TButtonKey : public QObject {
    Q_OBJECT
public:
    // `standIn` runs for the window's key, and for `keypadKey` (the same key on the keypad, where
    // that is another key, as Enter is beside Return; empty for none) wherever the button is.
    TButtonKey(QAbstractButton* button, const QKeySequence& key, const QKeySequence& keypadKey, QWidget* window,
               std::function<void()> standIn);

    QShortcut* StandIn() const { return Window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(bool buttonTakesKey);

    QAbstractButton* Button;
    QShortcut* Window;
};

}  // namespace toolkit
