// SPDX-License-Identifier: MIT
#include "toolkit/link_label.h"

#include <QMouseEvent>

namespace toolkit {

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release, and only while the pointer is still over the label, so a user
    // can press, drag off and let go without following the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace toolkit
