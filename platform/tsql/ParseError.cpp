/*
 * Builds syntax errors by counting lines up to an offset; near and unclosed word their message and
 * leave the position to at.
 */
#include "platform/tsql/ParseError.h"
#include <algorithm>

namespace tsql {

ParseError ParseError::at(QStringView text, int offset, const QString& message, int number) {
    offset = std::clamp(offset, 0, int(text.size()));
    int line = 1, lineStart = 0;
    for (int i = 0; i < offset; ++i) {
        if (text[i] == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return ParseError(message, number, line, offset - lineStart + 1, offset);
}

ParseError ParseError::near(QStringView text, int offset, QStringView nearText) {
    return at(text, offset, QStringLiteral("Incorrect syntax near '%1'.").arg(nearText), 102);
}

ParseError ParseError::unclosed(QStringView text, int offset) {
    // SQL Server quotes what follows the opening quotation mark.
    QStringView rest = text.mid(offset);
    // The offset may point at the N of N'abc, so the search finds the mark itself.
    const qsizetype quote = rest.indexOf(u'\'');
    rest = quote >= 0 ? rest.mid(quote + 1) : rest;
    return at(text, offset,
              QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(rest), 105);
}

} // namespace tsql
