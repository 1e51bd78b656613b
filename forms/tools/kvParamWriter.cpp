/*
 * Reads and writes single values in _Params, where a row is found by group, code and a date within
 * its validity. WriteParam and ReadParam share ValidAt for that search and ParamValueColumn for
 * the column that a row's value type uses, so a value is read from where it was written.
 */
#include "forms/tools/kvParamWriter.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvUtils.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv::params {

// An empty result marks a number outside the enum, which can come from a stored paramValType;
// callers test for it before naming a column.
QString ParamValueColumn(ParamType AType) {
    switch (AType) {
    case ParamType::Text:
        return QStringLiteral("paramValText");
    case ParamType::Date:
        return QStringLiteral("paramValDate");
    case ParamType::Boolean:
        return QStringLiteral("paramValBool");
    case ParamType::Number:
        return QStringLiteral("paramValNum");
    case ParamType::ForeignId:
        return QStringLiteral("paramValFkId");
    case ParamType::ForeignCode:
        return QStringLiteral("paramValFkKod");
    }
    return QString();
}

namespace {

// A missing value becomes NULL whatever the type. Text and both foreign kinds take the default
// branch and are quoted as strings.
QString Literal(IkvDBBase* ADB, const QVariant& AValue, ParamType AType) {
    if (!AValue.isValid() || AValue.isNull()) return QStringLiteral("NULL");
    switch (AType) {
    case ParamType::Date:
        return ADB->DateTimeToSQL(AValue.toDateTime());
    case ParamType::Boolean:
        return AValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ParamType::Number:
        return ADB->FieldValueToSQL(AValue, kvdata::FieldType::Float);
    default:
        return QuoteString(AValue.toString());
    }
}

// BETWEEN includes both ends, so a row counts on its first and its last day.
QString ValidAt(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate) {
    return Format(
        QStringLiteral("%s BETWEEN paramValidityFrom AND paramValidityTo AND paramGroup=%d AND paramCode=%d"),
        {ADB->DateToSQL(ADate), AGroup, ACode});
}

} // namespace

bool WriteParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue,
                ParamType AType) {
    if (!ADB) return false;
    const QString where = ValidAt(ADB, AGroup, ACode, ADate);
    bool isNull = true;
    int type = 0;
    ADB->QueryIntegerEx(QStringLiteral("SELECT paramValType FROM [_Params] WHERE ") + where, type, isNull);
    // Counted separately because a null type alone does not tell a missing row from a row without
    // a type.
    int rows = ADB->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM [_Params] WHERE ") + where);
    if (rows > 0) {
        // The row's own type decides: if it holds 4, the value goes to paramValNum even when AType
        // is Text. AType serves only for a row without a type.
        const ParamType rowType = isNull ? AType : ParamType(type);
        const QString column = ParamValueColumn(rowType);
        if (column.isEmpty()) return false;
        // The update has the same condition as the search, so it changes every row valid at that
        // date.
        return ADB->ExecSQL(
            Format(QStringLiteral("UPDATE [_Params] SET %s=%s,paramLastUpdated=GETDATE() WHERE %s"),
                   {column, Literal(ADB, AValue, rowType), where}),
            true, true);
    }
    // The new row starts at midnight of ADate, so it covers the whole day whatever time was
    // passed.
    return ADB->ExecSQL(
        Format(QStringLiteral("INSERT INTO [_Params] (paramGroup,paramCode,paramValidityFrom,"
                              "paramValidityTo,paramValType,%s) VALUES (%d,%d,%s,%s,%d,%s)"),
               {ParamValueColumn(AType), AGroup, ACode, ADB->DateToSQL(QDateTime(ADate.date(), QTime(0, 0))),
                ADB->DateToSQL(QDateTime(kParamValidTo, QTime(0, 0))), int(AType),
                Literal(ADB, AValue, AType)}),
        true, true);
}

QVariant ReadParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate) {
    std::unique_ptr<kvdata::DataSet> ds(ADB->CreateDataSet(
        QStringLiteral("SELECT * FROM [_Params] WHERE ") + ValidAt(ADB, AGroup, ACode, ADate), false, true));
    ds->open();
    // No valid row and an unknown value type both give an invalid variant. If several rows are
    // valid, the first one returned counts.
    if (ds->isEmpty()) return QVariant();
    ds->first();
    const QString column =
        ParamValueColumn(ParamType(ds->fieldByName(QStringLiteral("paramValType")).asInteger()));
    if (column.isEmpty()) return QVariant();
    return ds->fieldByName(column).value();
}

} // namespace kv::params
