#pragma once
// One column filter chosen from a grid column's pop-up menu: the column, the kind of test and
// the value, turned into an SQL condition for the composed statement (kinds 0, 1, 3, 5) or
// tested on the client by the record filter routine (kinds 2 and 4), plus a readable caption.
#include "core/interfaces/kvDataInterfaces.h"

#include <functional>
#include <QString>
#include <QVariant>

namespace kv {

class TkvSQL;

class TkvPopupFilterItem {
public:
    enum : quint8 {
        pfEqual = 0,        // equal to the current row's value
        pfNotEqual = 1,     // differs from the current row's value (or empty)
        pfLikeLocal = 2,    // matches the entered value or pattern, on the client
        pfLike = 3,         // matches the entered value or pattern
        pfNotLikeLocal = 4, // does not match, on the client
        pfNotLike = 5,      // does not match (or empty)
    };

    // Builds the item for the control's field; an unusable column or value leaves it invalid
    // after telling the user why. A number that does not convert raises.
    TkvPopupFilterItem(TkvSQL* AComposer, const QVariant& AValue, QObject* AControl, quint8 AKind,
                       IkvSQLFormatter* AFactory);

    QString FieldName;
    QVariant Value; // Null stands for an empty value
    quint8 Kind = 0;
    QString Condition; // in parentheses; for kinds 0, 1, 3, 5
    QString Caption;
    bool Valid = true;

    bool IsLocal() const { return Kind == pfLikeLocal || Kind == pfNotLikeLocal; }

    // How the items tell the user about an unusable column or pattern (information box, OK
    // only). Replaceable so that tests can watch it.
    static std::function<void(const QString& AMessage)> ShowMessage;

private:
    void Build(TkvSQL* AComposer, kvdata::Field* AField, QObject* AControl, IkvSQLFormatter* AFactory);
};

// The record filter of the client-side items (kinds 2 and 4) for the dataset's current record:
// the field's text, case ignored, must match (or, kind 4, must not match) the value with "*"
// (or "%") for any run and "?" for one character; a Null value matches a Null field.
bool AcceptPopupFilterRecord(TkvSQL& AComposer, kvdata::DataSet& ADataSet);

// A column filter's text as a T-SQL LIKE pattern. The one rule of every kind of
// pattern filter, on the server and on the client: "*" and "%" match any run of
// characters, "?" one character; "[" and "_" typed as text match themselves.
QString TextToLikePattern(const QString& AText);

} // namespace kv
