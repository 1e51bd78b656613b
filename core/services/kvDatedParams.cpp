/*
 * Reads and writes parameters in the _Params table, where a row holds the value of one group and
 * code for a range of days and paramValType tells which column the value is in. ReadParam and
 * WriteParam pick rows through the same ParamValidAt condition, so a value written for a date is
 * looked up by the same rule. WriteParam updates what covers the date, or inserts a row that
 * ValidToBefore ends before the next one starts. NewParamType offers a type for a value,
 * preferring the one already stored for the parameter.
 */
#include "core/services/kvDatedParams.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv::params {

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
    // Reached when a number read from paramValType matches no case; callers take the empty name as
    // "unknown type" and stop or choose another type.
    return QString();
}

namespace {

QString Literal(IkvDBBase* ADB, const QVariant& AValue, ParamType AType) {
    // Tested before the type, so a missing value becomes NULL in whichever column is written, not
    // 0 or an empty text.
    if (!AValue.isValid() || AValue.isNull()) return QStringLiteral("NULL");
    switch (AType) {
    case ParamType::Date:
        return ADB->DateTimeToSQL(AValue.toDateTime());
    case ParamType::Boolean:
        return AValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ParamType::Number:
        return ADB->FieldValueToSQL(AValue, kvdata::FieldType::Float);
    // Text and both foreign key types are written as quoted strings.
    default:
        return QuoteString(AValue.toString());
    }
}

// The day before the first row of (AGroup, ACode) that starts after ADate, else kParamValidTo.
QDateTime ValidToBefore(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate) {
    QVariant next;
    ADB->QueryVariant(Format(QStringLiteral("SELECT MIN(paramValidityFrom) FROM [_Params] WHERE "
                                            "paramGroup=%d AND paramCode=%d AND paramValidityFrom>%s"),
                             {AGroup, ACode, ADB->DateToSQL(ADate)}),
                      next);
    const QDateTime nextFrom = next.toDateTime();
    // MIN over no rows yields NULL: nothing follows, so the new row stays open to the far end.
    if (next.isNull() || !nextFrom.isValid()) return QDateTime(kParamValidTo, QTime(0, 0));
    // With the next row starting on 1 July this gives 30 June. BETWEEN includes both ends, so
    // ending on 1 July would make two rows match that day.
    return QDateTime(nextFrom.date().addDays(-1), QTime(0, 0));
}

} // namespace

QString ParamValidAt(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate) {
    return Format(
        QStringLiteral("%s BETWEEN paramValidityFrom AND paramValidityTo AND paramGroup=%d AND paramCode=%d"),
        {ADB->DateToSQL(ADate), AGroup, ACode});
}

QString ParamsValidAt(IkvDBBase* ADB, int AGroup, const QList<int>& ACodes, const QDateTime& ADate) {
    if (ACodes.size() == 1) return ParamValidAt(ADB, AGroup, ACodes.first(), ADate);
    QStringList codes;
    for (int code : ACodes)
        codes << QString::number(code);
    return Format(
        QStringLiteral(
            "%s BETWEEN paramValidityFrom AND paramValidityTo AND paramGroup=%d AND paramCode IN (%s)"),
        {ADB->DateToSQL(ADate), AGroup, codes.join(QLatin1Char(','))});
}

bool WriteParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue,
                ParamType AType) {
    if (!ADB) return false;
    const QString where = ParamValidAt(ADB, AGroup, ACode, ADate);
    bool isNull = true;
    int type = 0;
    ADB->QueryIntegerEx(QStringLiteral("SELECT paramValType FROM [_Params] WHERE ") + where, type, isNull);
    // Counted separately because a null type alone does not tell a missing row from a row whose
    // paramValType is NULL.
    int rows = ADB->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM [_Params] WHERE ") + where);
    if (rows > 0) {
        // The type stored in the row wins over AType, because ReadParam later reads the column
        // that paramValType names. For a Number row, a call with Text still writes paramValNum.
        const ParamType rowType = isNull ? AType : ParamType(type);
        const QString column = ParamValueColumn(rowType);
        if (column.isEmpty()) return false;
        // The new value holds for the whole range of the row, not just from ADate: writing on 15
        // June to a row valid from January to December changes the full year.
        return ADB->ExecSQL(
            Format(QStringLiteral("UPDATE [_Params] SET %s=%s,paramLastUpdated=GETDATE() WHERE %s"),
                   {column, Literal(ADB, AValue, rowType), where}),
            true, true);
    }
    // No row covers the date. The new one starts at midnight of ADate's day, whatever time ADate
    // carries.
    return ADB->ExecSQL(
        Format(QStringLiteral("INSERT INTO [_Params] (paramGroup,paramCode,paramValidityFrom,"
                              "paramValidityTo,paramValType,%s) VALUES (%d,%d,%s,%s,%d,%s)"),
               {ParamValueColumn(AType), AGroup, ACode, ADB->DateToSQL(QDateTime(ADate.date(), QTime(0, 0))),
                ADB->DateToSQL(ValidToBefore(ADB, AGroup, ACode, ADate)), int(AType),
                Literal(ADB, AValue, AType)}),
        true, true);
}

ParamType NewParamType(IkvDBBase* ADB, int AGroup, int ACode, const QVariant& AValue) {
    bool isNull = true;
    int type = 0;
    ADB->QueryIntegerEx(Format(QStringLiteral("SELECT paramValType FROM [_Params] WHERE paramGroup=%d AND "
                                              "paramCode=%d ORDER BY paramValidityFrom DESC"),
                               {AGroup, ACode}),
                        type, isNull);
    // A known stored type beats the type of the value: if the latest row is Text, the integer 5 is
    // still to be stored as Text.
    if (!isNull && !ParamValueColumn(ParamType(type)).isEmpty()) return ParamType(type);
    // Without a usable stored type the QVariant's own type decides. The foreign key types cannot
    // result from this, and a string such as "12" stays Text.
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return ParamType::Boolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ParamType::Date;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return ParamType::Number;
    default:
        return ParamType::Text;
    }
}

// An invalid QVariant comes back both when no row covers ADate and when the row's type is unknown.
// ADB must not be null here, as it is used unchecked.
QVariant ReadParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate) {
    std::unique_ptr<kvdata::DataSet> ds(ADB->CreateDataSet(QStringLiteral("SELECT * FROM [_Params] WHERE ") +
                                                               ParamValidAt(ADB, AGroup, ACode, ADate),
                                                           false, true));
    ds->open();
    if (ds->isEmpty()) return QVariant();
    ds->first();
    // The value's column is known only once the row's type has been read, which is why the query
    // selects all columns.
    const QString column =
        ParamValueColumn(ParamType(ds->fieldByName(QStringLiteral("paramValType")).asInteger()));
    if (column.isEmpty()) return QVariant();
    return ds->fieldByName(column).value();
}

} // namespace kv::params
