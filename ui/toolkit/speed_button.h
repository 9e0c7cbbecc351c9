// SPDX-License-Identifier: MIT
#pragma once
// A push button that never takes the keyboard focus and so has no place in the tab order.
#include <QPushButton>

namespace toolkit {

class TSpeedButton : public QPushButton {
    Q_OBJECT
public:
    explicit TSpeedButton(const QString& caption, QWidget* parent = nullptr) : QPushButton(caption, parent) {
        setFocusPolicy(Qt::NoFocus);
        setAutoDefault(false);
    }
};

}  // namespace toolkit
