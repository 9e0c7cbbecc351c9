// SPDX-License-Identifier: MIT
#pragma once
// A label that is a link: underlined in the desktop's link colour, made readable on the
// background, light or dark; clicked, or reached by Tab and opened by Enter, it sends Click.
#include <QLabel>

namespace toolkit {

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString& caption, QWidget* parent = nullptr);

    // The text shown, as given (text() is the label's markup).
    QString Caption() const { return ShownCaption; }
    // The colour the link is drawn in now.
    QColor LinkColor() const { return Color; }

signals:
    void Click();

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowInReadableColor();

    QString ShownCaption;
    QColor Color;
};

}  // namespace toolkit
