// SPDX-License-Identifier: MIT
#include "toolkit/radio_button.h"

namespace toolkit {

// Derives Click from toggled, which also fires on unchecking, so only the checked case is passed
// on.
TRadioButton::TRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked) emit Click();
    });
}

}  // namespace toolkit
