// SPDX-License-Identifier: MIT
#pragma once
// A masked edit of digit places. The mask is written as the classic "9999;1; ": '9' an optional
// digit, '0' a required one, then whether literals are kept and the character shown for a blank.
// EditText() hands over one character per mask position, blanks as that character.
#include <QLineEdit>

namespace toolkit {

// The Qt input mask for a classic digit mask ("9999;1; " becomes "0000; ").
QString QtInputMask(const QString& classicMask);

class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    TMaskEdit(const QString& classicMask, const QString& text, QWidget* parent = nullptr);

    // The text with every mask position present, blanks included ("640 ").
    QString EditText() const;

protected:
    // Entering the edit keeps the caret where it lands and selects nothing.
    void focusInEvent(QFocusEvent* event) override;

private:
    int Places = 0;
    QChar Blank = QLatin1Char(' ');
};

}  // namespace toolkit
