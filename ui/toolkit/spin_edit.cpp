// SPDX-License-Identifier: MIT
#include "toolkit/spin_edit.h"

#include <QLineEdit>

namespace toolkit {

// Sets the range before the value, because QSpinBox clamps a value to the range in force,
// initially 0 to 99.
TSpinEdit::TSpinEdit(int minimum, int maximum, int value, int maxTypedCharacters, QWidget* parent) : QSpinBox(parent) {
    setRange(minimum, maximum);
    setValue(value);
    setSingleStep(1);
    lineEdit()->setMaxLength(maxTypedCharacters);
}

}  // namespace toolkit
