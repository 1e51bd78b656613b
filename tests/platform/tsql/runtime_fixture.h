#pragma once
// A raw SQLite connection prepared by registerRuntime(), for testing the runtime
// and the catalogue without the T-SQL executor.
#include "platform/tsql/Runtime.h"
#include <gtest/gtest.h>
#include <ostream>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tsqltest {

class RuntimeDb {
public:
    RuntimeDb() {
        sqlite3_open(":memory:", &m_db);
        tsql::registerRuntime(m_db);
    }
    ~RuntimeDb() { sqlite3_close(m_db); }
    RuntimeDb(const RuntimeDb&) = delete;
    RuntimeDb& operator=(const RuntimeDb&) = delete;

    sqlite3* handle() const { return m_db; }

    // First column of the first row; an invalid QVariant for no row. Errors fail the test.
    QVariant value(const QString& sql) {
        QString error;
        const QVariant v = run(sql, &error);
        EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
        return v;
    }
    QString text(const QString& sql) { return value(sql).toString(); }
    // The error message of a failing statement, empty when it succeeds.
    QString error(const QString& sql) {
        QString error;
        run(sql, &error);
        return error;
    }
    void exec(const QString& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (err ? err : "");
    }
    // All rows, columns joined by '|' and rows by ';' (NULL as "NULL").
    QString rows(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
            return QString();
        }
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cols << (sqlite3_column_type(st, i) == SQLITE_NULL
                             ? QStringLiteral("NULL")
                             : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            out << cols.join(QLatin1Char('|'));
        }
        if (rc != SQLITE_DONE) ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
        return out.join(QLatin1Char(';'));
    }

private:
    QVariant run(const QString& sql, QString* error) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return QVariant();
        }
        QVariant v;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                v = qint64(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(st, 0);
                break;
            case SQLITE_NULL:
                v = QVariant::fromValue(nullptr);
                break;
            default:
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                break;
            }
        } else if (rc != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(st);
        return v;
    }

    sqlite3* m_db = nullptr;
};

// "NULL" for SQL NULL, else the value's text: lets tables of cases hold expectations as strings.
inline QString shown(const QVariant& v) {
    if (v.isValid() && v.isNull()) return QStringLiteral("NULL");
    return v.toString();
}

} // namespace tsqltest
