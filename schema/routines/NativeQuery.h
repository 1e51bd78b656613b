#pragma once
// A prepared native SQLite statement for the routines: bind by position, step,
// read text and integers. Errors raise SchemaError with SQLite's message.
#include <QString>
#include <QVariant>
#include <sqlite3.h>

namespace schema::routines {

class NativeQuery {
public:
    NativeQuery(sqlite3* db, const char* sql);
    ~NativeQuery();
    NativeQuery(const NativeQuery&) = delete;
    NativeQuery& operator=(const NativeQuery&) = delete;

    NativeQuery& bind(int index, const QString& text); // a null QString binds NULL
    NativeQuery& bind(int index, qint64 value);
    bool next();                 // false at the end
    QString text(int col) const; // null QString for NULL
    qint64 integer(int col) const;
    bool isNull(int col) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// The first column of the first row as text, a null QString without a row.
QString firstText(NativeQuery& q);

} // namespace schema::routines
