// SPDX-License-Identifier: MIT
#include "toolkit/progress_bar.h"

namespace toolkit {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    // An empty bar must read as a bar, not as an empty edit field: its trough is shaded.
    QPalette shaded = palette();
    shaded.setColor(QPalette::Base, shaded.color(QPalette::Window).darker(118));
    setPalette(shaded);
}

void TProgressBar::SetPosition(int position) { setValue(qBound(minimum(), position, maximum())); }

void TProgressBar::StepIt() {
    const int span = maximum() - minimum();
    int position = value() + StepSize;
    if (span > 0 && (position > maximum() || position < minimum())) {
        int offset = (position - minimum()) % span;
        if (offset < 0) offset += span;
        position = minimum() + offset;
    }
    SetPosition(position);
}

}  // namespace toolkit
