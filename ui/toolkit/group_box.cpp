// SPDX-License-Identifier: MIT
#include "toolkit/group_box.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyle>

namespace toolkit {

namespace {
constexpr int CaptionLeft = 8;     // the caption starts this far into the frame
constexpr int CaptionPadding = 2;  // the line stops this far before and after the caption
}  // namespace

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

QRect TGroupBox::CaptionRect() const {
    if (title().isEmpty()) return {};
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(title()) + 2 * CaptionPadding;
    return {CaptionLeft, 0, width, CaptionRowHeight()};
}

QRect TGroupBox::FrameRect() const {
    if (title().isEmpty()) return rect();
    // The top line runs through the middle of the caption.
    const int lineTop = CaptionRowHeight() / 2;
    return rect().adjusted(0, lineTop, 0, 0);
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect caption = CaptionRect();
    painter.save();
    if (!caption.isEmpty()) {
        QRegion around(rect());
        around -= caption;
        painter.setClipRegion(around);
    }
    // An etched line, as the classic desktop draws a group's frame.
    qDrawShadeRect(&painter, FrameRect(), palette(), true, 1, 0);
    painter.restore();
    if (!caption.isEmpty()) {
        style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextHideMnemonic, palette(), isEnabled(),
                              title(), QPalette::WindowText);
    }
}

}  // namespace toolkit
