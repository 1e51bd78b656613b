/*
 * Turns the rows of a saved filter into one SQL condition and converts values to and from their
 * stored text. BuildCondition sorts the rows, checks each part of a row against a fixed set or the
 * column list, and writes the value as a typed literal, a checked phrase or a placeholder to be
 * filled in later. Date values pass through FilterValueFromText on their way to a literal, so the
 * serial number form is shared by storage and SQL building. Bad input is reported by throwing
 * FilterError, apart from PhraseProblem, which returns its reason as text.
 */
#include "forms/filters/kvFilterCondition.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvStrings.h"
#include "platform/tsql/Lexer.h"
#include "platform/tsql/Parser.h"

#include <algorithm>
#include <cmath>
#include <QLocale>
#include <QRegularExpression>

namespace kv::filters {

namespace {

// The complete set of operators a row may use. BuildCondition copies the operator into the SQL
// unquoted, so this list is what keeps other text out of that place.
const QStringList& Operators() {
    static const QStringList ops = {
        QStringLiteral("="),        QStringLiteral("<>"),          QStringLiteral("<"),
        QStringLiteral(">"),        QStringLiteral("<="),          QStringLiteral(">="),
        QStringLiteral("IS NULL"),  QStringLiteral("IS NOT NULL"), QStringLiteral("LIKE"),
        QStringLiteral("NOT LIKE"), QStringLiteral("IN"),          QStringLiteral("NOT IN")};
    return ops;
}

const QStringList& Variables() {
    static const QStringList vars = {QStringLiteral("#NOW#"),          QStringLiteral("#DATE#"),
                                     QStringLiteral("#DATE+1#"),       QStringLiteral("#USERNAME#"),
                                     QStringLiteral("#USERFULLNAME#"), QStringLiteral("#USERID#")};
    return vars;
}

bool IsVariable(const QString& AText) {
    return Variables().contains(AText.trimmed(), Qt::CaseInsensitive);
}

bool IsLikeOperator(const QString& AOperator) {
    return AOperator.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 ||
           AOperator.compare(QLatin1String("NOT LIKE"), Qt::CaseInsensitive) == 0;
}

bool IsInOperator(const QString& AOperator) {
    return AOperator.compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0 ||
           AOperator.compare(QLatin1String("NOT IN"), Qt::CaseInsensitive) == 0;
}

// Parentheses are stored as text; only runs of one bracket kind, at most five, are accepted.
bool IsParenRun(const QString& AText, QChar ABracket) {
    // An empty text passes too, which is the usual case of a row without parentheses.
    return AText.size() <= 5 &&
           std::all_of(AText.begin(), AText.end(), [&](QChar c) { return c == ABracket; });
}

// The field name as written after the alias: plain names stay plain, any other is bracketed.
QString ColumnReference(const QString& AField) {
    // Example: Age gives VudodIrudi.Age, Order Date gives VudodIrudi.[Order Date], and a closing
    // bracket inside a name is doubled so that it cannot end the quoted name early.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QString name = AField;
    if (!plain.match(AField).hasMatch())
        name = QLatin1Char('[') + QString(AField).replace(QLatin1Char(']'), QStringLiteral("]]")) +
               QLatin1Char(']');
    return kFilterTableAlias + QLatin1Char('.') + name;
}

QString NumberLiteral(const QString& AText) {
    bool ok = false;
    const double d = QLocale::c().toDouble(AText.trimmed(), &ok);
    // The finite test is needed because QLocale also reads "inf" and "nan" as numbers, which are
    // no SQL literals.
    if (!ok || !std::isfinite(d))
        throw FilterError(QStringLiteral("Value '%1' is not a valid number.").arg(AText));
    // The typed text is returned rather than the parsed double, so no digits are lost by
    // formatting it again.
    return AText.trimmed();
}

QString ConstantLiteral(const FilterRow& ARow, const FilterColumn& AColumn, IkvSQLFormatter* AFormatter) {
    using kvdata::FieldType;
    const FieldType t = AColumn.Type; // for a look-up: the type of its key field
    const QString& v = ARow.ValueText;
    const bool dateLike = t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
    // A variable goes into the SQL unquoted, to be expanded as a macro later; quoted, it would be
    // compared as plain text. Number and boolean columns do not take this way, so a variable there
    // is refused as an invalid value.
    if ((kvdata::isTextType(t) || dateLike) && IsVariable(v)) return v.trimmed();
    QString literal;
    if (dateLike) {
        // The stored text is a serial number, not a written date. An empty text gives an invalid
        // variant as well, so a date row without a value is refused here.
        const QVariant d = FilterValueFromText(v, t);
        if (!d.isValid()) throw FilterError(QStringLiteral("Value '%1' is not a valid date.").arg(v));
        literal = t == FieldType::Date ? AFormatter->DateToSQL(d.toDateTime())
                                       : AFormatter->DateTimeToSQL(d.toDateTime());
    } else if (kvdata::isNumericType(t)) {
        literal = NumberLiteral(v);
    } else if (t == FieldType::Boolean) {
        const QString b = v.trimmed();
        if (b == QLatin1String("1") || b.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            literal = QStringLiteral("1");
        else if (b == QLatin1String("0") || b.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            literal = QStringLiteral("0");
        else
            throw FilterError(QStringLiteral("Value '%1' is not a valid boolean.").arg(v));
    } else {
        literal = QuoteString(v);
    }
    // The wildcards are replaced after quoting, so a typed a* ends up as a% inside the quotes. A %
    // or _ typed by the user is left alone and also acts as a wildcard.
    return IsLikeOperator(ARow.Operator) ? WildcardsToLike(literal) : literal;
}

} // namespace

// The pointer leads into AColumns, so the list must outlive it and must not be changed while it is
// in use.
const FilterColumn* FindFilterColumn(const QList<FilterColumn>& AColumns, const QString& AName) {
    for (const FilterColumn& c : AColumns)
        if (c.FieldName.compare(AName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString WildcardsToLike(QString AText) {
    return AText.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
}

bool IsNullOperator(const QString& AOperator) {
    return AOperator.compare(QLatin1String("IS NULL"), Qt::CaseInsensitive) == 0 ||
           AOperator.compare(QLatin1String("IS NOT NULL"), Qt::CaseInsensitive) == 0;
}

QString AskedPlaceholder(int ARow) {
    return QStringLiteral("#Row%1#").arg(ARow);
}

QString PhraseProblem(const QString& AOperator, const QString& APhrase) {
    if (APhrase.trimmed().isEmpty()) return QStringLiteral("the phrase is empty");
    // The checks run on tokens and not on characters, so a semicolon or parenthesis inside a
    // quoted string does not count.
    std::vector<tsql::ast::Comment> comments;
    std::vector<tsql::Token> tokens;
    try {
        tokens = tsql::tokenize(APhrase, &comments);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    if (!comments.empty()) return QStringLiteral("a phrase may not hold a comment");
    int depth = 0;
    int firstClose = -1; // index of the token that closes the first parenthesis
    for (int i = 0; i < int(tokens.size()); ++i) {
        const tsql::Token& t = tokens[size_t(i)];
        if (t.is(tsql::TokenType::Semicolon))
            return QStringLiteral("a phrase may not hold a statement separator");
        if (t.is(tsql::TokenType::LParen)) ++depth;
        if (t.is(tsql::TokenType::RParen)) {
            if (--depth < 0) return QStringLiteral("the phrase closes a parenthesis it did not open");
            if (depth == 0 && firstClose < 0) firstClose = i;
        }
        // Example: "5 AND 1=1" is refused because AND stands at depth 0, while "(SELECT 1 WHERE
        // 2=2 AND 3=3)" passes because its AND stands at depth 1.
        if (depth == 0 && (t.is(tsql::Kw::AND) || t.is(tsql::Kw::OR)))
            return QStringLiteral("a phrase may not join conditions outside parentheses");
    }
    if (depth != 0) return QStringLiteral("the phrase leaves a parenthesis open");
    if (IsInOperator(AOperator)) {
        // The value of IN is one parenthesised list or query and nothing after it.
        const int last = int(tokens.size()) - 2; // the token before End
        // For "(1)" the tokens are ( 1 ) End, so last is 2 and so is firstClose. For "(1) + (2)"
        // firstClose is still 2 but last is 6, and the phrase is refused.
        if (tokens.empty() || !tokens.front().is(tsql::TokenType::LParen) || firstClose != last)
            return QStringLiteral("the phrase of IN must be one list in parentheses");
    }
    try {
        // X stands in for the column, so the parser sees the operator and the phrase as one whole
        // expression.
        tsql::parseExpression(QStringLiteral("X %1 %2").arg(AOperator, APhrase));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QString BuildCondition(QList<FilterRow> ARows, const QList<FilterColumn>& AColumns,
                       IkvSQLFormatter* AFormatter, QStringList* ASkipped) {
    // The list was passed by value, so sorting leaves the caller's order alone. Rows with equal
    // numbers keep their order in the list.
    std::stable_sort(ARows.begin(), ARows.end(),
                     [](const FilterRow& a, const FilterRow& b) { return a.Row < b.Row; });
    QString text;
    for (const FilterRow& row : ARows) {
        const FilterColumn* column = FindFilterColumn(AColumns, row.Column);
        const QString missing =
            QStringLiteral("The column '%1' is not a field of the dataset.").arg(row.Column);
        if (!column && !ASkipped) throw FilterError(missing);
        const QString op = row.Operator.trimmed();
        if (!Operators().contains(op, Qt::CaseInsensitive))
            throw FilterError(QStringLiteral("The operator '%1' is not known.").arg(row.Operator));
        const QString open = row.ParenOpen.trimmed(), close = row.ParenClose.trimmed();
        if (!IsParenRun(open, QLatin1Char('(')) || !IsParenRun(close, QLatin1Char(')')))
            throw FilterError(QStringLiteral("The parentheses of row %1 are not valid.").arg(row.Row));
        const QString rowOper = row.RowOper.trimmed().toUpper();
        if (!rowOper.isEmpty() && rowOper != QLatin1String("AND") && rowOper != QLatin1String("OR"))
            throw FilterError(QStringLiteral("The row operator '%1' is not known.").arg(row.RowOper));

        // This comes after the checks of operator, parentheses and row operator, since the neutral
        // row still copies the last two. Example: an opening parenthesis and AND give " (1=1 AND".
        if (!column) {
            *ASkipped << missing + QStringLiteral(" Its condition is left out.");
            text += QLatin1Char(' ') + open + QStringLiteral("1=1") + close + QLatin1Char(' ') + rowOper;
            continue;
        }
        text += QLatin1Char(' ') + open;
        text +=
            ColumnReference(column->LookupKeyField.isEmpty() ? column->FieldName : column->LookupKeyField);
        text += QLatin1Char(' ') + op + QLatin1Char(' ');
        if (!IsNullOperator(op)) {
            // The kind Phrase is tested before Ask, so a phrase is written as it stands even when
            // its row is marked as asked. The other three kinds end in a placeholder or in
            // ConstantLiteral.
            if (row.ValueType == int(FilterValueKind::Phrase)) {
                const QString problem = PhraseProblem(op, row.ValueText);
                if (!problem.isEmpty())
                    throw FilterError(
                        QStringLiteral("The phrase of row %1 is refused: %2.").arg(row.Row).arg(problem));
                text += row.ValueText;
            } else if (IsInOperator(op)) {
                throw FilterError(QStringLiteral("The operator %1 takes a phrase only.").arg(op));
            } else if (row.Ask) {
                text += AskedPlaceholder(row.Row);
            } else {
                text += ConstantLiteral(row, *column, AFormatter);
            }
        }
        text += close + QLatin1Char(' ') + rowOper;
    }
    return text;
}

// --- stored values ---------------------------------------------------------------------------

namespace {
const QDateTime& SerialEpoch() {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}
bool IsDateType(kvdata::FieldType t) {
    return t == kvdata::FieldType::Date || t == kvdata::FieldType::Time || t == kvdata::FieldType::DateTime;
}
} // namespace

double DateTimeToSerial(const QDateTime& AValue) {
    // Example: 31 December 1899 12:00 lies 129,600,000 ms after the epoch, and divided by
    // 86,400,000 ms a day that gives 1.5.
    const qint64 ms = SerialEpoch().msecsTo(QDateTime(AValue.date(), AValue.time()));
    return double(ms) / 86400000.0;
}

QDateTime SerialToDateTime(double ASerial) {
    // Rounding matters because a stored fraction is rarely exact: 0.333333333333333 of a day is
    // just under 28,800,000 ms, and cutting it off would give 07:59:59.999 instead of 08:00.
    return SerialEpoch().addMSecs(qint64(std::llround(ASerial * 86400000.0)));
}

QString FilterValueToText(const QVariant& AValue, kvdata::FieldType AType) {
    if (!AValue.isValid() || AValue.isNull()) return QString();
    // Fifteen significant digits leave about ten decimals on a five-digit day number, which is
    // finer than a millisecond.
    if (IsDateType(AType) && (AValue.canConvert<QDateTime>() && AValue.toDateTime().isValid()))
        return QLocale::c().toString(DateTimeToSerial(AValue.toDateTime()), 'g', 15);
    return AValue.toString();
}

QVariant FilterValueFromText(const QString& AText, kvdata::FieldType AType) {
    if (AText.isEmpty()) return QVariant();
    if (!IsDateType(AType)) return AText;
    bool ok = false;
    // The point form is tried first, so a text in the current form reads the same under any client
    // locale. A text such as "45000,5" fails there, and is then read by the system locale or,
    // failing that, with its comma turned into a point.
    double serial = QLocale::c().toDouble(AText, &ok);
    if (!ok) serial = QLocale::system().toDouble(AText, &ok);
    if (!ok) serial = QLocale::c().toDouble(QString(AText).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok) return QVariant();
    return SerialToDateTime(serial);
}

} // namespace kv::filters
