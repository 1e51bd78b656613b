#pragma once
// The schema's scripts and seed files, compiled in as Qt resources under
// ":/schema/": ddl/*.sql (T-SQL, SQL Server dialect), embedded/*.sql (native SQLite
// SQL of the embedded database's own duties) and seed/<NN>_<table>.tsv.
#include <QString>
#include <QVector>

namespace schema {

struct ScriptFile {
    QString name; // file name without folder
    QString text;
};

// Files of one folder ("ddl", "embedded", "seed"), ordered by file name.
QVector<ScriptFile> scriptFiles(const QString& folder);

// The table a seed file fills: "30__Actions.tsv" gives "_Actions".
QString seedTableName(const QString& fileName);

} // namespace schema
