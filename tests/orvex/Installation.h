#pragma once
// An installation folder for the library state: the program file, DB.ini with its
// database entries, and the lock folder of this test alone.
#include "OrvexTestSupport.h"

#include <QFile>

namespace orvextest {

class Installation {
public:
    Installation() {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QFile program(path(QStringLiteral("Didizivuraz")));
        program.open(QIODevice::WriteOnly);
    }
    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? dir.path() : dir.filePath(name);
    }
    void writeIni(const QString& text) {
        QFile f(path(QStringLiteral("DB.ini")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    QString readIni() const {
        QFile f(path(QStringLiteral("DB.ini")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // An embedded database file in the installation folder, named for DB.ini.
    QString database(const char* name, bool demo = false) {
        const QString file = path(QLatin1String(name) + QStringLiteral(".sqlite"));
        createTargetFile(file, demo);
        return QStringLiteral("file:") + file;
    }
    QStringList logFiles() const {
        return QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files);
    }

    QTemporaryDir dir;
    QTemporaryDir runtime;
};

inline std::unique_ptr<sqlclient::Connection> openFile(const QString& host) {
    sqlclient::ConnectParams params;
    params.host = host;
    params.database = QStringLiteral("Didizivuraz");
    auto conn = sqlclient::createConnection(params);
    if (!conn->isOpen()) conn->open(params);
    return conn;
}

inline QString dbunOf(const QString& host) {
    auto conn = openFile(host);
    return scalar(*conn, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='DBUN'")).toString();
}

} // namespace orvextest
