#pragma once
// Quick filters of a grid over a dataset without a statement (records held in memory): the
// filter expression a column, a kind and a value make, and the record filter that applies it.
// Dates are written in one invariant form (yyyy-MM-dd HH:mm:ss.zzz), whatever the user's locale.
#include <QString>
#include <QVariant>

namespace kvdata {
class DataSet;
class Field;
} // namespace kvdata

namespace kv {

class TkvMemDSFilter {
public:
    // The expression of kind 0 (equal to AValue), 1 (differs), 2 (matches, wildcards % _ * ?) or
    // 4 (does not match); empty for a field type that cannot be filtered. AWarning receives the
    // message to show (partial comparison refused for kind 4).
    static QString Expression(const kvdata::Field& AField, int AKind, const QVariant& AValue,
                              QString* AWarning = nullptr);
    // A literal of the field's type: strings quoted, numbers in C form, dates invariant.
    static QString Literal(const kvdata::Field& AField, const QVariant& AValue);
    // Filters ADataSet's records by AField (its current value for kinds 0 and 1, AText for
    // kinds 2 and 4); false, with the message shown, for a field type that cannot be used.
    static bool Apply(kvdata::DataSet& ADataSet, kvdata::Field& AField, int AKind, const QString& AText);
    static void Clear(kvdata::DataSet& ADataSet);
    // The expression in force (empty when none), kept on the dataset.
    static QString Current(const kvdata::DataSet& ADataSet);
};

} // namespace kv
