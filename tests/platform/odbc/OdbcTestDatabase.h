#pragma once
// A fresh SQLite file reached through the SQLite ODBC driver, one per test.
#include "platform/odbc/OdbcConnection.h"

#include <QTemporaryDir>

namespace kvodbc::test {

inline const QString SqliteDriverPath = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

// The connection string of a SQLite file through the driver's library path, so
// the test needs no odbcinst.ini entry.
inline QString sqliteConnectionString(const QString& file) {
    return QStringLiteral("DRIVER=%1;Database=%2").arg(SqliteDriverPath, file);
}

class TempSqliteFile {
public:
    QString path() const { return m_dir.filePath(QStringLiteral("odbc.db")); }
    QString connectionString() const { return sqliteConnectionString(path()); }

private:
    QTemporaryDir m_dir;
};

} // namespace kvodbc::test
