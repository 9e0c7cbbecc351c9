// SPDX-License-Identifier: MIT
#include "toolkit/message_box.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace toolkit {

void MessageBox(QWidget* parent, const QString& text, const QString& caption, TMessageIcon icon) {
    Desktop().ShowMessage(parent, caption, text, icon);
}

void ShowErrorReport(const QString& systemText) {
    Desktop().ShowMessage(QApplication::activeWindow(), QCoreApplication::applicationName(), systemText,
                          TMessageIcon::Error);
}

void OpenWithDesktop(QWidget* parent, const QString& target) {
    // The failure can be reported after Open has returned, when the parent may already be deleted.
    // The guarded pointer is then null, and the box opens without a parent.
    const QPointer<QWidget> owner(parent);
    Desktop().Open(target, [owner, target](const QString& reason) {
        MessageBox(owner.data(), CannotOpenText(target, reason), QStringLiteral("Error!"), TMessageIcon::Error);
    });
}

QString CannotOpenText(const QString& target, const QString& reason) {
    // Both values go in with one call, so a "%20" inside a URL is not taken for a place marker.
    return QStringLiteral("Cannot open %1: %2.").arg(target, reason);
}

}  // namespace toolkit
