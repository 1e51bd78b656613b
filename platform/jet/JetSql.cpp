/*
 * Turns one Jet statement into text SQLite can run, and trims the result rows afterwards.
 * rewriteJetSql first replaces date literals, then looks for a top-level SELECT followed by TOP
 * and rebuilds the statement around it. Keyword search and list splitting rely on a per-character
 * mask, so a comma or keyword inside quotes, brackets or parentheses is never taken for syntax.
 * The count and the number of hidden columns travel in RewrittenSql to applyTop, which must get
 * the rows of that same statement in their returned order.
 */
#include "platform/jet/JetSql.h"

#include <QRegularExpression>

namespace jet {

namespace {

// "m/d/yyyy[ h:n[:s]]" as the staging text form; empty when the text is no date.
QString stagingDate(const QString& jetDate) {
    // Hours and minutes come together or not at all, seconds are optional, and a dot may stand for
    // the colon. "3/7/2021 9:05" gives "2021-03-07 09:05:00.000": short parts are padded to two
    // digits and missing ones become "00".
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(jetDate);
    if (!m.hasMatch()) return {};
    auto two = [&](int i) {
        return m.captured(i).isEmpty() ? QStringLiteral("00") : m.captured(i).rightJustified(2, u'0');
    };
    return QStringLiteral("%1-%2-%3 %4:%5:%6.000").arg(m.captured(3), two(1), two(2), two(4), two(5), two(6));
}

QString sqlText(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Date literals out, everything else copied.
QString rewriteDates(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == u'\'') {
            // The literal is decoded into content, with '' read as one quote, only to test whether
            // it is a date. If it is not, the original slice is copied, so its doubled quotes stay
            // intact. An unterminated literal runs to the end of the text.
            qsizetype j = i + 1;
            QString content;
            while (j < s.size()) {
                if (s[j] == u'\'') {
                    if (j + 1 < s.size() && s[j + 1] == u'\'') {
                        content += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                content += s[j++];
            }
            const qsizetype end = qMin(j + 1, s.size());
            QString date;
            // The size test keeps '##' out, which has nothing between its marks.
            if (content.size() > 2 && content.startsWith(u'#') && content.endsWith(u'#'))
                date = stagingDate(content.mid(1, content.size() - 2));
            out += date.isEmpty() ? s.mid(i, end - i) : sqlText(date);
            i = end;
        } else if (c == u'[') {
            // Bracketed names are copied whole, so the # in [Item #] cannot open a date literal.
            const qsizetype j = s.indexOf(u']', i);
            const qsizetype end = j < 0 ? s.size() : j + 1;
            out += s.mid(i, end - i);
            i = end;
        } else if (c == u'#') {
            const qsizetype j = s.indexOf(u'#', i + 1);
            const QString date = j < 0 ? QString() : stagingDate(s.mid(i + 1, j - i - 1));
            // When the text up to the next # is no date, only this # is copied. Scanning goes on
            // right behind it, so the next # can still open a real literal.
            if (date.isEmpty()) {
                out += c;
                ++i;
            } else {
                out += sqlText(date);
                i = j + 1;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// For each character: true when it is code outside quotes, brackets and parentheses.
QVector<bool> topLevelMask(const QString& s) {
    // Delimiters and everything they enclose stay false. For a(b)c the mask is true, false, false,
    // false, true.
    QVector<bool> mask(s.size(), false);
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'') {
            ++i;
            // Stops on the closing quote, a quote not followed by another. A doubled quote is
            // skipped as a pair, so 'O''Neil' is passed as one literal.
            while (i < s.size() && !(s[i] == u'\'' && !(i + 1 < s.size() && s[i + 1] == u'\'')))
                i += s[i] == u'\'' ? 2 : 1;
            continue;
        }
        if (c == u'[') {
            while (i < s.size() && s[i] != u']')
                ++i;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else
            mask[i] = depth == 0;
    }
    return mask;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Position of the keyword at the top level from `from`, -1 when absent; `last` finds the last one.
qsizetype findKeyword(const QString& s, const QVector<bool>& mask, const QString& word, qsizetype from,
                      bool last = false) {
    qsizetype found = -1;
    for (qsizetype i = from; i + word.size() <= s.size(); ++i) {
        // Testing the mask at the first letter is enough, because a keyword contains no delimiter
        // that could change the level. The word-character checks on both sides keep ORDER from
        // matching inside OrderId.
        if (!mask[i] || (i > 0 && isWordChar(s[i - 1]))) continue;
        if (s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) continue;
        if (i + word.size() < s.size() && isWordChar(s[i + word.size()])) continue;
        found = i;
        if (!last) break;
    }
    return found;
}

QStringList splitTopLevel(const QString& s) {
    // Only top-level commas split: "a, IIf(b, 1, 2), c" gives three parts. Empty input gives one
    // empty part.
    const QVector<bool> mask = topLevelMask(s);
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (mask[i] && s[i] == u',') {
            parts << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    parts << s.mid(start).trimmed();
    return parts;
}

} // namespace

RewrittenSql rewriteJetSql(const QString& jetSql) {
    RewrittenSql r;
    QString s = rewriteDates(jetSql).trimmed();
    // Text is appended to the statement below, and the last ORDER BY expression is copied into the
    // select list, so a closing semicolon must go first.
    while (s.endsWith(u';'))
        s.chop(1);
    QVector<bool> mask = topLevelMask(s);
    // The SELECT may come after other words, as in INSERT INTO ... SELECT. One inside parentheses
    // is not found, so a TOP in a subquery stays as written.
    const qsizetype select = findKeyword(s, mask, QStringLiteral("SELECT"), 0);
    if (select < 0) {
        r.sql = s;
        return r;
    }
    // \G ties the match to the given offset, so TOP counts only directly behind SELECT or SELECT
    // DISTINCT.
    static const QRegularExpression topRe(QStringLiteral(R"(\G\s+(DISTINCT\s+)?TOP\s+(\d+)\s)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = topRe.match(s, select + 6);
    if (!m.hasMatch()) {
        r.sql = s;
        return r;
    }
    r.top = m.captured(2).toInt();
    s = s.left(select + 6) + u' ' + m.captured(1) + s.mid(m.capturedEnd(0));
    // Removing TOP moved the characters behind it, so the old mask no longer fits the text.
    mask = topLevelMask(s);
    // The last ORDER is taken as the one that sorts the whole result, while the first FROM after
    // SELECT ends the select list.
    const qsizetype orderBy = findKeyword(s, mask, QStringLiteral("ORDER"), select, true);
    const qsizetype from = findKeyword(s, mask, QStringLiteral("FROM"), select);
    if (orderBy < 0 || from < 0) {
        // Ties have no meaning without an order, so SQLite can do the cut. Setting top to -1 then
        // tells applyTop to leave the rows alone.
        r.sql = s + QStringLiteral(" LIMIT ") + QString::number(r.top); // no order: any n rows
        r.top = -1;
        return r;
    }
    static const QRegularExpression byRe(QStringLiteral(R"(^ORDER\s+BY\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString orderList = s.mid(orderBy);
    orderList.remove(byRe);
    static const QRegularExpression dirRe(QStringLiteral(R"(\s+(ASC|DESC)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString hidden;
    for (QString e : splitTopLevel(orderList)) {
        // A direction is not part of the expression and would be a syntax error in the select
        // list. "SELECT TOP 5 Name FROM T ORDER BY Age DESC" becomes "SELECT Name, (Age) AS
        // __kv_top0 FROM T ORDER BY Age DESC". No LIMIT is added, since rows tied with the fifth
        // must be fetched too.
        e.remove(dirRe);
        hidden += QStringLiteral(", (%1) AS __kv_top%2").arg(e).arg(r.hiddenColumns++);
    }
    r.sql = s.left(from).trimmed() + hidden + u' ' + s.mid(from);
    return r;
}

void applyTop(const RewrittenSql& rewritten, Rows& rows) {
    const int hidden = rewritten.hiddenColumns;
    if (rewritten.top >= 0 && hidden > 0) {
        // The rows arrive sorted, so ties with the last kept row follow it directly. With TOP 2
        // and sort values 40, 35, 35, 30, keep starts at 2, the third row ties and the fourth does
        // not, so three rows stay. TOP 0 or an empty result keeps none.
        qsizetype keep = qMin<qsizetype>(rewritten.top, rows.rows.size());
        if (keep > 0) {
            const QVector<QVariant>& last = rows.rows[keep - 1];
            const int n = int(last.size());
            auto ties = [&](const QVector<QVariant>& row) {
                for (int i = n - hidden; i < n; ++i)
                    if (row[i] != last[i]) return false;
                return true;
            };
            while (keep < rows.rows.size() && ties(rows.rows[keep]))
                ++keep;
        }
        rows.rows.resize(keep);
    }
    // Runs after the tie check, which still needs these trailing columns.
    if (hidden > 0) {
        rows.columns = rows.columns.mid(0, rows.columns.size() - hidden);
        for (auto& row : rows.rows)
            row.resize(row.size() - hidden);
    }
}

} // namespace jet
