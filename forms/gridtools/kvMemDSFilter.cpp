/*
 * Filters a dataset in memory by comparing one field with a value. Apply produces two parallel
 * forms of the condition: a text, kept per dataset for Current to return, and a callback that does
 * the actual testing of records. AKind selects the comparison: 0 and 1 take the field's current
 * value, other kinds the given text; 1 and 4 negate, and 2 accepts wildcards. Clear removes both
 * forms and shows all rows again.
 */
#include "forms/gridtools/kvMemDSFilter.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <optional>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace kv {

namespace {

using kvdata::FieldType;

// Keyed by the dataset's address, which serves only as a lookup key; an entry stays until Clear
// removes it.
QHash<const kvdata::DataSet*, QString>& Expressions() {
    static QHash<const kvdata::DataSet*, QString> map;
    return map;
}

bool Filterable(FieldType t) {
    switch (t) {
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Bcd:
    case FieldType::Guid:
        return false;
    default:
        return true;
    }
}

// An underscore counts too, so a plain code such as "A_1" is treated as a pattern.
bool HasWildcards(const QString& S) {
    return S.contains(u'%') || S.contains(u'_') || S.contains(u'*') || S.contains(u'?');
}

const QString PartialMessage = QStringLiteral(
    "Partial comparing (i.e. using of *, %, _ or ? character) is not supported in this grid.\r\n"
    "Applying exact filter (not equal, which is represented by operator <>).");

// The text a value compares by: dates invariant, everything else as text, case ignored.
QString Comparable(FieldType AType, const QVariant& AValue) {
    if (AType == FieldType::Date || AType == FieldType::Time || AType == FieldType::DateTime)
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return AValue.toString().toLower();
}

} // namespace

QString TkvMemDSFilter::Literal(const kvdata::Field& AField, const QVariant& AValue) {
    switch (AField.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
        return QString::number(AValue.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        // 17 significant digits are enough to give back the same double when the text is read
        // again.
        return QString::number(AValue.toDouble(), 'g', 17);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        QDateTime dt = AValue.toDateTime();
        if (!dt.isValid()) dt = QDateTime::fromString(AValue.toString(), Qt::ISODateWithMs);
        return QuoteString(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    default:
        return QuoteString(AValue.toString());
    }
}

QString TkvMemDSFilter::Expression(const kvdata::Field& AField, int AKind, const QVariant& AValue,
                                   QString* AWarning) {
    if (!Filterable(AField.dataType())) return QString();
    const QString F = AField.fieldName();
    QVariant value = AValue;
    // Empty text is treated as null, so filtering for an empty value finds the null records.
    if (value.toString().isEmpty()) value = QVariant();
    if (AField.dataType() == FieldType::Boolean) {
        // A null boolean counts as false, both as the wanted value and in the records, hence the
        // IS NULL in the second form.
        const bool b = value.isValid() && value.toBool();
        if ((AKind == 0 && b) || (AKind == 1 && !b)) return F + QStringLiteral("=True");
        return F + QStringLiteral(" IS NULL OR ") + F + QStringLiteral("=False");
    }
    if (!value.isValid() || value.isNull())
        return (AKind == 1 || AKind == 4) ? F + QStringLiteral(" IS NOT NULL")
                                          : F + QStringLiteral(" IS NULL");
    const QString text = value.toString();
    const bool wild = (AKind == 2 || AKind == 4) && HasWildcards(text);
    if (AKind == 2 && wild) {
        QString pattern = text;
        // SQL wildcards become file-style ones: "ab%c_" turns into "ab*c?".
        pattern.replace(u'%', u'*').replace(u'_', u'?');
        return F + QStringLiteral(" LIKE ") + QuoteString(pattern);
    }
    if (AKind == 1 || AKind == 4) {
        if (wild && AWarning) *AWarning = PartialMessage;
        // Comparing null with <> is not true in SQL terms, so null records have to be let in
        // explicitly.
        return F + QStringLiteral("<>") + Literal(AField, value) + QStringLiteral(" OR ") + F +
               QStringLiteral(" IS NULL");
    }
    return F + QLatin1Char('=') + Literal(AField, value);
}

bool TkvMemDSFilter::Apply(kvdata::DataSet& ADataSet, kvdata::Field& AField, int AKind,
                           const QString& AText) {
    // Read before any filter is set, because refiltering may move the dataset to another record.
    const QVariant value = (AKind == 0 || AKind == 1) ? AField.value() : QVariant(AText);
    QString warning;
    const QString expression = Expression(AField, AKind, value, &warning);
    // Returns before anything is changed, so a filter already in force stays.
    if (expression.isEmpty()) {
        Prompt(QStringLiteral("This field type cannot be used for filtering yet."), mtInformation, {mbOK});
        return false;
    }
    if (!warning.isEmpty()) Prompt(warning, mtInformation, {mbOK});

    const QString name = AField.fieldName();
    const FieldType type = AField.dataType();
    const bool isNull = !value.isValid() || value.isNull() || value.toString().isEmpty();
    const bool negative = AKind == 1 || AKind == 4;
    const bool boolean = type == FieldType::Boolean;
    // True when only true records should pass: equal to a true value, or not equal to a false or
    // null one.
    const bool wantTrue =
        boolean && ((AKind == 0 && !isNull && value.toBool()) || (AKind == 1 && (isNull || !value.toBool())));
    std::optional<QRegularExpression> like;
    if (AKind == 2 && !isNull && HasWildcards(AText)) {
        QString pattern = AText;
        pattern.replace(u'%', u'*').replace(u'_', u'?');
        // The converted expression is anchored at both ends, so "ab*" matches "Abc" but not "xab".
        like = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    const QString wanted = isNull ? QString() : Comparable(type, value);
    // Everything is captured by copy and the field is looked up by name for each record, so the
    // callback does not depend on AField or AText after Apply returns.
    ADataSet.onFilterRecord = [=](kvdata::DataSet& ADs) {
        const kvdata::Field* f = ADs.findField(name);
        if (!f) return true;
        const bool null = f->isNull();
        if (boolean) return wantTrue ? (!null && f->value().toBool()) : (null || !f->value().toBool());
        if (isNull) return negative ? !null : null;
        if (like) return !null && like->match(f->asString()).hasMatch();
        // A null record is never equal, so it passes a negative filter, in line with the OR IS
        // NULL of the text.
        const bool equal = !null && Comparable(type, f->value()) == wanted;
        return negative ? !equal : equal;
    };
    Expressions().insert(&ADataSet, expression);
    ADataSet.setFiltered(true);
    // Comes last, since it runs the records through the callback and flag just set.
    ADataSet.refilter();
    return true;
}

void TkvMemDSFilter::Clear(kvdata::DataSet& ADataSet) {
    Expressions().remove(&ADataSet);
    ADataSet.setFiltered(false);
    ADataSet.onFilterRecord = nullptr;
    // Without this pass the records hidden by the old filter would stay hidden.
    ADataSet.refilter();
}

QString TkvMemDSFilter::Current(const kvdata::DataSet& ADataSet) {
    return Expressions().value(&ADataSet);
}

} // namespace kv
