/*
 * Keeps the rows of _Tables and builds the audit log behind them by sending SQL Server statements
 * through DB(). Registering reads a table's columns and keys, derives a prefix and writes the row
 * together with its language texts. Switching a log on compares the columns of the table with
 * those of its log table, creates or alters the log, rebuilds the trigger and writes the flag
 * last. No state is held between calls, so each one works from its arguments and the database.
 * Table and column names enter the SQL through QuoteIdentifier, text values through Q.
 */
#include "admin/kvTableRegistry.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QSet>

namespace kv {

namespace {

// Ids, names and notes need the quotes of a literal; numbers and the word NULL are put into the
// statements bare.
QString Q(const QVariant& AValue) {
    return VarToQuotedSQL(AValue);
}

// The result of ExecSQL is dropped here, so only an exception can stop the steps that follow.
// SaveValues needs the result and calls ExecSQL itself.
void Exec(const QString& ASql) {
    DB()->ExecSQL(ASql, false, true);
}

// Length holds the character length or, where that is NULL, the numeric precision: varchar(50)
// gives 50, decimal(18,2) gives 18 with Scale 2. Both stay variants because a type such as
// datetime has neither.
struct Column {
    QString Name;
    QString DataType;
    QVariant Length;
    QVariant Scale;
};

// The columns of ATable in their order, as INFORMATION_SCHEMA lists them.
QList<Column> ColumnsOf(const QString& ATable) {
    // A table that does not exist gives no rows and no error, so an empty list is how
    // CreateOrAlignLog learns that there is no log table yet.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT COLUMN_NAME,DATA_TYPE,ISNULL(CHARACTER_MAXIMUM_LENGTH,NUMERIC_PRECISION) AS "
                   "LENGTH,NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME=%s ORDER BY "
                   "ORDINAL_POSITION"),
               {Q(ATable)}),
        false, true));
    ds->open();
    QList<Column> columns;
    // The type is stored in lower case so that CreateOrAlignLog can compare two columns' types
    // with a plain string comparison.
    for (; !ds->eof(); ds->next())
        columns << Column{ds->field(0)->asString(), ds->field(1)->asString().toLower(), ds->field(2)->value(),
                          ds->field(3)->value()};
    return columns;
}

// The trigger uses this one list both for the INSERT and for the SELECT, so the values meet their
// columns by position.
QString JoinNames(const QList<Column>& AColumns) {
    QStringList names;
    for (const Column& c : AColumns)
        names << TkvTableRegistry::QuoteIdentifier(c.Name);
    return names.join(QLatin1Char(','));
}

// Compares a length or scale of two columns, taking NULL and 0 as equal: NULL against 0 is the
// same, NULL against 50 is a change. Without that, a column could be altered on every run for a
// difference that means nothing.
bool Same(const QVariant& A, const QVariant& B) {
    const bool aNull = A.isNull() || !A.isValid(), bNull = B.isNull() || !B.isValid();
    if (aNull || bNull) return aNull == bNull || (aNull ? B.toLongLong() == 0 : A.toLongLong() == 0);
    return A.toLongLong() == B.toLongLong();
}

// The trigger's text, line by line as the log has always been written.
const char* const kTrigger[] = {
    "CREATE TRIGGER %0:s ON %1:s",
    "FOR UPDATE, DELETE",
    "AS",
    "BEGIN",
    "  DECLARE @LogType char(1);",
    "  IF dbo.IsLogActive(%2:s) = 1",
    "  BEGIN",
    "    IF (SELECT COUNT(*) FROM inserted) > 0",
    "      SET @LogType = 'U'",
    "    ELSE",
    "      SET @LogType = 'D'",
    "    INSERT INTO %3:s ([logType],[logDate],[logHost],%4:s)",
    "    SELECT @LogType,GETDATE(),dbo.GetHostName(),%4:s FROM deleted",
    "  END",
    "END",
};

// Joins the lines into the template that CreateOrAlignLog fills: 0 the trigger, 1 the table, 2 its
// name as a literal, 3 the log table, 4 the column list, used twice. In the trigger, rows in
// inserted tell an update from a delete, and deleted holds the old rows in both cases. A statement
// that touches no row logs nothing, since deleted is then empty.
QString TriggerText() {
    QString text;
    for (int i = 0; i < int(std::size(kTrigger)); ++i) {
        text += QString::fromLatin1(kTrigger[i]);
        // Index 11 is the INSERT line, which ends without the blank that the other lines carry
        // before the line break; the last line gets no break. A line added to kTrigger above it
        // shifts this index.
        if (i == 11)
            text += QStringLiteral("\r\n");
        else if (i + 1 < int(std::size(kTrigger)))
            text += QStringLiteral(" \r\n");
    }
    return text;
}

} // namespace

// Only valid rows count as registered, so a table whose row was deleted logically is offered
// again.
QStringList TkvTableRegistry::UnregisteredTables() {
    QSet<QString> registered;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        QStringLiteral("SELECT tblID,tblName FROM _Tables WHERE tblValid<>0"), false, true));
    ds->open();
    for (; !ds->eof(); ds->next())
        registered.insert(ds->field(1)->asString());
    QStringList tables;
    DB()->GetTableNames(tables);
    tables.sort();
    QStringList offered;
    for (const QString& table : tables)
        if (!registered.contains(table)) offered << table;
    return offered;
}

// Starts from the whole first name and cuts it at each further column: tblID, tblIndex, TBLNAME
// goes from "tblID" to "tblI" to "tbl". The result keeps the letter case of the first column, a
// single column gives its full name, and names with nothing in common give an empty string.
QString TkvTableRegistry::CommonPrefix(const QStringList& AColumns) {
    if (AColumns.isEmpty()) return QString();
    QString prefix = AColumns.first();
    for (const QString& column : AColumns.mid(1)) {
        int n = 0;
        while (n < prefix.size() && n < column.size() && prefix[n].toLower() == column[n].toLower())
            ++n;
        prefix.truncate(n);
    }
    return prefix;
}

bool TkvTableRegistry::Register(const QString& ATable) {
    try {
        // The condition is never true, so the query brings the column names without reading a row.
        std::unique_ptr<kvdata::DataSet> probe(DB()->CreateDataSet(
            Format(QStringLiteral("SELECT * FROM %s WHERE 0<>0"), {QuoteIdentifier(ATable)}), false, true));
        probe->open();
        QStringList columns;
        for (int i = 0; i < probe->fieldCount(); ++i)
            columns << probe->field(i)->fieldName();
        // Prefix, keys and id are worked out before the transaction opens, so that it covers only
        // the writes. An empty prefix or key list is stored as NULL.
        const QString prefix = CommonPrefix(columns);
        const QString keys = DB()->GetKeyFields(ATable);
        const QString id = GuidWithoutDashes();
        return DB()->RunInTransaction([&] {
            Exec(Format(QStringLiteral(
                            "INSERT INTO _Tables (tblID,tblName,tblReplicTypeUp,tblReplicTypeDown,tblPrefix,"
                            "tblKeys,tblLastUpdated) VALUES (%s,%s,%s,%s,%s,%s,GETDATE())"),
                        {Q(id), Q(ATable), QStringLiteral("0"), QStringLiteral("0"),
                         prefix.isEmpty() ? QStringLiteral("NULL") : Q(prefix),
                         keys.isEmpty() ? QStringLiteral("NULL") : Q(keys)}));
            // TfrmTablesFields::Load joins _Tables with these texts, so a row written without them
            // would not appear in the list. The type "14" has to match the one used there and in
            // Delete.
            return DB()->AddLangTextAllLanguages(QStringLiteral("14"), id, {1033}, {QString()}, {ATable},
                                                 {QString()}, false);
        });
    } catch (const std::exception& E) {
        // Runs before the prompt so that an abort travels on to the caller instead of being shown
        // as an error.
        kvp::RethrowIfAbort(E);
        Prompt(QString::fromUtf8(E.what()), mtError, {mbOK});
        return false;
    }
}

// The copy is needed because replace changes the string it is called on. A name a]b becomes
// [a]]b].
QString TkvTableRegistry::QuoteIdentifier(const QString& AName) {
    return QStringLiteral("[") + QString(AName).replace(QStringLiteral("]"), QStringLiteral("]]")) +
           QStringLiteral("]");
}

// Examples: nvarchar with 50 gives nvarchar(50), with -1 nvarchar(MAX); decimal with 18 and 2
// gives decimal(18,2). An int has a precision too, but must be written bare, since SQL Server
// takes no length for it.
QString TkvTableRegistry::LogColumnType(const QString& ADataType, const QVariant& ALength,
                                        const QVariant& AScale) {
    const QString type = ADataType.toLower();
    static const QStringList lengthTypes = {QStringLiteral("char"),   QStringLiteral("varchar"),
                                            QStringLiteral("nchar"),  QStringLiteral("nvarchar"),
                                            QStringLiteral("binary"), QStringLiteral("varbinary")};
    if (lengthTypes.contains(type)) {
        const qlonglong length = ALength.toLongLong();
        return type + QStringLiteral("(") + (length == -1 ? QStringLiteral("MAX") : QString::number(length)) +
               QStringLiteral(")");
    }
    if (type == QLatin1String("decimal") || type == QLatin1String("numeric"))
        return type + QStringLiteral("(") + QString::number(ALength.toLongLong()) + QStringLiteral(",") +
               QString::number(AScale.toLongLong()) + QStringLiteral(")");
    return type;
}

// Has to run inside the caller's transaction, as SetLog does it: it sends several statements, and
// an exception between them would otherwise leave a log table that is half aligned or has no
// trigger.
void TkvTableRegistry::CreateOrAlignLog(const QString& ATable) {
    const QString logTable = ATable + QStringLiteral("Log");
    const QList<Column> source = ColumnsOf(ATable);
    if (source.isEmpty()) throw kvp::Exception(Format(QStringLiteral("Table %s has no columns."), {ATable}));
    const QList<Column> log = ColumnsOf(logTable);
    if (log.isEmpty()) {
        QStringList columns;
        for (const Column& c : source)
            columns << QuoteIdentifier(c.Name) + QLatin1Char(' ') +
                           LogColumnType(c.DataType, c.Length, c.Scale);
        Exec(Format(
            QStringLiteral("CREATE TABLE %0:s (logID integer IDENTITY (1, 1) not null, logType char(1), "
                           "logDate datetime, logHost varchar(128), %1:s, CONSTRAINT %2:s PRIMARY KEY "
                           "clustered (logID) )"),
            {QuoteIdentifier(logTable), columns.join(QStringLiteral(", ")),
             QuoteIdentifier(QStringLiteral("PK_") + logTable)}));
    } else {
        // Columns gone from the table leave the log (the four log columns come first and stay).
        for (const Column& l : log.mid(4)) {
            // Names are compared without letter case, so a column renamed from Note to NOTE keeps
            // its log column and the old values in it.
            const bool kept = std::any_of(source.begin(), source.end(), [&](const Column& c) {
                return c.Name.compare(l.Name, Qt::CaseInsensitive) == 0;
            });
            if (!kept)
                Exec(Format(QStringLiteral("ALTER TABLE %s DROP COLUMN %s"),
                            {QuoteIdentifier(logTable), QuoteIdentifier(l.Name)}));
        }
        // Changed columns are altered, new ones added at the end.
        for (const Column& c : source) {
            // The list was read before the drops above, but it can still be searched: a dropped
            // column is one that no source column matches.
            const auto found = std::find_if(log.begin(), log.end(), [&](const Column& l) {
                return l.Name.compare(c.Name, Qt::CaseInsensitive) == 0;
            });
            // If the table now has varchar(80) and the log varchar(50), the log column is altered
            // to varchar(80) so that the trigger's insert still fits.
            const QString type = LogColumnType(c.DataType, c.Length, c.Scale);
            if (found == log.end())
                Exec(Format(QStringLiteral("ALTER TABLE %s ADD %s %s"),
                            {QuoteIdentifier(logTable), QuoteIdentifier(c.Name), type}));
            else if (found->DataType != c.DataType || !Same(found->Length, c.Length) ||
                     !Same(found->Scale, c.Scale))
                Exec(Format(QStringLiteral("ALTER TABLE %s ALTER COLUMN %s %s"),
                            {QuoteIdentifier(logTable), QuoteIdentifier(c.Name), type}));
        }
    }
    const QString trigger = QuoteIdentifier(QStringLiteral("TL_") + ATable);
    // A trigger not made yet has nothing to drop: that error is no error here.
    DB()->ExecSQL(Format(QStringLiteral("DROP TRIGGER %s"), {trigger}), true, false);
    // The trigger is made anew on each run, because its column list is fixed text and must follow
    // the table. It is sent apart from the DROP, since CREATE TRIGGER must be the first statement
    // of its batch.
    Exec(Format(TriggerText(),
                {trigger, QuoteIdentifier(ATable), Q(ATable), QuoteIdentifier(logTable), JoinNames(source)}));
}

// Switching off leaves the trigger in place, where its own test of dbo.IsLogActive decides whether
// it writes.
bool TkvTableRegistry::SetLog(const QString& ATableID, bool ALog) {
    QString table;
    DB()->QueryString(Format(QStringLiteral("SELECT tblName FROM _Tables WHERE tblID=%s"), {Q(ATableID)}),
                      table);
    try {
        return DB()->RunInTransaction([&] {
            // The flag comes after this call, so an exception while the log is built skips the
            // update and goes to the handler below.
            if (ALog) CreateOrAlignLog(table);
            Exec(Format(QStringLiteral("UPDATE _Tables SET tblLog=%d WHERE tblID=%s"),
                        {ALog ? 1 : 0, Q(ATableID)}));
            return true;
        });
    } catch (const std::exception& E) {
        kvp::RethrowIfAbort(E);
        Prompt(QString::fromUtf8(E.what()), mtError, {mbOK});
        return false;
    }
}

bool TkvTableRegistry::SaveValues(const QString& ATableID, const TkvTableValues& AValues) {
    // Keeps an unset number apart from a typed 0: the first is written as NULL, the second as 0.
    const auto number = [](const QVariant& AValue) {
        return AValue.isNull() || !AValue.isValid() ? QStringLiteral("NULL")
                                                    : QString::number(AValue.toLongLong());
    };
    const auto text = [](const QString& AValue) {
        return AValue.isEmpty() ? QStringLiteral("NULL") : Q(AValue);
    };
    return DB()->ExecSQL(
        Format(QStringLiteral(
                   "UPDATE _Tables SET tblReplicTypeUp=%s,tblReplicTypeDown=%s,tblCnt=%s,tblNote=%s,"
                   "tblLinkTable=%s,tblLinkKey=%s,tblOrder=%s,tblExcludedFields=%s,tblVisible=%d WHERE "
                   "tblID=%s"),
               {number(AValues.ReplicUp), number(AValues.ReplicDown), number(AValues.Cnt), text(AValues.Note),
                text(AValues.LinkTable), text(AValues.LinkKey), number(AValues.Order),
                text(AValues.ExcludedFields), AValues.Visible ? 1 : 0, Q(ATableID)}),
        false, false);
}

// The question is asked before the transaction opens, so none stays open while the user decides.
// No is the default button, and any answer but Yes leaves the row as it is.
bool TkvTableRegistry::Delete(const QString& ATableID) {
    if (DB()->GetConfirmDelete() && Prompt(QStringLiteral("Do you want to delete this record?"),
                                           mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return false;
    // Read once, so that both statements below follow the same mode.
    const bool physical = DB()->GetPhysicalDelete();
    return DB()->RunInTransaction([&] {
        if (!DB()->ExecSQL(
                physical ? Format(QStringLiteral("DELETE FROM _Tables WHERE tblID=%s"), {Q(ATableID)})
                         : Format(QStringLiteral("UPDATE _Tables SET tblValid=0,tblLastUpdated=GETDATE() "
                                                 "WHERE tblID=%s"),
                                  {Q(ATableID)}),
                false, false))
            return false;
        // A logical delete keeps the texts, because the row they belong to is still there.
        if (physical)
            DB()->ExecSQL(
                Format(QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=%s AND lntObjectID=%s"),
                       {QStringLiteral("14"), Q(ATableID)}),
                false, false);
        return true;
    });
}

} // namespace kv
