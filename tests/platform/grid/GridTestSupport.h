#pragma once
// Fixtures of the view tests: a small parts table in an in-memory embedded
// database read through a SQL cursor (so sums can be checked against SQL and
// ORDER BY re-composed by a sorting hook), generated tables of any size, a
// reader that fails after some rows, and screenshots into the build folder.
#include "common/Screenshot.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/SqlCursorRowProvider.h"
#include "platform/data/SqlResolver.h"
#include "platform/data/StatementExecutor.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/tsql/EmbeddedConnection.h"

#include <memory>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <stdexcept>

namespace gridtest {

using kvtest::screenshot;

// Part(ID int key, Code varchar, Name varchar, Qty float, Price money, FS__ int).
class PartsDatabase {
public:
    PartsDatabase() {
        m_conn.open({QStringLiteral(":memory:"), QStringLiteral("Test"), {}, {}});
        m_conn.execute(QStringLiteral(
            "CREATE TABLE Part (ID int NOT NULL PRIMARY KEY, Code varchar(10) NULL, Name varchar(40) NULL, "
            "Qty float NULL, Price money NULL, FS__ int NULL)"));
        const char* names[] = {"Pump", "valve", "Bearing", "Seal",   "Motor", "cable",
                               "Fuse", "Gear",  "Belt",    "Sensor", "Relay", "Hose"};
        for (int i = 1; i <= 12; ++i) {
            const QString qty = i % 5 == 0 ? QStringLiteral("NULL") : QString::number(i * 1.5);
            m_conn.execute(QStringLiteral("INSERT INTO Part VALUES (%1, 'P-%2', '%3', %4, %5, %6)")
                               .arg(i)
                               .arg(100 - i)
                               .arg(QString::fromLatin1(names[i - 1]))
                               .arg(qty)
                               .arg(i * 10.25)
                               .arg(i % 4 == 0 ? QStringLiteral("1") : QStringLiteral("NULL")));
        }
        m_executor = std::make_unique<kvdata::ConnectionExecutor>(m_conn);
    }
    // A dataset over "SELECT ... FROM Part" with `orderBy` re-read on every open.
    std::unique_ptr<kvdata::DataSet> dataSet(bool editable = false) {
        auto ds = std::make_unique<kvdata::DataSet>(QStringLiteral("Part"));
        ds->setProvider(std::make_shared<kvdata::SqlCursorRowProvider>([this] {
            return m_conn.openCursor(
                QStringLiteral("SELECT ID, Code, Name, Qty, Price, FS__ FROM Part ORDER BY ") + orderBy);
        }));
        ds->setKeyFields(QStringLiteral("ID"));
        if (editable)
            ds->setResolver(std::make_shared<kvdata::SqlResolver>(*m_executor));
        else
            ds->setReadOnly(true);
        return ds;
    }
    QVariant scalar(const QString& sql) {
        const auto result = m_conn.execute(sql);
        return result.resultSets.value(0).rows.value(0).value(0);
    }
    QString orderBy = QStringLiteral("ID");

private:
    tsql::EmbeddedConnection m_conn;
    std::unique_ptr<kvdata::ConnectionExecutor> m_executor;
};

// Rows made on demand: ID = n, Name = "Row n", Qty = n % 100.
inline std::shared_ptr<kvdata::GeneratedRowProvider> bigProvider(qint64 rows) {
    return std::make_shared<kvdata::GeneratedRowProvider>(
        QVector<sqlclient::ColumnInfo>{kvdata::makeColumn("ID", "int", 0, "Big", true),
                                       kvdata::makeColumn("Name", "varchar", 40, "Big"),
                                       kvdata::makeColumn("Qty", "int", 0, "Big")},
        rows, [](qint64 i, kvdata::Row& row) {
            row[0] = int(i + 1);
            row[1] = QStringLiteral("Row %1").arg(i + 1);
            row[2] = int((i + 1) % 100);
        });
}

// A reader that hands out `good` rows, then fails while `failing` is set.
class FailingProvider : public kvdata::RowProvider {
public:
    explicit FailingProvider(int good) : m_good(good) {}
    std::unique_ptr<kvdata::RowReader> open() override {
        struct Reader : kvdata::RowReader {
            Reader(FailingProvider& p) : p(p) { cols = {kvdata::makeColumn("ID", "int")}; }
            const QVector<sqlclient::ColumnInfo>& columns() const override { return cols; }
            bool fetch(kvdata::Row& row) override {
                if (next >= p.m_good && p.failing) throw std::runtime_error("The connection was lost.");
                if (next >= p.m_good * 2) return false;
                row.resize(1);
                row[0] = ++next;
                return true;
            }
            void close() override {}
            FailingProvider& p;
            QVector<sqlclient::ColumnInfo> cols;
            int next = 0;
        };
        return std::make_unique<Reader>(*this);
    }
    bool failing = true;

private:
    int m_good;
};

} // namespace gridtest
