/*
 * Reads the complete result of a query into memory as rows addressed by column name, and forms
 * literals for ids and object types. ReadRows picks the route: msFactoryOf looks for a SQL Server
 * factory, whose cursor is then read directly, and without one a temporary dataset does the work.
 * Both routes build the same TkvRow, so callers need not know which was taken.
 */
#include "data/db/kvImpl_DBRows.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QElapsedTimer>

namespace kv {

namespace {

// The SQL Server factory behind a factory or behind the database service.
TkvDSFactory* msFactoryOf(IkvDBBase* ADB) {
    // ADB may be the factory itself or a service that holds one, hence the two casts. A null
    // result is no error: it sends ReadRows to the dataset route.
    if (auto* f = dynamic_cast<TkvDSFactory*>(ADB)) return f;
    if (auto* sys = dynamic_cast<IkvDBSys*>(ADB)) return dynamic_cast<TkvDSFactory*>(sys->GetFactory());
    return nullptr;
}

QList<TkvRow> readFromConnection(TkvDSFactory& AFactory, const QString& ASQL) {
    QList<TkvRow> rows;
    QElapsedTimer timer;
    timer.start();
    try {
        AFactory.Guarded([&] {
            std::unique_ptr<sqlclient::Cursor> cursor = AFactory.OpenCursor(ASQL);
            // Without a cursor there are no rows, yet the statement is still reported as "OK."
            // below.
            if (!cursor) return;
            QStringList names;
            for (const sqlclient::ColumnInfo& c : cursor->columns())
                names << c.name;
            QVector<QVariant> values;
            while (cursor->fetch(values))
                rows << TkvRow(names, values);
            cursor->close();
        });
    } catch (const std::exception& e) {
        // An abort leaves here before the failure is reported; other errors are reported first and
        // then rethrown unchanged to the caller.
        kvp::RethrowIfAbort(e);
        AFactory.ReportStatement(ASQL, QString::fromUtf8(e.what()), true);
        throw;
    }
    AFactory.ReportStatement(ASQL, QStringLiteral("OK."), false, timer.elapsed());
    return rows;
}

QList<TkvRow> readFromDataSet(IkvDBBase* ADB, const QString& ASQL) {
    // The dataset belongs to this function and is freed on return or on an error, so the rows
    // carry copies of the values and no field pointers.
    std::unique_ptr<kvdata::DataSet> ds(ADB->CreateDataSet(ASQL, false, true));
    QList<TkvRow> rows;
    if (!ds) return rows;
    ds->open();
    QStringList names;
    for (kvdata::Field* f : ds->fields())
        names << f->fieldName();
    for (ds->first(); !ds->eof(); ds->next()) {
        QVector<QVariant> values;
        for (kvdata::Field* f : ds->fields())
            values << f->value();
        rows << TkvRow(names, values);
    }
    return rows;
}

} // namespace

// If a join returns two columns of the same name, the first one wins.
int TkvRow::IndexOf(const QString& AName) const {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant TkvRow::Value(const QString& AName) const {
    const int i = IndexOf(AName);
    // The second test covers a row built with fewer values than names; it too reads as Null.
    return i < 0 || i >= m_values.size() ? Null() : m_values.at(i);
}

QString TkvRow::Text(const QString& AName) const {
    return VarToStr(Value(AName));
}

QList<TkvRow> ReadRows(IkvDBBase* ADB, const QString& ASQL) {
    if (!ADB) throw Exception(QStringLiteral("There is no database connection."));
    if (TkvDSFactory* f = msFactoryOf(ADB)) return readFromConnection(*f, ASQL);
    return readFromDataSet(ADB, ASQL);
}

QString IdLiteral(const QString& AID) {
    return QuoteString(AID, true, true, QStringLiteral("'"), true);
}

QString ObjectTypeLiteral(const QString& AObjectTypeID) {
    // " 023 " gives 23, while "23a" or an empty text goes to IdLiteral and comes back quoted.
    bool ok = false;
    const qlonglong n = AObjectTypeID.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : IdLiteral(AObjectTypeID);
}

} // namespace kv
