// SPDX-License-Identifier: MIT
#pragma once
// A status bar that tells its message to screen readers too: its accessible name is the message
// (its own name while there is none), and a message longer than the bar is there whole, in the
// name and in the tooltip, with an ellipsis in the bar where it is cut.
#include <QStatusBar>

namespace toolkit {

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TStatusBar(const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Tell(const QString& message);

    QString Name;
};

}  // namespace toolkit
