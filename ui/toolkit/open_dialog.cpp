// SPDX-License-Identifier: MIT
#include "toolkit/open_dialog.h"

#include <QStringList>

#include "toolkit/desktop.h"

namespace toolkit {

// Turns the classic filter into Qt's form; Execute converts it afresh on each call and passes it
// to the desktop's chooser with the owner and starting folder.
QString QtFileFilter(const QString& classicFilter) {
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in pairs, so a last description without patterns is dropped: "a|*.x|b" gives
    // only "a (*.x)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty()) patterns << trimmed;
        }
        entries << parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

bool TOpenDialog::Execute() {
    const std::optional<QString> chosen = Desktop().ChooseOpenFile(Owner, QtFileFilter(Filter), InitialDir);
    // On cancel FileName keeps its earlier value.
    if (!chosen || chosen->isEmpty()) return false;
    FileName = *chosen;
    return true;
}

}  // namespace toolkit
