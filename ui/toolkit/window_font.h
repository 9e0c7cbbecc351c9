// SPDX-License-Identifier: MIT
#pragma once
#include <QFont>

namespace toolkit {

// The platform's sans-serif at 8 point, for every control unless one says otherwise.
inline QFont WindowFont() {
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace toolkit
