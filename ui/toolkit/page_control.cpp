// SPDX-License-Identifier: MIT
#include "toolkit/page_control.h"

#include <QTabBar>

namespace toolkit {

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    // Several rows of tabs rather than scroll arrows.
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setExpanding(false);
}

void TPageControl::AddPage(QWidget* page, const QString& caption) {
    Pages.append({page, caption});
    addTab(page, caption);
}

void TPageControl::SetTabShown(QWidget* page, bool shown) {
    if (TabShown(page) == shown) return;
    if (!shown) {
        // The page stays a child of the control, hidden, for its tab to come back.
        removeTab(indexOf(page));
        return;
    }
    int index = 0;
    for (const TPage& each : Pages) {
        if (each.Page == page) {
            insertTab(index, page, each.Caption);
            return;
        }
        if (TabShown(each.Page)) ++index;
    }
}

bool TPageControl::TabShown(QWidget* page) const { return indexOf(page) >= 0; }

}  // namespace toolkit
