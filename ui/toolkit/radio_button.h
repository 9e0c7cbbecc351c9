// SPDX-License-Identifier: MIT
#pragma once
// A radio button whose Click runs each time it goes from unchecked to checked: by the user or
// by code, enabled or not. Unchecking runs nothing, and neither does clicking it when checked.
#include <QRadioButton>

namespace toolkit {

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(const QString& caption, QWidget* parent = nullptr);

signals:
    void Click();
};

}  // namespace toolkit
