// SPDX-License-Identifier: MIT
#pragma once
// A window drawn in pixels for WindowFont(), as a classic form is: it takes the desktop's font
// and scales its places by as much as its texts grew, and it opens on its screen.
#include <QPoint>
#include <QStringList>

class QWidget;

namespace toolkit {

// Gives `window` (built at WindowFont()) the application's font, and scales the places and fixed
// sizes of its controls by the largest growth of their captions, of `samples` (texts the layout
// keeps room for) and of the text height; never below 1. The labels' pictures grow by as much.
// Returns the factor used.
double FollowDesktopFont(QWidget* window, const QStringList& samples = {});

// Moves `window` to `at`, or as near as keeps it wholly inside the available area of the screen
// at that point (its top left corner there when it is larger than the screen).
void PlaceOnScreen(QWidget* window, QPoint at);

}  // namespace toolkit
