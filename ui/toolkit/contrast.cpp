// SPDX-License-Identifier: MIT
#include "toolkit/contrast.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor Mixed(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())));
}

}  // namespace

double RelativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio) {
    if (ContrastRatio(wanted, background) >= ratio) return wanted.toRgb();
    // Towards whichever end lies further from the background in luminance.
    const QColor end = RelativeLuminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // The luminance grows with the share: the least share that is readable, to 1/256.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 8; ++step) {
        const double middle = (low + high) / 2;
        if (ContrastRatio(Mixed(wanted, end, middle), background) >= ratio) {
            high = middle;
        } else {
            low = middle;
        }
    }
    // Rounded to 8-bit channels, the colour may fall just short: one step further then.
    QColor readable = Mixed(wanted, end, high);
    for (double share = high; ContrastRatio(readable, background) < ratio && share < 1;) {
        share = std::min(1.0, share + 1.0 / 256);
        readable = Mixed(wanted, end, share);
    }
    return readable.toRgb();
}

}  // namespace toolkit
