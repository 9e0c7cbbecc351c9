// SPDX-License-Identifier: MIT
#include "toolkit/memo.h"

#include <QTextDocument>

namespace toolkit {

QString TMemo::Text() const {
    // The raw text keeps every character as typed (no blank replaced); only the
    // paragraph and line separators stand for line breaks.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TMemo::SetText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
}

}  // namespace toolkit
