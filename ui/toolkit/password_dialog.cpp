// SPDX-License-Identifier: MIT
#include "toolkit/password_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "toolkit/password_field.h"

namespace toolkit {

TPasswordDialog::TPasswordDialog(QWidget* parent, const QString& caption, const QString& prompt)
    : QDialog(parent), PasswordField(new QLineEdit(this)), Show(new TShowPasswordBox(PasswordField, this)) {
    setWindowTitle(caption);
    auto* label = new QLabel(prompt, this);
    label->setBuddy(PasswordField);
    PasswordField->setAccessibleName(prompt.endsWith(u':') ? prompt.chopped(1) : prompt);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* field = new QHBoxLayout;
    field->addWidget(PasswordField);
    field->addWidget(Show);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(field);
    layout->addWidget(buttons);
    // Wide enough that the title bar shows the whole caption beside its icon and buttons, in a
    // title font up to half as large again.
    const int titleWidth = fontMetrics().horizontalAdvance(caption) * 3 / 2;
    PasswordField->setMinimumWidth(titleWidth + 140);
    PasswordField->setFocus();
}

}  // namespace toolkit
