#pragma once
// A fresh tiny plant per test for the procedures that write, with helpers to add rows and to
// count what a call wrote. The plant's demo rows: line L001 hidden from "demo.viewer"; crews at 60
// an hour; 60 minutes an hour, 24 hours a day.
#include "EmbeddedTestSupport.h"
#include "schema/EmbeddedDatabase.h"
#include <QDateTime>
#include <QStringList>

namespace schematest {

class RoutineWrites : public ::testing::Test {
protected:
    void SetUp() override {
        schema::registerRoutines();
        conn = createMemoryDatabase();
        schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    }
    void exec(const QString& sql) { conn->execute(sql); }
    QVariant value(const QString& sql) { return scalar(*conn, sql); }
    int count(const QString& sql) { return value(sql).toInt(); }
    QString text(const QString& sql) { return value(sql).toString().trimmed(); }
    QString node(const char* code) {
        return text(
            QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(QLatin1String(code)));
    }
    QString resource(const char* code) {
        return text(
            QStringLiteral("SELECT resId FROM Resources WHERE resCode='%1'").arg(QLatin1String(code)));
    }
    // A document of the type on the node with its entity row; `more` adds "column=value" pairs.
    QString addDocument(const QString& id, int type, const QString& task, const QString& date,
                        const QString& time = QStringLiteral("08:00"), const QString& columns = QString(),
                        const QString& values = QString()) {
        exec(QStringLiteral(
                 "INSERT INTO Transactions (trId, tr_ttId, tr_cirId, trADate, trATime, tr_tsitId,"
                 " tr_tsetId%1) VALUES ('%2', %3, '%4', '%5', '2003-01-01 %6', 1, 0%7)\n"
                 "INSERT INTO EntityItem (eitID, eit_entID, eitWhoInserted) VALUES ('%2', 470, 'Test')")
                 .arg(columns.isEmpty() ? QString() : u',' + columns, id)
                 .arg(type)
                 .arg(task, date, time, values.isEmpty() ? QString() : u',' + values));
        return id;
    }
    // A number register of the documents: prefix and length.
    void addRegister(const QString& prefix) {
        exec(QStringLiteral(
                 "INSERT INTO _Tables (tblID, tblName) VALUES ('TBLTRANSACTIONS', 'Transactions')\n"
                 "INSERT INTO _NumRegDefinition (nrdID, nrd_tblID) VALUES ('NRD', 'TBLTRANSACTIONS')\n"
                 "INSERT INTO _NumReg (nrgID, nrg_nrdID, nrgPrefix, nrgLenght, nrgMinValue, nrgDefault)"
                 " VALUES ('NRG', 'NRD', '%1', 8, 1, 1)")
                 .arg(prefix));
    }
    // Rows of the tables a procedure writes, to see that a refused call wrote none.
    QString rowCounts() {
        QStringList counts;
        for (const char* table : {"Transactions", "EntityItem", "EI2EI", "CatItemRole", "_LangText",
                                  "TranStatusExt", "DMSDocument", "DMSDocVersion"})
            counts << QString::number(
                count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
        counts << text(
            QStringLiteral("SELECT SUM(COALESCE(tr_tsetId, 0) + COALESCE(trRate, 0)) FROM Transactions"));
        return counts.join(u' ');
    }
    std::unique_ptr<sqlclient::Connection> conn;
    const QString admin = QString::fromLatin1(schema::kAdminUserId);
    const QString viewer = QStringLiteral("D0000000000000000000000000000001");
};

} // namespace schematest
