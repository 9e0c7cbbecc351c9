// SPDX-License-Identifier: MIT
#include "toolkit/password_field.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace toolkit {

// Masks the given field, then switches its echo mode whenever the box toggles. With the field as
// context, the connection ends when the field is destroyed, so the captured pointer is not used
// afterwards.
TShowPasswordBox::TShowPasswordBox(QLineEdit* field, QWidget* parent) : QCheckBox(u"show"_s, parent) {
    field->setEchoMode(QLineEdit::Password);
    setAccessibleName(u"show password"_s);
    setToolTip(u"show the password as typed"_s);
    connect(this, &QAbstractButton::toggled, field,
            [field](bool shown) { field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
}

}  // namespace toolkit
