#include "toolkit/progress_bar.h"

namespace toolkit {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void TProgressBar::SetPosition(int position) {
    setValue(qBound(minimum(), position, maximum()));
}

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
