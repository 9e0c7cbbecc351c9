// SPDX-License-Identifier: MIT
#pragma once
// A group box drawn as desktop users know it: the caption stands on the frame's top line, which
// is broken where the caption is, and the contents lie inside the frame below the caption.
#include <QGroupBox>

namespace toolkit {

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(const QString& caption, QWidget* parent = nullptr);

    // Where the caption is drawn and where the frame runs, in the group's own coordinates.
    QRect CaptionRect() const;
    QRect FrameRect() const;
    // The height of the caption's row: a control starts below it.
    int CaptionRowHeight() const { return fontMetrics().height(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace toolkit
