// SPDX-License-Identifier: MIT
#include "toolkit/labeled_edit.h"

#include <QLabel>

namespace toolkit {

namespace {
constexpr int LabelSpacing = 5;
}

TLabeledEdit::TLabeledEdit(const QString& labelText, TLabelPosition position, QWidget* parent)
    : QLineEdit(parent), Label(new QLabel(labelText, parent)), Position(position) {
    Label->setTextFormat(Qt::PlainText);
    // A read-only field shows the start of a text too long for it, not its end.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (isReadOnly()) setCursorPosition(0);
    });
}

void TLabeledEdit::Place(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    const QSize labelSize = Label->sizeHint();
    const int labelTop = top + (height - labelSize.height()) / 2;
    const int labelLeft =
        Position == TLabelPosition::Left ? left - LabelSpacing - labelSize.width() : left + width + LabelSpacing;
    Label->setGeometry(labelLeft, labelTop, labelSize.width(), labelSize.height());
}

}  // namespace toolkit
