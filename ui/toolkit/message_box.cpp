#include "toolkit/message_box.h"

#include <QApplication>

namespace toolkit {

void MessageBox(QWidget* parent, const QString& text, const QString& caption, TMessageIcon icon) {
    Desktop().ShowMessage(parent, caption, text, icon);
}

void ShowErrorReport(const QString& systemText) {
    Desktop().ShowMessage(QApplication::activeWindow(), QCoreApplication::applicationName(), systemText,
                          TMessageIcon::Error);
}

}  // namespace toolkit
