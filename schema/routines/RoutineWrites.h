#pragma once
// What the procedures that write share: one savepoint per call inside the caller's transaction, the
// error that names the key, the accounts they act for, and the writing of documents, links and
// numbers the way the document editor writes them.
#include "schema/routines/TreeRoutines.h"
#include <functional>
#include <optional>
#include <QString>
#include <QVariant>
#include <QVector>

namespace schema::routines {

class NativeQuery;

// Runs `body` as one step: on an error nothing it wrote stays and the error (50000) reads
// "<failure>: <cause>". `failure` names the key ("Order from request 1A2B could not be made").
void runAsOneStep(sqlite3* db, const QString& failure, const std::function<void()>& body);
// Raises the error a procedure refuses with (50000, severity 16).
[[noreturn]] void refuse(const QString& message);

QString newKey();      // 32 upper-case hexadecimal digits
QString storedNow();   // the server's time as stored
QString storedToday(); // today at midnight as stored

struct Account {
    QString id, login, name;
    // The sign written on document-management rows: "<name> [<login>]".
    QString sign() const { return name + QStringLiteral(" [") + login + u']'; }
};
// The user with that id, or with that login or full name (case-insensitive); none when unknown.
std::optional<Account> accountById(sqlite3* db, const QString& id);
std::optional<Account> accountByName(sqlite3* db, const QString& nameOrLogin);
// Refuses when the node is read-only for the user today (a right of CatItemRoleRight).
void requireWritable(sqlite3* db, const QString& node, const Account& user);

// Binds a QVariant: NULL, text, integer, real or a date (stored form).
void bindValue(NativeQuery& q, int index, const QVariant& value);

using Columns = QVector<QPair<QString, QVariant>>;
// A new document: a copy of `source`'s row (when given) with `values` over it, a new key, its
// EntityItem row (470) inserted by `who`; answers the key. Without tr_tseId the document gets a
// group status of its own.
QString writeDocument(sqlite3* db, const QString& source, const Columns& values, const QString& who);
// The document class of a type: 1 request, 2 order, 3 report, 4 the fourth class, 0 the others.
int documentClass(qint64 type);
// The type and internal status a document of `superior` type makes of `wanted` class by the type
// rules (lowest row number first), else `fallback` with status 0.
QPair<qint64, qint64> followUpType(sqlite3* db, qint64 superior, int wantedClass, qint64 fallback);
// The register and next number of a document of that type: the source's register when given,
// else the valid default register of the table Transactions for the type, else any valid default
// one of the table; a null pair without a register.
QPair<QString, QString> nextDocumentNumber(sqlite3* db, qint64 type, const QString& sourceRegister);
// The resource assigned to the node with that role flag (r2cDefault, r2cCoordinator); null if none.
QString assignedResource(sqlite3* db, const QString& node, const char* roleFlag);
void linkDocuments(sqlite3* db, const QString& child, const QString& parent, qint64 kind);
// Marks the document changed by `who` now.
void touchEntity(sqlite3* db, const QString& id, const QString& who);
// The group status of the document made again from its documents.
void recalcGroupOf(sqlite3* db, const QString& document);

} // namespace schema::routines
