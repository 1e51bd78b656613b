#pragma once
// The table registry (`_Tables`) and the audit log of a registered table T: a log table
// T + "Log" holding a copy of every column, and a trigger "TL_" + T that copies the old row there on
// every UPDATE and DELETE while dbo.IsLogActive says so. Switching the log on creates or aligns
// both and writes the flag in one transaction, so the flag never shows without a working trigger.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

// What the administrator types into a registry row: kept as typed, read by no part of this
// program. A number left empty is stored as NULL.
struct TkvTableValues {
    QVariant ReplicUp, ReplicDown, Cnt, Order;
    QString Note, LinkTable, LinkKey, ExcludedFields;
    bool Visible = false;
};

class TkvTableRegistry {
public:
    // The user tables that no valid registry row names (the exact name, letter case included).
    static QStringList UnregisteredTables();
    // The longest prefix (letter case ignored) that every column name begins with.
    static QString CommonPrefix(const QStringList& AColumns);
    // Registers ATable under a new id: prefix, keys, the row and its name in every language, in one
    // transaction. False when it failed (the error was shown).
    static bool Register(const QString& ATable);

    // The type of a log column for a source column: a type with a length keeps it ("MAX" for -1),
    // decimal and numeric keep precision and scale, so a log column is never narrower than its
    // source; any other type is written bare.
    static QString LogColumnType(const QString& ADataType, const QVariant& ALength, const QVariant& AScale);
    // A name written as a quoted identifier ("[" and "]", an inner "]" doubled).
    static QString QuoteIdentifier(const QString& AName);

    // Switches the log of the registry row ATableID on or off. On: the log table and the trigger
    // are created or aligned and the flag written, all in one transaction. Off: only the flag.
    // False when a statement failed (the error was shown); then nothing changed.
    static bool SetLog(const QString& ATableID, bool ALog);
    // Writes the typed values of the registry row ATableID. False when the statement failed (the
    // error was shown); then nothing changed.
    static bool SaveValues(const QString& ATableID, const TkvTableValues& AValues);
    // Removes a registry row by the delete mode (its names too when physical); the log table and
    // the trigger stay.
    static bool Delete(const QString& ATableID);

private:
    static void CreateOrAlignLog(const QString& ATable);
};

} // namespace kv
