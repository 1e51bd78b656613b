#pragma once
// Work-order tables of any size for the data-stack benchmarks, made through the
// embedded engine behind a SQL Server factory, and the helpers the benchmarks
// share: the SQLite text the engine ran for a statement, rows stepped on raw
// SQLite into the same values the engine hands out, and a best-of timer.
#include "data/mssql/kvMS_DSFactory.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "platform/tsql/SqlType.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace bench {

// ID int key, Code varchar(20), Name varchar(60), Qty float, Due datetime, Done bit.
inline QString workOrderSelect(const QString& table) {
    return QStringLiteral("SELECT woID, woCode, woName, woQty, woDue, woDone FROM %1 ORDER BY woID")
        .arg(table);
}

class WorkOrderDatabase {
public:
    WorkOrderDatabase() {
        factory = std::make_shared<kv::TkvDSFactory>();
        factory->Connect(QStringLiteral("Database=Bench\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x")
                             .arg(m_dir.filePath(QStringLiteral("bench.sqlite"))));
    }

    void addTable(const QString& table, int rows) {
        factory->ExecSQL(
            QStringLiteral("CREATE TABLE %1 (woID int NOT NULL PRIMARY KEY, woCode varchar(20) NULL, "
                           "woName varchar(60) NULL, woQty float NULL, woDue datetime NULL, "
                           "woDone bit NOT NULL)")
                .arg(table),
            false, true);
        connection().executeNative(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                           "INSERT INTO %1 SELECT i, 'WO-' || substr('000000' || i, -7), 'Inspect pump ' || "
                           "(i % 977), (i % 100) / 4.0, strftime('%Y-%m-%d %H:%M:%f', '2024-01-01', '+' || i "
                           "|| ' minutes'), i % 3 = 0 FROM n")
                .arg(table)
                .arg(rows));
    }

    tsql::EmbeddedConnection& connection() {
        return dynamic_cast<tsql::EmbeddedConnection&>(factory->Connection());
    }
    sqlite3* handle() { return connection().handle(); }

    std::shared_ptr<kv::TkvDSFactory> factory;

private:
    QTemporaryDir m_dir;
};

// The SQLite text (bound values written in) of the last statement naming `table`
// that `run` stepped: what the engine made of the T-SQL it was sent.
inline QByteArray translatedSql(sqlite3* db, const QString& table, const std::function<void()>& run) {
    struct Capture {
        QByteArray table, sql;
    } capture{table.toUtf8(), {}};
    auto trace = [](unsigned, void* ctx, void* p, void*) -> int {
        auto* c = static_cast<Capture*>(ctx);
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        if (sql && QByteArray(sql).contains(c->table)) c->sql = sql;
        sqlite3_free(sql);
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &capture);
    run();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return capture.sql;
}

// Steps a prepared work-order statement once more into `row` with the values the
// engine gives these columns; false at the end.
inline bool stepWorkOrder(sqlite3_stmt* st, QVector<QVariant>& row) {
    if (sqlite3_step(st) != SQLITE_ROW) return false;
    auto text = [st](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    };
    row.resize(6);
    row[0] = sqlite3_column_int(st, 0);
    row[1] = text(1);
    row[2] = text(2);
    row[3] = sqlite3_column_double(st, 3);
    row[4] = tsql::parseStoredDate(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                   sqlite3_column_bytes(st, 4));
    row[5] = sqlite3_column_int(st, 5) != 0;
    return true;
}

// Rows kept as the dataset keeps them: values packed one after another into blocks of 64 KB,
// a new block when the next row does not fit (no buffer that grows by copying).
class BlockStore {
public:
    static constexpr qsizetype kBlockBytes = 64 * 1024;
    void beginRow(qsizetype bytes) {
        if (m_blocks.empty() || m_blocks.back().size() + bytes > kBlockBytes) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlockBytes);
        }
    }
    void append(const void* data, qsizetype n) { m_blocks.back().append(static_cast<const char*>(data), n); }
    size_t blocks() const { return m_blocks.size(); }

private:
    std::vector<QByteArray> m_blocks;
};

// Steps a prepared work-order statement once more, copying the row's values into `store`
// (numbers as they are, texts as bytes with their length): the floor a client of raw SQLite
// needs to keep the rows; false at the end.
inline bool copyWorkOrder(sqlite3_stmt* st, BlockStore& store) {
    if (sqlite3_step(st) != SQLITE_ROW) return false;
    const int code = sqlite3_column_bytes(st, 1), name = sqlite3_column_bytes(st, 2),
              due = sqlite3_column_bytes(st, 4);
    store.beginRow(qsizetype(sizeof(int) * 4 + sizeof(double) + 1) + code + name + due);
    auto number = [&store](auto v) { store.append(&v, sizeof v); };
    auto text = [&](int c, int n) {
        number(n);
        store.append(sqlite3_column_text(st, c), n);
    };
    number(sqlite3_column_int(st, 0));
    text(1, code);
    text(2, name);
    number(sqlite3_column_double(st, 3));
    text(4, due);
    number(char(sqlite3_column_int(st, 5) != 0));
    return true;
}

// What the benchmarks hold the layers to against raw SQLite.
inline constexpr double kStackGoal = 1.5;  // the whole data stack
inline constexpr double kEngineGoal = 1.2; // the T-SQL engine alone

// Median wall times (ns) of `pairs` runs of `a` and `b` taken in turn, so that both
// sides meet the same machine load.
inline std::pair<double, double> medianOfPairs(const std::function<void()>& a, const std::function<void()>& b,
                                               int pairs) {
    std::vector<double> ta, tb;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        a();
        ta.push_back(double(t.nsecsElapsed()));
        t.start();
        b();
        tb.push_back(double(t.nsecsElapsed()));
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

inline const char* verdict(double ratio, double goal) {
    return ratio <= goal ? "met" : "MISSED";
}

// Best wall time of `runs` calls, in nanoseconds.
inline double bestOf(const std::function<void()>& fn, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, double(t.nsecsElapsed()));
    }
    return best;
}

} // namespace bench
