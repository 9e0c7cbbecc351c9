// SPDX-License-Identifier: MIT
#include "toolkit/window_scale.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {

using namespace Qt::StringLiterals;

// The widths the layout must hold, one per text-bearing control, in the control's own font.
QList<double> TextWidths(const QWidget* window, const QStringList& samples) {
    QList<double> widths;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow()) continue;
        if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
            // A push button's caption and a small margin on each side, as its place was drawn.
            widths << push->fontMetrics().horizontalAdvance(push->text()) + 8;
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            widths << button->sizeHint().width();
        } else if (const auto* label = qobject_cast<const QLabel*>(widget);
                   label != nullptr && !label->text().isEmpty()) {
            widths << label->sizeHint().width();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            widths << group->fontMetrics().horizontalAdvance(group->title()) + 16;
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            widths << tabs->sizeHint().width();
        }
    }
    const QFontMetricsF metrics(window->font());
    for (const QString& sample : samples) widths << metrics.horizontalAdvance(sample);
    // In whole pixels, as the labels measure the height they need.
    widths << QFontMetrics(window->font()).height();
    return widths;
}

// Controls placed by the window's own pixels; the rest are placed by Qt (pages, tab rows, the
// parts of edits and spin boxes, anything inside a layout).
bool PlacedByPixels(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (widget->isWindow() || parent == nullptr || parent->layout() != nullptr) return false;
    if (widget->objectName().startsWith(u"qt_"_s)) return false;
    return qobject_cast<const QStackedWidget*>(parent) == nullptr && qobject_cast<const QTabBar*>(parent) == nullptr &&
           qobject_cast<const QTabWidget*>(parent) == nullptr &&
           qobject_cast<const QAbstractSpinBox*>(parent) == nullptr &&
           qobject_cast<const QAbstractScrollArea*>(parent) == nullptr;
}

// Each edge scaled and rounded on its own: two places that did not overlap still do not, and a
// place inside its parent stays inside.
int Scaled(int pixels, double factor) { return static_cast<int>(std::lround(pixels * factor)); }

QRect Scaled(const QRect& place, double factor) {
    const int left = Scaled(place.left(), factor);
    const int top = Scaled(place.top(), factor);
    return {left, top, Scaled(place.left() + place.width(), factor) - left,
            Scaled(place.top() + place.height(), factor) - top};
}

void ScaleFixedSize(QWidget* widget, double factor) {
    if (widget->minimumSize() != widget->maximumSize() || widget->minimumSize().isEmpty()) return;
    const QSize size = widget->minimumSize();
    widget->setFixedSize(Scaled(size.width(), factor), Scaled(size.height(), factor));
}

// A picture grows with its place, smoothly, in the screen's own pixels so that it stays sharp.
void ScalePicture(QLabel* label, double factor) {
    const QPixmap picture = label->pixmap();
    if (picture.isNull()) return;
    const QSizeF drawn = picture.deviceIndependentSize();
    const qreal ratio = label->devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(drawn.width() * factor * ratio)),
                       static_cast<int>(std::lround(drawn.height() * factor * ratio)));
    // A one-bit image is smoothed only in a format with shades between its two.
    QImage scaled = picture.toImage()
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    label->setPixmap(QPixmap::fromImage(scaled));
}

}  // namespace

double FollowDesktopFont(QWidget* window, const QStringList& samples) {
    window->ensurePolished();
    const QList<double> drawn = TextWidths(window, samples);
    window->setFont(QApplication::font());
    const QList<double> now = TextWidths(window, samples);
    double factor = 1;
    for (qsizetype i = 0; i < drawn.size() && i < now.size(); ++i) {
        if (drawn.at(i) > 0) factor = std::max(factor, now.at(i) / drawn.at(i));
    }
    if (factor == 1) return factor;
    ScaleFixedSize(window, factor);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        ScaleFixedSize(widget, factor);
        if (auto* label = qobject_cast<QLabel*>(widget)) ScalePicture(label, factor);
        if (PlacedByPixels(widget)) widget->setGeometry(Scaled(widget->geometry(), factor));
    }
    return factor;
}

void PlaceOnScreen(QWidget* window, QPoint at) {
    QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window->move(at);
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame the desktop adds is known only once the window is shown.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    const int x = std::max(area.left(), std::min(at.x(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.top() + area.height() - frame.height()));
    window->move(x, y);
}

}  // namespace toolkit
