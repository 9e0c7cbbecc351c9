// SPDX-License-Identifier: MIT
#pragma once
// The About box: logo, name and version, the publisher's two links, "ok".
#include <QDialog>

#include "toolkit/link_label.h"
#include "toolkit/speed_button.h"

// Declares a dialog whose widgets are public raw pointers; the constructor creates them with the
// dialog as parent, so Qt deletes them along with it.
class QFrame;
class QLabel;

class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    void SpeedButton1Click();
    void email1Click();
    void email2Click();
    void FormKeyPress(QChar key);

    QFrame* B1;
    QFrame* B2;
    QLabel* Image1;
    QLabel* L4;
    QLabel* L5;
    QFrame* B3;
    QLabel* email;
    toolkit::TLinkLabel* email2;
    QLabel* www;
    toolkit::TLinkLabel* email1;
    toolkit::TSpeedButton* SpeedButton1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The constructor does not set this; the destructor resets it to null if it still points to that
// box.
extern TAbout* About;
