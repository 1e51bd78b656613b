/*
 * Rewrites the item list of an ORDER BY as plain text, without a full SQL parser. The entry points
 * cut the list at its top-level commas with SplitTopLevel, treat each item alone and put the
 * results together again. OuterOrderItems also reads the select list into Column records and looks
 * each qualified order item up there. The functions share no changing state, so they can be called
 * in whatever order suits the caller.
 */
#include "data/sql/kvOuterOrder.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv {

namespace {

// Splits at commas outside parentheses, quotes and brackets.
QStringList SplitTopLevel(const QString& Text) {
    // "a, f(b, c), [x,y]" gives three parts: the comma in f(b, c) is met at depth 1, and the one
    // in [x,y] is passed over by the inner loop. Empty text gives one empty part, not an empty
    // list, so callers have to deal with an empty item.
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < Text.size(); ++i) {
                if (Text[i] != close) continue;
                // A doubled closing character stays inside the name or text: in [a]],b] the comma
                // belongs to the name. An unclosed quote runs to the end and leaves the rest as
                // one part.
                if (i + 1 < Text.size() && Text[i + 1] == close) {
                    ++i; // doubled quote or bracket stands for one
                    continue;
                }
                break;
            }
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << Text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << Text.mid(start).trimmed();
    return parts;
}

// Its groups are non-capturing, so the expressions built from it can count on their own capture
// numbers.
const QString kName = QStringLiteral(R"((?:\[(?:[^\]]|\]\])+\]|[A-Za-z_@#][\w@#$]*))");

// [a]]b] becomes a]b; Bracketed goes the other way.
QString Unquoted(const QString& Name) {
    if (Name.startsWith(u'[') && Name.endsWith(u']'))
        return Name.mid(1, Name.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
    return Name;
}

QString Bracketed(const QString& Name) {
    return u'[' + QString(Name).replace(u']', QStringLiteral("]]")) + u']';
}

// Brackets and case do not count, so [CatId] and catid are the same name.
bool SameName(const QString& A, const QString& B) {
    return Unquoted(A).compare(Unquoted(B), Qt::CaseInsensitive) == 0;
}

struct Column {
    QString qualifier; // empty for an unqualified column
    QString name;      // "*" for a star
    QString output;    // the name the derived table gives it
};

// The select list's plain column items; expressions are left out (nothing orders by them
// through a qualified name).
QList<Column> PlainColumns(const QString& SelectPart) {
    static const QRegularExpression head(QStringLiteral(R"(^\s*SELECT\s+(?:(?:DISTINCT|ALL)\s+)?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "T.a AS b" gives qualifier T, name a and output b; "T.a" alone gives output a. An item with
    // an operator, a call or a second dot does not match and is skipped.
    static const QRegularExpression item(
        QStringLiteral("^(?:(%1)\\s*\\.\\s*)?(%1|\\*)(?:\\s+(?:AS\\s+)?(%1))?$").arg(kName),
        QRegularExpression::CaseInsensitiveOption);
    QString list = SelectPart;
    list.remove(head);
    QList<Column> columns;
    for (const QString& text : SplitTopLevel(list)) {
        const QRegularExpressionMatch m = item.match(text);
        if (!m.hasMatch()) continue;
        const QString name = m.captured(2);
        columns.append(
            {m.captured(1), name, m.captured(3).isEmpty() ? Unquoted(name) : Unquoted(m.captured(3))});
    }
    return columns;
}

// The output name of Qualifier.Name in the select list, empty when it has none.
QString OutputName(const QList<Column>& Columns, const QString& Qualifier, const QString& Name) {
    // The first item that fits wins, in select list order. A column written without a qualifier
    // fits whatever qualifier is asked for, since its table cannot be told from the text.
    for (const Column& c : Columns) {
        if (c.name == u'*') {
            if (c.qualifier.isEmpty() || SameName(c.qualifier, Qualifier)) return Unquoted(Name);
        } else if (SameName(c.name, Name) && (c.qualifier.isEmpty() || SameName(c.qualifier, Qualifier))) {
            return c.output;
        }
    }
    return {};
}

} // namespace

// With "SELECT C.catId AS id" the item "C.catId desc" becomes "[id] DESC". An unqualified name is
// taken to be an output name already and is not looked up.
QString OuterOrderItems(const QString& SelectPart, const QString& OrderItems) {
    static const QRegularExpression orderItem(
        QStringLiteral("^(?:(%1)\\s*\\.\\s*)?(%1)(\\s+(?:ASC|DESC))?$").arg(kName),
        QRegularExpression::CaseInsensitiveOption);
    const QList<Column> columns = PlainColumns(SelectPart);
    QStringList result;
    for (const QString& text : SplitTopLevel(OrderItems)) {
        const QRegularExpressionMatch m = orderItem.match(text);
        // One unreadable item gives up the whole order, as leaving it out would sort by something
        // else. An empty order list ends here too, through its single empty part.
        if (!m.hasMatch()) return {};
        const QString name = m.captured(1).isEmpty() ? Unquoted(m.captured(2))
                                                     : OutputName(columns, m.captured(1), m.captured(2));
        if (name.isEmpty()) return {};
        result << Bracketed(name) + m.captured(3).toUpper();
    }
    return result.join(u',');
}

QString ReversedOrderItems(const QString& OrderItems) {
    static const QRegularExpression direction(QStringLiteral(R"(\s+(ASC|DESC)\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList items;
    for (const QString& item : SplitTopLevel(OrderItems)) {
        // Skips the empty part that an empty list yields, which would otherwise come out as a lone
        // " DESC".
        if (item.isEmpty()) continue;
        const QRegularExpressionMatch m = direction.match(item);
        const bool descending =
            m.hasMatch() && m.captured(1).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
        const QString expression = m.hasMatch() ? item.left(m.capturedStart()) : item;
        // "a,b DESC" becomes "a DESC,b": dropping DESC leaves the ascending default.
        items << (descending ? expression : expression + QStringLiteral(" DESC"));
    }
    return items.join(u',');
}

// "L.catName DESC" with key column catId and expression C.catId gives "L.catName DESC,C.catId",
// while "C.[catId] DESC" comes back unchanged.
QString WithKeyLast(const QString& OrderItems, const QString& AKeyColumn, const QString& AKeyExpression) {
    static const QRegularExpression direction(QStringLiteral(R"(\s+(ASC|DESC)\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString items = OrderItems.trimmed();
    for (QString item : SplitTopLevel(items)) {
        item.remove(direction);
        // Only what follows the last dot is compared, so the qualifier plays no part.
        QString last = item.mid(item.lastIndexOf(u'.') + 1).trimmed();
        if (last.startsWith(u'[') && last.endsWith(u']')) last = last.mid(1, last.size() - 2);
        if (last.compare(AKeyColumn, Qt::CaseInsensitive) == 0) return items;
    }
    return items.isEmpty() ? AKeyExpression : items + QLatin1Char(',') + AKeyExpression;
}

} // namespace kv
