#pragma once
// An in-memory SQLite database that holds the tables of an update package while it
// is merged. Text columns compare without regard to ASCII letter case, as Jet does;
// date-times are stored as "yyyy-MM-dd HH:mm:ss.zzz" text and read back as QDateTime.
// Statements in Jet's SQL forms go through rewriteJetSql first (JetSql.h).
#include "platform/common/Exception.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;

namespace jet {

class JetError : public kvp::Exception {
public:
    using kvp::Exception::Exception;
};

// A fully read result: column names and rows. NULL is QVariant::fromValue(nullptr).
struct Rows {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    // Column index by name without regard to case; -1 when missing.
    int column(const QString& name) const;
    QVariant value(int row, const QString& name) const;
    int size() const { return int(rows.size()); }
};

enum class ColumnType { Boolean, Integer, Real, DateTime, Text, Blob };

struct StagingColumn {
    QString name;
    ColumnType type = ColumnType::Text;
};

class StagingDatabase {
public:
    StagingDatabase();
    ~StagingDatabase();
    StagingDatabase(const StagingDatabase&) = delete;
    StagingDatabase& operator=(const StagingDatabase&) = delete;

    // Fills the staging database from a package file: a Jet 3/4 database read
    // through libmdb, or a staging snapshot written by saveTo (a SQLite file).
    // Raises JetError with a clear message for a missing, non-Jet, damaged or
    // truncated file.
    void loadFile(const QString& path, const QString& password = QString());
    // Writes the whole staging database as a SQLite file (a package snapshot).
    void saveTo(const QString& path);

    void createTable(const QString& table, const QVector<StagingColumn>& columns);
    void insertRow(const QString& table, const QStringList& columns, const QVector<QVariant>& values);
    // A statement in Jet's SQL (rewritten); raises JetError.
    Rows query(const QString& jetSql);
    void execute(const QString& jetSql);
    QStringList tableNames() const;
    bool hasTable(const QString& table) const;
    QVector<StagingColumn> columns(const QString& table) const;
    // An index on every column whose name ends with `suffix` (letter case counts), for
    // callers that look rows up by such columns many times.
    void indexColumnsEndingWith(const QString& suffix);

    sqlite3* handle() const { return m_db; }

private:
    void execNative(const QString& sql);
    sqlite3* m_db = nullptr;
};

} // namespace jet
