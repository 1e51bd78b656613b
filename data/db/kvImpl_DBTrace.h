#pragma once
// The SQL trace of the database service: every statement a factory's monitor
// reports goes to "sql.log", the data-changing ones also to "sqlScript.log",
// each followed by a "GO" line, so that the script can be replayed.
#include <functional>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kv {

class TkvSQLTrace {
public:
    bool GetActive() const { return m_active; }
    // Stores the flag and empties both lists (the files keep their content until
    // the next traced statement rewrites them).
    void SetActive(bool AActive);

    // Appends the statement and rewrites the files in AAppDir, or in the
    // per-user log folder when AAppDir cannot be written. Statements that begin
    // with "/*SCAC*/" are not traced. Passwords never reach the files. File
    // errors are raised.
    void Log(const QString& ASQL, const QString& AInfo, const QString& AAppDir);

    const QStringList& TraceLines() const { return m_traceLines; }
    const QStringList& ScriptLines() const { return m_scriptLines; }

    // The folder the files go to: AAppDir when it is writable, else "Logs" in
    // the user's local application data folder.
    static QString TraceFolder(const QString& AAppDir);
    // The user's own log folder (made when missing), ending with "/": where the program's
    // trace goes, never the program's folder.
    static QString UserLogFolder();

    // Texts that must never be written (the passwords of the open connections).
    std::function<QStringList()> Secrets;

private:
    QString Masked(const QString& AText) const;

    bool m_active = false;
    QStringList m_traceLines;
    QStringList m_scriptLines;
};

// True when the statement changes data: it begins with INSERT, DELETE, UPDATE,
// or EXEC of anything but a system procedure ("EXEC sp_"), in any case.
bool IsScriptStatement(const QString& AStatement);

// Switches the SQL monitor of every factory in the list that has one.
void ApplySQLMonitor(const QList<QObject*>& AFactories, bool AActive);

} // namespace kv
