/*
 * Takes a conditional statement apart in one pass from left to right. The opening words fix which
 * outcome of the test runs the first branch, a parenthesis count then finds the end of the test
 * query, and a second count finds where the branches part. Both scans use the same helpers to jump
 * over quoted stretches, and text without one of the two exact prefixes gives no result.
 */
#include "data/ado/kvADO_Statements.h"

namespace kv::ado {

namespace {

// The position after a quoted text or name starting at i ('...', "...", [...]).
qsizetype skipQuoted(const QString& s, qsizetype i) {
    const QChar open = s[i];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    for (++i; i < s.size(); ++i) {
        if (s[i] != close) continue;
        // In 'it''s' the two middle quotes stand for one character, so the scan goes on to the
        // last one. Brackets end at the first closing bracket.
        if (close != QLatin1Char(']') && i + 1 < s.size() && s[i + 1] == close) { // doubled quote
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

bool isQuote(QChar c) {
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[');
}

// The characters on both sides must not be letters, digits or underscores, so ELSE is not found in
// ELSEWHERE or x_ELSE.
bool wordAt(const QString& s, qsizetype i, QLatin1StringView word) {
    if (i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_'))) return false;
    if (s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    const qsizetype end = i + word.size();
    return end >= s.size() || !(s[end].isLetterOrNumber() || s[end] == QLatin1Char('_'));
}

} // namespace

std::optional<TkvConditionalStatement> SplitConditionalStatement(const QString& ASQL) {
    const QString s = ASQL.trimmed();
    TkvConditionalStatement out;
    qsizetype i = 0;
    if (s.startsWith(QLatin1String("IF NOT EXISTS ("), Qt::CaseInsensitive)) {
        out.WhenRows = false;
        i = 15;
    } else if (s.startsWith(QLatin1String("IF EXISTS ("), Qt::CaseInsensitive)) {
        out.WhenRows = true;
        i = 11;
    } else {
        return std::nullopt;
    }
    const qsizetype queryStart = i;
    int depth = 1;
    while (i < s.size() && depth > 0) {
        if (isQuote(s[i])) {
            i = skipQuoted(s, i);
            continue;
        }
        if (s[i] == QLatin1Char('('))
            ++depth;
        else if (s[i] == QLatin1Char(')'))
            --depth;
        ++i;
    }
    if (depth != 0) return std::nullopt;
    // i is one past the closing parenthesis. For IF EXISTS (Q) U the query starts at 11 and i is
    // 13, which gives a length of 13 - 1 - 11 = 1.
    out.Query = s.mid(queryStart, i - 1 - queryStart).trimmed();
    const qsizetype thenStart = i;
    qsizetype elseAt = -1;
    // Counting starts afresh: an ELSE inside parentheses belongs to an inner expression and is
    // passed over.
    depth = 0;
    while (i < s.size()) {
        if (isQuote(s[i])) {
            i = skipQuoted(s, i);
            continue;
        }
        if (s[i] == QLatin1Char('('))
            ++depth;
        else if (s[i] == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && wordAt(s, i, QLatin1StringView("ELSE"))) {
            elseAt = i;
            break;
        }
        ++i;
    }
    out.Then = s.mid(thenStart, (elseAt < 0 ? s.size() : elseAt) - thenStart).trimmed();
    if (elseAt >= 0) out.Else = s.mid(elseAt + 4).trimmed();
    return out;
}

} // namespace kv::ado
