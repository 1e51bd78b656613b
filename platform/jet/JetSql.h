#pragma once
// Jet SQL forms the package statements use, turned into SQLite SQL:
//  - #m/d/yyyy h:n:s# date literals (also when written inside single quotes) become
//    'yyyy-MM-dd HH:mm:ss.000' text literals, the staging form of date-times;
//  - "SELECT TOP n" keeps Jet's meaning: the first n rows in ORDER BY order plus
//    every row that ties with the last of them. The rewritten statement drops TOP
//    and appends the ORDER BY expressions as hidden result columns, which the
//    caller compares and removes (applyTop).
// Bracketed names, parenthesised joins and IIF are understood by SQLite as written.
#include "platform/jet/StagingDatabase.h"
#include <QString>

namespace jet {

struct RewrittenSql {
    QString sql;
    int top = -1;          // the TOP count, -1 without TOP
    int hiddenColumns = 0; // trailing ORDER BY columns added for TOP
};

RewrittenSql rewriteJetSql(const QString& jetSql);
// Keeps the TOP rows with ties and drops the hidden columns.
void applyTop(const RewrittenSql& rewritten, Rows& rows);

} // namespace jet
