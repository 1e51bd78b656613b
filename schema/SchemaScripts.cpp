/*
 * Loads the built-in scripts whole into memory and derives a seed's table from its file name. An
 * unreadable file or an empty folder raises SchemaError.
 */
#include "schema/SchemaScripts.h"
#include "schema/SchemaError.h"
#include <QDir>
#include <QFile>

namespace schema {

QVector<ScriptFile> scriptFiles(const QString& folder) {
    const QDir dir(QStringLiteral(":/schema/") + folder);
    QVector<ScriptFile> files;
    // Callers run files in this order, by text: "10_" would sort before "9_".
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw SchemaError(QStringLiteral("The schema file %1 cannot be read.").arg(f.fileName()));
        files.push_back({name, QString::fromUtf8(f.readAll())});
    }
    if (files.isEmpty())
        throw SchemaError(
            QStringLiteral("The schema files of \"%1\" are missing from the program.").arg(folder));
    return files;
}

QString seedTableName(const QString& fileName) {
    QString base = fileName.section(u'.', 0, 0);
    const qsizetype sep = base.indexOf(u'_');
    // For "30__Actions" the first underscore is at 2, so "_Actions" remains.
    return sep > 0 ? base.mid(sep + 1) : base;
}

} // namespace schema
