// SPDX-License-Identifier: MIT
#include "toolkit/mask_edit.h"

namespace toolkit {

namespace {
// Turns a classic digit mask into Qt's notation and hands the text back at the mask's full length.
// One split serves both the Qt mask and the constructor, which keeps the place count and blank
// character that reading the text later depends on.
struct TMaskParts {
    QString Places;
    QChar Blank = QLatin1Char(' ');
};

TMaskParts SplitMask(const QString& classicMask) {
    TMaskParts parts;
    const qsizetype firstSeparator = classicMask.indexOf(QLatin1Char(';'));
    // Without a separator the index is -1, and left(-1) returns the whole string, so a bare mask
    // is all places and keeps the space as its blank.
    parts.Places = classicMask.left(firstSeparator);
    if (firstSeparator >= 0) {
        const qsizetype secondSeparator = classicMask.indexOf(QLatin1Char(';'), firstSeparator + 1);
        if (secondSeparator >= 0 && secondSeparator + 1 < classicMask.size())
            parts.Blank = classicMask.at(secondSeparator + 1);
    }
    return parts;
}
}  // namespace

QString QtInputMask(const QString& classicMask) {
    const TMaskParts parts = SplitMask(classicMask);
    QString mask;
    for (const QChar c : parts.Places) {
        // The two notations swap the meaning of '9' and '0'.
        if (c == QLatin1Char('9')) {
            mask += QLatin1Char('0');
        } else if (c == QLatin1Char('0')) {
            mask += QLatin1Char('9');
        } else {
            mask += c;
        }
    }
    return mask + QLatin1Char(';') + parts.Blank;
}

TMaskEdit::TMaskEdit(const QString& classicMask, const QString& text, QWidget* parent) : QLineEdit(parent) {
    const TMaskParts parts = SplitMask(classicMask);
    Places = static_cast<int>(parts.Places.size());
    Blank = parts.Blank;
    setInputMask(QtInputMask(classicMask));
    setText(text);
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The base handler may select the text on Tab, so the selection is dropped after it.
    deselect();
}

QString TMaskEdit::EditText() const {
    QString shown = displayText();
    if (shown.size() < Places) shown += QString(Places - shown.size(), Blank);
    return shown.left(Places);
}

}  // namespace toolkit
