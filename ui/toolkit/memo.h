// SPDX-License-Identifier: MIT
#pragma once
// A memo whose text is handed over with CR LF line ends (the editor itself keeps LF).
#include <QPlainTextEdit>

namespace toolkit {

class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    QString Text() const;               // lines separated by CR LF, nothing added after the last
    void SetText(const QString& text);  // CR LF, CR or LF all start a new line
};

}  // namespace toolkit
