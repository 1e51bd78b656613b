#pragma once
// The program's SQL templates (tests/platform/tsql/data/tsql-templates.tsv: id,
// target, kind, template) and the rules that fill their placeholders, shared by
// the parser corpus test and the schema's template run.
//
// Placeholders are filled with sample text: Delphi format items (%s, %d, %0:s ...)
// with a sample name or number (inside quotes with sample text), "#name#"
// parameters with a literal, "%%" with "%". A few templates whose placeholders
// stand for whole clauses or statements get a hand-filled text (filledByHand).
//
// Fragments (text the program appends to other statements) are usable when they
// are complete: a condition (optionally after a leading WHERE/AND/OR) is wrapped
// as "SELECT * FROM t WHERE <fragment>", an ORDER BY or OPTION tail is appended
// to "SELECT * FROM t", an expression or name is used as an expression, a
// statement as a batch, and further assignments of a SET list (",a=b") are
// appended to an UPDATE. Pieces that are cut off (ending in "=", "(", "IN",
// "AND", inside a string, or starting with ")", "," or ".") are skipped.
#include "platform/tsql/Lexer.h"
#include <functional>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <vector>

namespace templates {

struct Template {
    int id = 0;
    QString kind;
    QString text;
};

inline std::vector<Template> loadTemplates(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.fileName();
        return {};
    }
    std::vector<Template> out;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    in.readLine(); // header
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 4 || cols[1] != QLatin1String("main")) continue;
        out.push_back({cols[0].toInt(), cols[2], cols.mid(3).join(QLatin1Char('\t'))});
    }
    return out;
}

// Templates that are pieces of one statement, or whose placeholders stand for
// whole statements or clauses, filled by hand as the program assembles them.
inline const QHash<int, QString>& filledByHand() {
    static const QString collated =
        QStringLiteral("SELECT * FROM _LangText ORDER BY (SELECT value FROM "
                       "KV_Czech.dbo.ChangeCollation(CAST(lntShortText AS varbinary(MAX))))");
    static const QString wrapped =
        QStringLiteral("SELECT TOP 65\r\n * FROM (SELECT * FROM _Forms\r\n) VudodIrudi ");
    static const QHash<int, QString> m = {
        {16, collated}, // the collation wrapper, in three pieces
        {17, collated},
        {18, collated},
        {28, QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM _Forms) X")},
        {158, wrapped}, // the limiting wrapper: TOP n around a whole statement
        {214, wrapped},
        {293, QStringLiteral(
                  "SELECT lntObjectID,(CASE WHEN lnt_obtID=4 THEN (SELECT frcFieldName FROM _FormControls "
                  "WHERE frcID=lntObjectID) ELSE NULL END) AS InternalName FROM _LangText")},
        {511, QStringLiteral("DROP INDEX CatalogueItem.IX_catCode")},
        {828,
         QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED;\r\n\r\nSELECT * FROM _Reports")},
        {1038,
         QStringLiteral("CREATE TABLE TL_Forms (logID integer IDENTITY (1, 1) not null, logType char(1), "
                        "logDate datetime, logHost varchar(128), frmID char(32), frmName varchar(50), "
                        "CONSTRAINT PK_TL_Forms PRIMARY KEY clustered (logID) )")},
    };
    return m;
}

// Templates whose placeholders take values the context rules below cannot guess:
// the values of %0:s, %1:s ... in order.
inline const QHash<int, QStringList>& placeholderValues() {
    static const QHash<int, QStringList> m = {
        {537, {QString(), QStringLiteral("IS NULL"), QStringLiteral("'x'")}},
        {1041,
         {QStringLiteral("'TL_Forms'"), QStringLiteral("'frmName'"), QStringLiteral("'varchar'"),
          QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("[TL_Forms]"),
          QStringLiteral("[frmName]"), QStringLiteral("varchar(50)")}},
        {1042, {QStringLiteral("TL_Forms"), QStringLiteral("frmCode"), QStringLiteral("varchar(20)")}},
    };
    return m;
}

inline bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#';
}

// The word that ends at `end` of `s` (dots included), and where it starts.
inline QStringView wordBefore(QStringView s, int end, int* start) {
    int i = end;
    while (i > 0 && s[i - 1].isSpace())
        --i;
    const int e = i;
    while (i > 0 && (isNameChar(s[i - 1]) || s[i - 1] == u'.'))
        --i;
    *start = i;
    return s.mid(i, e - i);
}

// What a %s outside quotes stands for, judged by the text around it: a name or a
// value in most places; nothing where it is glued to a name or follows a complete
// operand (the program puts optional clauses such as " AND x=1" or "=1" there);
// an assignment after SET; a query inside "AS (", "FROM (" or "JOIN (".
inline QString fillString(QStringView before, QStringView after) {
    const QChar prev = before.isEmpty() ? QChar() : before.back();
    const QChar next = after.isEmpty() ? QChar() : after.front();
    if (isNameChar(prev) || prev == u')' || prev == u']' || isNameChar(next))
        return isNameChar(prev) && (prev == u'_') ? QStringLiteral("Col1") : QString();
    const QStringView trimmed = before.trimmed();
    if (!trimmed.isEmpty() && (trimmed.back() == u')' || trimmed.back() == u']'))
        return QString(); // after a complete operand: an optional clause
    int wordStart = 0;
    const QStringView word = wordBefore(before, int(before.size()), &wordStart);
    if (prev == u'(' && next == u')') {
        int outerStart = 0;
        const QStringView outer = wordBefore(before, int(before.size()) - 1, &outerStart);
        if (outer.compare(u"AS", Qt::CaseInsensitive) == 0 ||
            outer.compare(u"FROM", Qt::CaseInsensitive) == 0 ||
            outer.compare(u"JOIN", Qt::CaseInsensitive) == 0)
            return QStringLiteral("SELECT * FROM T1");
    }
    if (word.isEmpty() || tsql::isReservedWord(word)) {
        if (word.compare(u"SET", Qt::CaseInsensitive) == 0 && !after.trimmed().startsWith(u'='))
            return QStringLiteral("Col1 = 1");
        return QStringLiteral("Col1");
    }
    int callerStart = 0;
    const QStringView caller = wordBefore(before, wordStart, &callerStart);
    if (caller.compare(u"EXEC", Qt::CaseInsensitive) == 0 ||
        caller.compare(u"EXECUTE", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Col1");
    // After a complete operand ("tblID %s", "R %s JOIN"): an optional clause.
    const QChar last = word.back();
    if (isNameChar(last) && before.size() > 0 && before.back().isSpace()) return QString();
    return QStringLiteral("Col1");
}

// Where a %s outside quotes and brackets gets a name (the rules above gave
// `sample`), a caller may put something else: the text to use, or `sample`.
using NameHook = std::function<QString(QStringView before, QStringView after, const QString& sample)>;

// Fills the placeholders of `t`, with `values` where given.
inline QString fill(const QString& t, const QStringList& values, const NameHook& names = {}) {
    static const QRegularExpression item(
        QStringLiteral("%(?:(\\d+):)?-?\\d*(?:\\.\\d+)?([sdfgxnmu%])|#(\\w+)#"));
    QString out;
    out.reserve(t.size() + 32);
    bool inQuote = false, inBracket = false;
    int pos = 0, nextIndex = 0;
    auto copyPlain = [&](int end) {
        for (int i = pos; i < end; ++i) {
            if (t[i] == u'\'' && !inBracket)
                inQuote = !inQuote;
            else if (t[i] == u'[' && !inQuote)
                inBracket = true;
            else if (t[i] == u']' && !inQuote)
                inBracket = false;
            out += t[i];
        }
    };
    for (auto it = item.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        copyPlain(int(m.capturedStart()));
        pos = int(m.capturedEnd());
        const QString conv = m.captured(2);
        const int index = m.captured(1).isEmpty() ? nextIndex : m.captured(1).toInt();
        if (conv != QLatin1String("%") && m.captured(3).isEmpty()) nextIndex = index + 1;
        if (conv != QLatin1String("%") && index < values.size())
            out += values[index];
        else if (conv == QLatin1String("%"))
            out += QLatin1Char('%');
        else if (!m.captured(3).isEmpty())
            out += inQuote ? QStringLiteral("x") : QStringLiteral("1");
        else if (conv == QLatin1String("d") || conv == QLatin1String("f") || conv == QLatin1String("g"))
            out += QLatin1Char('1');
        else if (inQuote)
            out += QStringLiteral("x");
        else if (inBracket)
            out += QStringLiteral("Col1");
        else {
            const QString sample = fillString(out, QStringView(t).mid(pos));
            out += names && !sample.isEmpty() ? names(out, QStringView(t).mid(pos), sample) : sample;
        }
    }
    copyPlain(int(t.size()));
    return out.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
}

enum class FragmentUse { Skip, Condition, Tail, Expression, Batch };

inline FragmentUse classifyFragment(QString& text) {
    QString s = text.trimmed();
    if (s.startsWith(u',') && s.contains(u'=')) { // more assignments of an UPDATE's SET list
        text = QStringLiteral("UPDATE t SET a=1") + s;
        return FragmentUse::Batch;
    }
    static const QRegularExpression cutEnd(QStringLiteral("(=|\\(|,|\\bIN|\\bAND|<>)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (s.isEmpty() || s.startsWith(u')') || s.startsWith(u',') || s.startsWith(u'.') || s.startsWith(u'*') ||
        cutEnd.match(s).hasMatch() || s.count(u'\'') % 2 != 0)
        return FragmentUse::Skip;
    static const QRegularExpression lead(QStringLiteral("^(WHERE|AND|OR)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (s.startsWith(QLatin1String("ORDER BY"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("OPTION"), Qt::CaseInsensitive)) {
        text = QStringLiteral("SELECT * FROM t ") + s;
        return FragmentUse::Tail;
    }
    if (s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("DECLARE"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)) {
        text = s;
        return FragmentUse::Batch;
    }
    if (const auto m = lead.match(s); m.hasMatch()) {
        text = QStringLiteral("SELECT * FROM t WHERE ") + s.mid(m.capturedLength());
        return FragmentUse::Condition;
    }
    text = s;
    return FragmentUse::Expression;
}

// The text a template is tried as, and how: Skip for a cut-off fragment.
inline FragmentUse prepare(const Template& t, QString* text, const NameHook& names = {}) {
    *text = filledByHand().value(t.id, fill(t.text, placeholderValues().value(t.id), names));
    static const QRegularExpression tail(QStringLiteral("^\\s*(AND|OR|WHERE|ORDER|OPTION|,|\\))"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Some statement templates are tails the program appends to a statement.
    if (!filledByHand().contains(t.id) &&
        (t.kind == QLatin1String("fragment") || tail.match(*text).hasMatch()))
        return classifyFragment(*text);
    return FragmentUse::Batch;
}

} // namespace templates
