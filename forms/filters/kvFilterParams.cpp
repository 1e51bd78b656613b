/*
 * Works out which value an asked filter row proposes, and writes the answers into the condition
 * text as SQL literals. AskedRowsOf turns rows into AskedValue records; once they are answered,
 * ApplyAskedValues gets a literal for each name from AskedValueLiteral and puts it in place of the
 * placeholder. The placeholder name ties the two steps together, so it has to be the same in the
 * records and in the condition text. Two small helpers carry answers from one list to another and
 * propose values for dataset parameters.
 */
#include "forms/filters/kvFilterParams.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvStrings.h"
#include "forms/filters/kvFilterListValues.h"

#include <algorithm>
#include <QDate>
#include <QHash>

namespace kv::filters {

namespace {

// Used by AskedValueLiteral for a null answer, so the condition receives a typed value instead of
// a null. The date and time types get the present moment, including the time of day.
QVariant DefaultOf(kvdata::FieldType AType) {
    using kvdata::FieldType;
    if (kvdata::isNumericType(AType)) return 0;
    if (AType == FieldType::Boolean) return false;
    if (AType == FieldType::Date || AType == FieldType::Time || AType == FieldType::DateTime)
        return QDateTime::currentDateTime();
    return QString();
}

// The proposed value of an asked row from its stored text.
QVariant ProposedRowValue(const FilterRow& ARow, kvdata::FieldType AType) {
    using kvdata::FieldType;
    const bool fixed = ARow.ValueType == int(FilterValueKind::Constant);
    const QString text = ARow.ValueText.trimmed();
    if (AType == FieldType::Date || AType == FieldType::DateTime) {
        // A date row that is not a constant knows two tokens, in either case; other text, even
        // none, means now. On 5 March "#date+1#" gives 6 March 00:00.
        if (!fixed) {
            if (text.compare(QLatin1String("#DATE#"), Qt::CaseInsensitive) == 0)
                return QDateTime(QDate::currentDate(), QTime(0, 0));
            if (text.compare(QLatin1String("#DATE+1#"), Qt::CaseInsensitive) == 0)
                return QDateTime(QDate::currentDate().addDays(1), QTime(0, 0));
            return QDateTime::currentDateTime();
        }
        // An empty constant proposes nothing, while a text that cannot be read as a date falls
        // back to today at midnight.
        if (text.isEmpty()) return QVariant();
        const QVariant d = FilterValueFromText(text, AType);
        return d.isValid() ? d : QVariant(QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
    if (text.isEmpty()) return QVariant();
    if (kvdata::isNumericType(AType)) return text.toDouble();
    return text;
}

} // namespace

QList<AskedValue> AskedRowsOf(const QList<FilterRow>& ARows, const QList<FilterColumn>& AColumns,
                              QStringList* ASkipped, const QHash<QString, FilterLookupList>* ALookups) {
    QList<AskedValue> out;
    QStringList names;
    for (const FilterRow& row : ARows) {
        // Phrase rows are passed over even when marked as asked.
        if (!row.Ask || row.ValueType == int(FilterValueKind::Phrase)) continue;
        const FilterColumn* column = FindFilterColumn(AColumns, row.Column);
        if (!column) {
            if (ASkipped)
                *ASkipped << QStringLiteral(
                                 "The column '%1' is not a field of the dataset. Its condition is left out.")
                                 .arg(row.Column);
            continue;
        }
        AskedValue v;
        v.Name = AskedPlaceholder(row.Row);
        // The first usable row of a number supplies caption, operator and proposal. A row skipped
        // for its missing column has not claimed the name, so a later row with that number can
        // still do so.
        if (names.contains(v.Name)) continue; // rows sharing a number share their value
        names << v.Name;
        v.Caption = column->Caption.isEmpty() ? column->FieldName : column->Caption;
        v.Operator = row.Operator.trimmed().isEmpty() ? QStringLiteral("=") : row.Operator.trimmed();
        v.Type = column->Type;
        // A substring test, so NOT LIKE counts as a pattern too.
        v.Pattern = row.Operator.contains(QLatin1String("LIKE"), Qt::CaseInsensitive);
        v.Value = ProposedRowValue(row, column->Type);
        // A variable on a look-up column stands for the current user.
        if (!column->LookupKeyField.isEmpty() && row.ValueType == int(FilterValueKind::Variable) && HasApp())
            v.Value = App()->GetUserID();
        // Variables and other kinds get no look-up list at this point; the command step after the
        // loop may still add choices.
        if (ALookups && row.ValueType == int(FilterValueKind::Constant))
            v.Choices = LookupChoices(ALookups->value(column->FieldName.toLower()));
        out << v;
    }
    // List rows offer their command's values; a default-value command proposes its first value.
    if (HasDB()) FillAskedFromCommands(out, ARows);
    return out;
}

QString AskedValueLiteral(const AskedValue& AValue, IkvSQLFormatter* AFormatter) {
    const QVariant value =
        AValue.Value.isNull() || !AValue.Value.isValid() ? DefaultOf(AValue.Type) : AValue.Value;
    // A pattern is text whatever the column type, so it bypasses the formatter. A null answer on
    // an integer column first becomes 0 and then the quoted text '0'.
    if (AValue.Pattern) {
        return QuoteString(WildcardsToLike(value.toString()));
    }
    return AFormatter->FieldValueToSQL(value, AValue.Type);
}

QString ApplyAskedValues(QString ACondition, const QList<AskedValue>& AValues, IkvSQLFormatter* AFormatter) {
    // One pass over the text, outside quoted literals and bracketed names only: a literal put
    // in is never searched again, and a constant that reads like a placeholder stays a constant.
    QHash<QString, QString> literals;
    for (const AskedValue& v : AValues) {
        const QString key = v.Name.toUpper();
        // Upper-case keys let "#row3#" in the text match "#Row3#". If a name occurs twice, its
        // first value is used.
        if (!literals.contains(key)) literals.insert(key, AskedValueLiteral(v, AFormatter));
    }
    QString out;
    const qsizetype n = ACondition.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = ACondition[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype k = i + 1;
            while (k < n) {
                if (ACondition[k] == close) {
                    // A doubled closing mark is an escaped one and does not end the span: in
                    // 'O''Brien' both inner quotes are stepped over and the literal is copied
                    // whole.
                    if (k + 1 < n && ACondition[k + 1] == close) {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            // Moves past the closing mark. When the span is never closed, k is already n and the
            // limit keeps it there, so the rest is copied unchanged.
            k = std::min(k + 1, n);
            out += QStringView(ACondition).mid(i, k - i);
            i = k;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype end = ACondition.indexOf(QLatin1Char('#'), i + 1);
            if (end > i) {
                // For "a = #Row3#" i is 4 and end is 9, so the six characters "#Row3#" are looked
                // up.
                const auto found = literals.constFind(ACondition.mid(i, end - i + 1).toUpper());
                if (found != literals.constEnd()) {
                    out += *found;
                    i = end + 1;
                    continue;
                }
            }
        }
        // After a failed look-up just the opening "#" is copied, because the closing one may begin
        // a real placeholder: in "#x#Row3#" the pair "#x#" is unknown, yet "#Row3#" is still
        // found.
        out += c;
        ++i;
    }
    return out;
}

// The comparison with "0" is exact, so "false" also counts as true. Other types keep the default
// as text, which MakeAskedValueEditor converts when it shows the value.
QVariant ProposedParamValue(int ADspType, const QString& ADefault) {
    if (ADspType == 3) {
        if (ADefault.isEmpty()) return QVariant();
        return ADefault != QLatin1String("0");
    }
    if (ADefault.isEmpty()) return QVariant();
    return ADefault;
}

// Copies the value alone; caption, type and choices stay the target's. A null answer in the source
// overwrites too, and the first source of a name wins.
void TakeValuesByName(QList<AskedValue>& ATarget, const QList<AskedValue>& ASource) {
    for (AskedValue& target : ATarget)
        for (const AskedValue& source : ASource)
            if (source.Name.compare(target.Name, Qt::CaseInsensitive) == 0) {
                target.Value = source.Value;
                break;
            }
}

} // namespace kv::filters
