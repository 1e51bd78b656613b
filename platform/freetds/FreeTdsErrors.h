#pragma once
// Pure mappings of FreeTDS db-lib codes, kept apart from the library so that they
// can be tested without a server.
#include <QString>

namespace sqlclient::freetds {

// True when a db-lib error means the link to the server is gone: the read/write/
// connection failures of the server library (the DB-Library numbers 10005, 10010,
// 10025 and FreeTDS's own codes for the same conditions) or a network error of
// the operating system (the socket numbers 10050, 10052, 10053, 10054 and their
// POSIX counterparts).
bool isLinkLostError(int dbErr, int osErr);

// SQL Server type name of a db-lib column type code ("varchar" for a variable
// SYBCHAR, "int" for SYBINT4, ...); empty for an unknown code.
QString typeNameOfDbType(int dbType, bool variableLength);

// "varchar(50)" -> name "varchar", size 50; "nvarchar(max)" -> size -1;
// "decimal(10,2)" -> precision 10, scale 2. False when `decl` is empty.
struct DeclaredType {
    QString name;
    int size = 0;
    int precision = 0;
    int scale = 0;
};
bool parseTypeDeclaration(const QString& decl, DeclaredType& out);

} // namespace sqlclient::freetds
