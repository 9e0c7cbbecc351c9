// SPDX-License-Identifier: MIT
#pragma once
// A progress bar with a step and step-it. Stepping past the maximum (or below the minimum)
// starts the bar over: the new position is min + (pos - min) mod (max - min).
#include <QProgressBar>

namespace toolkit {

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int position);
    int Step() const { return StepSize; }
    void SetStep(int step) { StepSize = step; }
    void StepIt();

private:
    int StepSize = 10;
};

}  // namespace toolkit
