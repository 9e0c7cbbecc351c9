// SPDX-License-Identifier: MIT
#pragma once
// The open-file dialog as an object with a file name, a starting folder and a classic filter
// ("description|patterns|description|patterns", patterns separated by ';').
#include <QString>

class QWidget;

namespace toolkit {

// "HTML (*.html, *.htm)|*.html; *.htm" becomes "HTML (*.html, *.htm) (*.html *.htm)".
QString QtFileFilter(const QString& classicFilter);

class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner) : Owner(owner) {}

    QString Filter;
    QString FileName;
    QString InitialDir;  // empty: the dialog's own choice

    // Shows the dialog modally; true with FileName set when a name was confirmed.
    bool Execute();

private:
    QWidget* Owner;
};

}  // namespace toolkit
