/*
 * Cuts stored SQL commands and parameter texts into parts by plain text scanning, without a
 * dataset or any state kept between calls. The harder half deals with tree statements: a small
 * scanner lists the words outside parentheses, strings, quoted names and comments, and the
 * splitter uses their positions to separate the leading common table expressions from the main
 * SELECT. That pair then goes to the wrapper, which makes it a query named OrigQuery that callers
 * select from. A statement that cannot be wrapped ends in an exception instead of a partial
 * result.
 */
#include "forms/viewer/kvViewerText.h"

#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypedText.h"
#include "core/util/kvTypes.h"

#include <QLocale>
#include <QRegularExpression>

namespace kv::viewer {

// The first marker counts, in upper or lower case, and AHead plus ASql together give the command
// back unchanged. AHead is written before ASql is read from ACommand, so AHead must not be the
// same string as ACommand.
void SplitStatementList(const QString& ACommand, QString& AHead, QString& ASql) {
    const QString marker = QString::fromLatin1(kEndStmtList);
    const qsizetype at = ACommand.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0) {
        AHead.clear();
        ASql = ACommand;
        return;
    }
    AHead = ACommand.left(at + marker.size());
    ASql = ACommand.mid(at + marker.size());
}

QString ReplaceAllNoCase(const QString& AText, const QString& AMacro, const QString& AValue) {
    QString result = AText;
    result.replace(AMacro, AValue, Qt::CaseInsensitive);
    return result;
}

// A name runs to the next "#" and holds no white space, so "#MDST_Id# #mdst_Day#" gives Id and
// Day, while "#MDST_#" gives nothing. A name used twice is listed twice.
QStringList MasterFieldNames(const QString& AText) {
    static const QRegularExpression macro(QStringLiteral("#MDST_([^#\\s]+)#"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = macro.globalMatch(AText); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// True means that a prefix was recognized, not that the value could be read: "(n)abc" and an
// invalid date return true with Null. Text after "(s)" is kept as it stands, with its spaces,
// while numbers and dates are trimmed first.
bool ParseTypedValue(const QString& AText, QVariant& AValue) {
    const QString prefix = AText.left(3).toLower();
    const QString rest = AText.mid(3);
    if (prefix == QStringLiteral("(s)")) {
        AValue = rest;
        return true;
    }
    if (prefix == QStringLiteral("(d)")) {
        const QDateTime when = ParseDateTimeCompact(rest.trimmed());
        AValue = when.isValid() ? QVariant(when) : Null();
        return true;
    }
    if (prefix != QStringLiteral("(n)")) return false;
    const QString number = rest.trimmed();
    bool ok = false;
    if (number.contains(QLatin1Char('.')) || number.contains(QLatin1Char(','))) {
        // Either separator means the decimal one, whatever the locale.
        QString c = number;
        // "12,5" becomes 12.5. A text with both separators, such as "1.234,5", turns into
        // "1.234.5", which is no number and so gives Null.
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = QLocale::c().toDouble(c, &ok);
        AValue = ok ? QVariant(d) : Null();
    } else {
        const qlonglong n = number.toLongLong(&ok);
        // Numbers within the int range are stored as int and larger ones as 64-bit: 3000000000
        // stays a qlonglong instead of overflowing.
        AValue = ok ? (n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n)) : Null();
    }
    return true;
}

QString KeyValueText(const QVariant& AValue) {
    if (VarIsNull(AValue)) return QStringLiteral("NULL");
    switch (AValue.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return VarToQuotedSQL(AValue.toString());
    // QVariant would write a Boolean as "true" or "false", which is no SQL bit value.
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return AValue.toString();
    }
}

// Empty parts are dropped and just the white space before the first "=" goes: "A =1;;B= x" gives
// "A=1" and "B= x". A part without "=" is kept whole, though EntryValue passes over it.
QStringList SplitEntries(const QString& AText) {
    QStringList entries;
    for (const QString& part : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            entries << part;
            continue;
        }
        QString name = part.left(eq);
        while (!name.isEmpty() && name.back().isSpace())
            name.chop(1);
        entries << name + part.mid(eq);
    }
    return entries;
}

// The first entry with the name wins, whatever its case. The value starts after the first "=", so
// "F=a=1" gives "a=1" for F. A missing name and an entry with nothing after its "=" both give an
// empty string.
QString EntryValue(const QStringList& AEntries, const QString& AName) {
    for (const QString& e : AEntries) {
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        if (eq >= 0 && e.left(eq).compare(AName, Qt::CaseInsensitive) == 0) return e.mid(eq + 1);
    }
    return QString();
}

namespace {

// A word at paren depth 0, outside strings, quoted names and comments.
struct TopWord {
    // Index of the first character in the scanned string, so that callers can cut that same string
    // here.
    qsizetype Pos;
    QString Word; // upper case
};

// Walks the text once, with depth counting the open parentheses. "SELECT a FROM (SELECT b FROM t)
// x" gives SELECT, A, FROM and X, so a subquery's keywords are never taken for those of the main
// query.
QList<TopWord> TopLevelWords(const QString& S) {
    QList<TopWord> words;
    int depth = 0;
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = S[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (S[i] == close) {
                    // A doubled closing character is an escaped one: 'it''s' stays a single
                    // string, and so does [a]]b] as a name.
                    if (i + 1 < n && S[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps over the closing character. In an unclosed string i ends beyond n, which the
            // loop condition allows for.
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && S[i + 1] == QLatin1Char('-')) {
            while (i < n && S[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && S[i + 1] == QLatin1Char('*')) {
            const qsizetype end = S.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')) {
            const qsizetype start = i;
            // Taking "@" and "#" into the word keeps a variable such as @Select from being read as
            // the keyword SELECT.
            while (i < n &&
                   (S[i].isLetterOrNumber() || S[i] == QLatin1Char('_') || S[i] == QLatin1Char('@') ||
                    S[i] == QLatin1Char('#') || S[i] == QLatin1Char('$')))
                ++i;
            if (depth == 0) words.append({start, S.mid(start, i - start).toUpper()});
        } else {
            ++i;
        }
    }
    return words;
}

} // namespace

// For "WITH a AS (SELECT 1 x) SELECT * FROM a ORDER BY x" the result is Ctes "a AS (SELECT 1 x)"
// and Select "SELECT * FROM a".
TkvTreeStatement SplitTreeStatement(const QString& ASql, const QString& ALevelName) {
    const QList<TopWord> words = TopLevelWords(ASql);
    // It always throws, so the code after a call can rely on the condition that was checked, such
    // as words[0] being there.
    auto fail = [&](const QString& AWhy) {
        throw Exception(
            QStringLiteral("The tree statement of level '%1' cannot be used: %2.").arg(ALevelName, AWhy));
    };
    if (words.isEmpty()) fail(QStringLiteral("it is empty"));
    TkvTreeStatement result;
    qsizetype selectAt = -1;
    int selectIndex = -1;
    if (words[0].Word == QStringLiteral("DECLARE") || words[0].Word == QStringLiteral("SET"))
        fail(QStringLiteral("it declares or sets variables; put them before the statement-list marker"));
    if (words[0].Word == QStringLiteral("WITH")) {
        // The main query is the first top-level SELECT after the common table expressions.
        for (int i = 1; i < words.size(); ++i)
            if (words[i].Word == QStringLiteral("SELECT")) {
                selectAt = words[i].Pos;
                selectIndex = i;
                break;
            }
        if (selectAt < 0) fail(QStringLiteral("its WITH clause is not followed by a SELECT"));
        // The 4 is the length of "WITH". The text between it and the main SELECT is kept without
        // the keyword because WrapTreeStatement writes its own.
        result.Ctes = ASql.mid(words[0].Pos + 4, selectAt - words[0].Pos - 4).trimmed();
    } else if (words[0].Word == QStringLiteral("SELECT")) {
        selectAt = words[0].Pos;
        selectIndex = 0;
    } else {
        fail(QStringLiteral("it is not a query"));
    }
    for (int i = selectIndex + 1; i < words.size(); ++i)
        if (words[i].Word == QStringLiteral("SELECT") || words[i].Word == QStringLiteral("DECLARE") ||
            words[i].Word == QStringLiteral("INSERT") || words[i].Word == QStringLiteral("UPDATE") ||
            words[i].Word == QStringLiteral("DELETE") || words[i].Word == QStringLiteral("EXEC")) {
            // A second statement, or a set operation (UNION SELECT): only a union is one query.
            if (words[i].Word == QStringLiteral("SELECT") && i > 0 &&
                (words[i - 1].Word == QStringLiteral("UNION") || words[i - 1].Word == QStringLiteral("ALL") ||
                 words[i - 1].Word == QStringLiteral("EXCEPT") ||
                 words[i - 1].Word == QStringLiteral("INTERSECT")))
                continue;
            fail(QStringLiteral("it holds more than one statement"));
        }
    QString select = ASql.mid(selectAt).trimmed();
    // The text is going to stand in parentheses, where a semicolon would end the statement too
    // early.
    while (select.endsWith(QLatin1Char(';')))
        select.chop(1);
    // A closing ORDER BY is not allowed inside a common table expression without TOP; the
    // wrapping queries order for themselves, so it is dropped.
    const QList<TopWord> own = TopLevelWords(select);
    const bool hasTop = own.size() > 1 && own[1].Word == QStringLiteral("TOP");
    // Looks backwards for the closing ORDER BY and gives up at the last FROM or WHERE, since no
    // closing ORDER BY can stand before those. An ORDER BY inside OVER (...) is in parentheses and
    // so not in the list. With fewer than two words the loop does not run.
    for (qsizetype i = own.size() - 2; i >= 0; --i) {
        if (own[i].Word == QStringLiteral("ORDER") && own[i + 1].Word == QStringLiteral("BY")) {
            // This position counts from the start of select, not of ASql, which is why the text
            // was scanned a second time.
            if (!hasTop) select = select.left(own[i].Pos).trimmed();
            break;
        }
        if (own[i].Word == QStringLiteral("FROM") || own[i].Word == QStringLiteral("WHERE")) break;
    }
    result.Select = select;
    return result;
}

// The statement's own expressions come before OrigQuery because a common table expression can
// refer just to earlier ones. ATail follows the closing parenthesis directly, so it has to bring
// its own leading space or comma.
QString WrapTreeStatement(const TkvTreeStatement& AStatement, const QString& ATail) {
    QString sql = QStringLiteral("WITH ");
    if (!AStatement.Ctes.isEmpty()) sql += AStatement.Ctes + QLatin1Char(',');
    sql += QStringLiteral("OrigQuery AS (") + AStatement.Select + QStringLiteral(")") + ATail;
    return sql;
}

} // namespace kv::viewer
