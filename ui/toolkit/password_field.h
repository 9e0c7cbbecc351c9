// SPDX-License-Identifier: MIT
#pragma once
// A password field: what is typed shows as dots, screen readers call it a password text, and a
// "show" box beside it shows what was typed while it is ticked.
#include <QCheckBox>

class QLineEdit;

namespace toolkit {

class TShowPasswordBox : public QCheckBox {
    Q_OBJECT
public:
    // Makes `field` a password field and stands beside it, in `parent`.
    TShowPasswordBox(QLineEdit* field, QWidget* parent);
};

}  // namespace toolkit
