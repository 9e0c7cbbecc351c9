// SPDX-License-Identifier: MIT
#pragma once
// A page control whose tabs are shown and hidden one by one; a hidden tab's page stays in it.
#include <QTabWidget>

namespace toolkit {

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    void SetTabShown(QWidget* page, bool shown);
    bool TabShown(QWidget* page) const;
};

}  // namespace toolkit
