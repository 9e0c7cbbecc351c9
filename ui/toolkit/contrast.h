// SPDX-License-Identifier: MIT
#pragma once
// Text colours that stay readable on the desktop's background, light or dark, by the contrast
// ratio of the Web Content Accessibility Guidelines.
#include <QColor>

namespace toolkit {

// The least contrast ratio of normal text with its background.
inline constexpr double ReadableContrast = 4.5;

// The relative luminance of an sRGB colour, from 0 (black) to 1 (white).
double RelativeLuminance(const QColor& color);
// From 1 (the same luminance) to 21 (black on white), whichever of the two is lighter.
double ContrastRatio(const QColor& first, const QColor& second);
// `wanted` itself where it is readable on `background`, else `wanted` mixed towards white (on a
// dark background) or black (on a light one) just as far as it becomes readable.
QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio = ReadableContrast);

}  // namespace toolkit
