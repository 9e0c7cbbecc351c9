// SPDX-License-Identifier: MIT
#pragma once
// A number field with up and down arrows, a range and a limit on typed characters.
#include <QSpinBox>

namespace toolkit {

class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    TSpinEdit(int minimum, int maximum, int value, int maxTypedCharacters, QWidget* parent = nullptr);
};

}  // namespace toolkit
