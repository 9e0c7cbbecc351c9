// SPDX-License-Identifier: MIT
#pragma once
// A label used as a link: blue, underlined, a hand cursor, and a Click when pressed.
#include <QLabel>

namespace toolkit {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace toolkit
