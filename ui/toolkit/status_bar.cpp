// SPDX-License-Identifier: MIT
#include "toolkit/status_bar.h"

#include <QPainter>

namespace toolkit {

namespace {
constexpr int TextMargin = 4;  // the message keeps this far from the bar's ends
}

TStatusBar::TStatusBar(const QString& name, QWidget* parent) : QStatusBar(parent), Name(name) {
    setSizeGripEnabled(false);
    setAccessibleName(Name);
    connect(this, &QStatusBar::messageChanged, this, &TStatusBar::Tell);
}

void TStatusBar::Tell(const QString& message) {
    setToolTip(message);
    // A change of name is announced by screen readers, as the bar's message is shown to the eye.
    setAccessibleName(message.isEmpty() ? Name : message);
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = rect().adjusted(TextMargin, 0, -TextMargin, 0);
    const QString shown = fontMetrics().elidedText(currentMessage(), Qt::ElideRight, room.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(room, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace toolkit
