// SPDX-License-Identifier: MIT
#include "toolkit/page_control.h"

#include <QTabBar>

namespace toolkit {

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    // Several rows of tabs rather than scroll arrows.
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setExpanding(false);
}

void TPageControl::SetTabShown(QWidget* page, bool shown) {
    const int index = indexOf(page);
    if (index >= 0) setTabVisible(index, shown);
}

bool TPageControl::TabShown(QWidget* page) const {
    const int index = indexOf(page);
    return index >= 0 && isTabVisible(index);
}

}  // namespace toolkit
