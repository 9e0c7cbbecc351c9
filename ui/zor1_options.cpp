// SPDX-License-Identifier: MIT
// The option rules, the two page sets, the comments preview, keys, menus and closing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <exception>

#include "remembered_options.h"
#include "toolkit/message_box.h"
#include "toolkit/window_scale.h"
#include "zor1.h"
#include "zor2.h"

using namespace Qt::StringLiterals;

namespace {

// Connects a handler so that an error it raises ends it with the default error report.
template <class TSender, class TSignal>
void Hook(TSender* sender, TSignal signal, TZor* window, void (TZor::*handler)()) {
    // Naming the window as context ties the connection to its lifetime, so the handler is not
    // called once the window is destroyed. The lambda takes no arguments, which lets signals with
    // and without a checked flag share it.
    QObject::connect(sender, signal, window, [window, handler] {
        try {
            (window->*handler)();
        } catch (const std::exception& error) {
            // Caught here because an exception must not travel through Qt's signal delivery and
            // event loop.
            toolkit::ShowErrorReport(QString::fromLocal8Bit(error.what()));
        }
    });
}

}  // namespace

QString NewWindowCaption(bool onlyCrypt) {
    return onlyCrypt ? u"create new window, if valid crc"_s : u"create new window, if valid password"_s;
}

void TZor::ConnectHandlers() {
    Hook(OpenFileButton, &QAbstractButton::clicked, this, &TZor::OpenFileButtonClick);
    Hook(open1, &QAction::triggered, this, &TZor::OpenFileButtonClick);
    Hook(copyLink1, &QAction::triggered, this, &TZor::copyLink1Click);
    Hook(CommentsCheck, &QAbstractButton::toggled, this, &TZor::CommentsCheckClick);
    Hook(cryptCheck, &QAbstractButton::toggled, this, &TZor::cryptCheckClick);
    Hook(strongCheck, &QAbstractButton::toggled, this, &TZor::strongCheckClick);
    Hook(newwinCheck, &QAbstractButton::toggled, this, &TZor::newwinCheckClick);
    Hook(fullscreen, &QAbstractButton::toggled, this, &TZor::fullscreenClick);
    Hook(timerCheck, &QAbstractButton::toggled, this, &TZor::timerCheckClick);
    Hook(install, &toolkit::TRadioButton::Click, this, &TZor::installClick);
    Hook(uninstall, &toolkit::TRadioButton::Click, this, &TZor::uninstallClick);
    Hook(check, &QAbstractButton::clicked, this, &TZor::checkClick);
    Hook(go, &QAbstractButton::clicked, this, &TZor::goClick);
    Hook(testhtml, &QAbstractButton::clicked, this, &TZor::testhtmlClick);
    Hook(SpeedButton1, &QAbstractButton::clicked, this, &TZor::SpeedButton1Click);
    Hook(pswEdit, &QLineEdit::textChanged, this, &TZor::pswEditChange);
    Hook(goun, &QAbstractButton::clicked, this, &TZor::gounClick);
    Hook(about2, &QAction::triggered, this, &TZor::about2Click);
    Hook(about1, &QAction::triggered, this, &TZor::about2Click);
    Hook(exit1, &QAction::triggered, this, &TZor::exit1Click);
}

void TZor::CommentsCheckClick() { Zorpc1->SetTabShown(Zorpanel3, CommentsCheck->isChecked()); }

void TZor::cryptCheckClick() {
    const bool onlyCrypt = cryptCheck->isChecked();
    psw->setVisible(!onlyCrypt);
    newwin->setTitle(NewWindowCaption(onlyCrypt));
    // An "only crypt" page has no password to derive a strong key from.
    if (onlyCrypt) strongCheck->setChecked(false);
    // "Only crypt" and strong encryption exclude each other: the one that is on unticks and
    // disables the other. Unticking a ticked strongCheck runs strongCheckClick inside this
    // handler, which also stores the strong choice as off.
    strongCheck->setEnabled(!onlyCrypt);
}

void TZor::strongCheckClick() {
    const bool strong = strongCheck->isChecked();
    if (strong) cryptCheck->setChecked(false);
    cryptCheck->setEnabled(!strong);
    RememberStrongEncryption(strong);
    pswEditChange();  // the hint judges the password for the page now chosen
}

void TZor::newwinCheckClick() {
    if (newwinCheck->isChecked()) {
        newwin->show();
        // The caption depends on cryptCheck, so it is worked out afresh each time the group
        // appears.
        newwin->setTitle(NewWindowCaption(cryptCheck->isChecked()));
    } else {
        newwin->hide();
    }
}

void TZor::fullscreenClick() {
    // The size fields are greyed out but keep their text, and ProtectSettingsFromControls still
    // passes it on along with the fullscreen flag.
    const bool enabled = !fullscreen->isChecked();
    wLabel->setEnabled(enabled);
    hLabel->setEnabled(enabled);
    Width->setEnabled(enabled);
    Height->setEnabled(enabled);
}

void TZor::timerCheckClick() {
    const bool timer = timerCheck->isChecked();
    // The enabled state counts as data here, since ProtectSettingsFromControls reads it together
    // with the tick.
    statusbarCheck->setEnabled(!timer);
    timeGB->setVisible(timer);
}

void TZor::installClick() {
    // Nothing happens unless this button is the one now selected, so a Click from a button that is
    // off cannot undo the other's tabs.
    if (!install->isChecked()) return;
    Zorpc1->SetTabShown(Zorpanel2, true);
    if (CommentsCheck->isChecked()) Zorpc1->SetTabShown(Zorpanel3, true);
    // goClick turns the button off once it has read a file's content; selecting "install" makes it
    // available again.
    go->setEnabled(true);
    Zorpc1->SetTabShown(Zorpanel4, true);
    Zorpc1->SetTabShown(Zorpanel5, false);
    goun->setEnabled(false);
}

void TZor::uninstallClick() {
    if (!uninstall->isChecked()) return;
    Zorpc1->SetTabShown(Zorpanel2, false);
    if (CommentsCheck->isChecked()) Zorpc1->SetTabShown(Zorpanel3, false);
    // Disabling the button and hiding its tab below both close the way to goClick from the
    // keyboard, as goKeyPress tests the two.
    go->setEnabled(false);
    Zorpc1->SetTabShown(Zorpanel5, true);
    Zorpc1->SetTabShown(Zorpanel4, false);
    goun->setEnabled(true);
}

void TZor::checkClick() {
    const QString text = comments->Text();
    if (text.isEmpty()) {
        toolkit::MessageBox(this, u"enter comments"_s, u"Error!"_s, toolkit::TMessageIcon::Error);
    } else {
        toolkit::MessageBox(this, text, u"namebrowser"_s, toolkit::TMessageIcon::Warning);
    }
}

void TZor::keyPressEvent(QKeyEvent* event) {
    // Only what reaches the window itself: a key a focused control passes on is not ours.
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused != this) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // Escape normally arrives as the single character 27 and takes this branch; the key test below
    // catches an Escape that carries no such text. Keys with longer or empty text are otherwise
    // dropped.
    if (text.size() == 1) {
        FormKeyPress(text.at(0));
    } else if (event->key() == Qt::Key_Escape) {
        FormKeyPress(QChar(27));
    }
}

void TZor::FormKeyPress(QChar key) {
    if (key == QChar(27)) close();
}

void TZor::exit1Click() { close(); }

void TZor::closeEvent(QCloseEvent* event) {
    // The work off the thread reports to this window when it ends; the window stays until then.
    if (WorkingNow) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TZor::about2Click() {
    if (About == nullptr) return;
    // Beside the window's top, as far in as the window's places are scaled, and on the screen.
    toolkit::PlaceOnScreen(About, pos() + QPoint(114, 10) * LayoutScale);
    About->exec();
}
