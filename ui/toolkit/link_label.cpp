// SPDX-License-Identifier: MIT
#include "toolkit/link_label.h"

#include <QFocusEvent>

#include "toolkit/contrast.h"

namespace toolkit {

using namespace Qt::StringLiterals;

namespace {
// Smoothed glyphs reach their colour only nearly: the link keeps a little more than the least.
constexpr double LinkContrast = ReadableContrast * 1.05;
}  // namespace

TLinkLabel::TLinkLabel(const QString& caption, QWidget* parent) : QLabel(parent), ShownCaption(caption) {
    setTextFormat(Qt::RichText);
    // Reached by Tab and opened by Enter, or by a click; the text itself is not selected.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QLabel::linkActivated, this, &TLinkLabel::Click);
    ShowInReadableColor();
}

void TLinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) ShowInReadableColor();
}

void TLinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // Reached by Tab, the link itself is marked at once, for Enter to open it; QLabel would wait
    // for a second Tab.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        static_cast<void>(QLabel::focusNextPrevChild(event->reason() == Qt::TabFocusReason));
}

void TLinkLabel::ShowInReadableColor() {
    // The link is drawn on the window's ground, in the desktop's link colour where that is
    // readable there: a dark palette often keeps the dark blue of a light one.
    const QPalette& colors = palette();
    const QColor readable = ReadableOn(colors.color(QPalette::Link), colors.color(QPalette::Window), LinkContrast);
    if (readable == Color && !text().isEmpty()) return;
    Color = readable;
    // The colour is written into the markup: the label's document keeps the one it was parsed with.
    setText(u"<a href=\"link\" style=\"color: %1; text-decoration: underline\">%2</a>"_s.arg(
        Color.name(), ShownCaption.toHtmlEscaped()));
}

}  // namespace toolkit
