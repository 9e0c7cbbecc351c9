// SPDX-License-Identifier: MIT
#pragma once
// The question for a password: a prompt, the password field with "show" beside it, OK and Cancel.
#include <QDialog>

class QLineEdit;

namespace toolkit {

class TShowPasswordBox;

class TPasswordDialog : public QDialog {
    Q_OBJECT
public:
    TPasswordDialog(QWidget* parent, const QString& caption, const QString& prompt);

    QLineEdit* Field() const { return PasswordField; }
    TShowPasswordBox* ShowBox() const { return Show; }

private:
    QLineEdit* PasswordField;
    TShowPasswordBox* Show;
};

}  // namespace toolkit
