// SPDX-License-Identifier: MIT
#pragma once
// Message boxes and the default error report, both through the desktop.
#include <QString>

#include "toolkit/desktop.h"

class QWidget;

namespace toolkit {

// Caption, text, icon, one OK button, modal.
void MessageBox(QWidget* parent, const QString& text, const QString& caption, TMessageIcon icon);

// The report for an error that ended a handler: the application's title as caption,
// the system's text, the error icon.
void ShowErrorReport(const QString& systemText);

// Hands a file or link to the desktop; when it cannot be opened, an "Error!" box names it and
// says why, over `parent` if that still exists.
void OpenWithDesktop(QWidget* parent, const QString& target);

// The text of that box: "Cannot open TARGET: REASON."
QString CannotOpenText(const QString& target, const QString& reason);

}  // namespace toolkit
