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

}  // namespace toolkit
