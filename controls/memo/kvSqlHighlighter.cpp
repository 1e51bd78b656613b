/*
 * Colours SQL one text block at a time, carrying an open comment or string to the next block
 * through the block state. highlightBlock first finishes what the previous line left open, then
 * scans from left to right; the two Close helpers style a span and say where to go on.
 */
#include "controls/memo/kvSqlHighlighter.h"

namespace kv {

namespace {
const char* const kKeyWords[] = {
    "ADD",    "ALL",       "ALTER",  "AND",     "AS",     "ASC",    "BEGIN",    "BETWEEN", "BY",    "CASE",
    "CAST",   "CREATE",    "CROSS",  "DECLARE", "DELETE", "DESC",   "DISTINCT", "DROP",    "ELSE",  "END",
    "EXEC",   "EXISTS",    "FROM",   "FULL",    "GROUP",  "HAVING", "IF",       "IN",      "INNER", "INSERT",
    "INTO",   "IS",        "JOIN",   "LEFT",    "LIKE",   "NOT",    "NULL",     "ON",      "OR",    "ORDER",
    "OUTER",  "PROCEDURE", "RETURN", "RIGHT",   "SELECT", "SET",    "TABLE",    "THEN",    "TOP",   "UNION",
    "UPDATE", "VALUES",    "VIEW",   "WHEN",    "WHERE",  "WITH"};

// With @ and # counted as letters, @select is one word and is not styled as SELECT.
bool IsWordStart(QChar ACh) {
    return ACh.isLetter() || ACh == u'_' || ACh == u'@' || ACh == u'#';
}
bool IsWordPart(QChar ACh) {
    return ACh.isLetterOrNumber() || ACh == u'_' || ACh == u'@' || ACh == u'#' || ACh == u'$';
}
} // namespace

TkvSqlHighlighter::TkvSqlHighlighter(QTextDocument* ADocument) : QSyntaxHighlighter(ADocument) {
    for (const char* word : kKeyWords)
        KeyWords.insert(QString::fromLatin1(word));
    KeyWordFormat.setForeground(QColor(0x00, 0x00, 0xA0));
    KeyWordFormat.setFontWeight(QFont::Bold);
    StringFormat.setForeground(QColor(0xA0, 0x00, 0x00));
    CommentFormat.setForeground(QColor(0x00, 0x80, 0x00));
    CommentFormat.setFontItalic(true);
}

qsizetype TkvSqlHighlighter::CloseBlockComment(const QString& AText, qsizetype AFrom, qsizetype AStart) {
    const qsizetype end = AText.indexOf(QStringLiteral("*/"), AFrom);
    if (end < 0) {
        setFormat(int(AStart), int(AText.size() - AStart), CommentFormat);
        setCurrentBlockState(stBlockComment);
        return -1;
    }
    setFormat(int(AStart), int(end + 2 - AStart), CommentFormat);
    return end + 2;
}

// A quote inside a string is written twice.
qsizetype TkvSqlHighlighter::CloseString(const QString& AText, qsizetype AFrom, qsizetype AStart) {
    qsizetype i = AFrom;
    while (i < AText.size()) {
        if (AText[i] == u'\'') {
            // In 'it''s' the pair at 3 and 4 is skipped, and the quote at 6 closes the string.
            if (i + 1 < AText.size() && AText[i + 1] == u'\'') {
                i += 2;
                continue;
            }
            setFormat(int(AStart), int(i + 1 - AStart), StringFormat);
            return i + 1;
        }
        ++i;
    }
    setFormat(int(AStart), int(AText.size() - AStart), StringFormat);
    setCurrentBlockState(stString);
    return -1;
}

void TkvSqlHighlighter::highlightBlock(const QString& AText) {
    // Plain is set first and the helpers overwrite it when the line ends inside a comment or
    // string. A "--" comment returns with it unchanged and so stops at the line end.
    setCurrentBlockState(stPlain);
    qsizetype i = 0;
    if (previousBlockState() == stBlockComment)
        i = CloseBlockComment(AText, 0, 0);
    else if (previousBlockState() == stString)
        i = CloseString(AText, 0, 0);
    while (i >= 0 && i < AText.size()) {
        const QChar ch = AText[i];
        // At the last character next is a null QChar, which matches no two-character mark.
        const QChar next = i + 1 < AText.size() ? AText[i + 1] : QChar();
        if (ch == u'-' && next == u'-') {
            setFormat(int(i), int(AText.size() - i), CommentFormat);
            return;
        }
        if (ch == u'/' && next == u'*') {
            i = CloseBlockComment(AText, i + 2, i);
        } else if (ch == u'\'') {
            i = CloseString(AText, i + 1, i);
        } else if (ch == u'[') {
            // A bracket without its partner skips the rest of this line and leaves the state
            // plain.
            const qsizetype end = AText.indexOf(u']', i);
            i = end < 0 ? AText.size() : end + 1;
        } else if (IsWordStart(ch)) {
            // The whole word is taken before the lookup, so "table1" does not light up as TABLE.
            qsizetype end = i + 1;
            while (end < AText.size() && IsWordPart(AText[end]))
                ++end;
            if (KeyWords.contains(AText.mid(i, end - i).toUpper()))
                setFormat(int(i), int(end - i), KeyWordFormat);
            i = end;
        } else {
            ++i;
        }
    }
}

} // namespace kv
