// SPDX-License-Identifier: MIT
#pragma once
// An edit with its own label beside it, 5 pixels away, on the left or on the right.
#include <QLineEdit>

class QLabel;

namespace toolkit {

enum class TLabelPosition { Left, Right };

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    TLabeledEdit(const QString& labelText, TLabelPosition position, QWidget* parent);

    QLabel* EditLabel() const { return Label; }
    // Places the edit (parent coordinates) and its label beside it.
    void Place(int left, int top, int width, int height);

private:
    QLabel* Label;
    TLabelPosition Position;
};

}  // namespace toolkit
