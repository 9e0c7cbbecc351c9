// SPDX-License-Identifier: MIT
#pragma once
// A page control whose tabs are shown and hidden one by one. A hidden tab leaves the tab row
// altogether, so that no key, click or screen reader reaches it; its page stays in the control
// and comes back at its own place among the pages.
#include <QList>
#include <QTabWidget>

namespace toolkit {

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // A page with its tab, shown; the pages keep the order in which they were added.
    void AddPage(QWidget* page, const QString& caption);
    void SetTabShown(QWidget* page, bool shown);
    bool TabShown(QWidget* page) const;

private:
    struct TPage {
        QWidget* Page;
        QString Caption;
    };
    QList<TPage> Pages;
};

}  // namespace toolkit
