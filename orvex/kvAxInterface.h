#pragma once
// The merge context: one target database and the update package, and the whole
// update of that database (Execute). The update runs in one transaction: the
// change script's two phases, ModInfo.dat, the metadata merge with triggers and
// incoming foreign keys switched off, the constraint check when they are switched
// on again, and the new update number. A failed statement or row anywhere rolls it
// all back, so a database is either updated completely or left as it was.
#include "orvex/kvAxBase.h"
#include "orvex/kvAxScript.h"

#include <functional>
#include <memory>

namespace sqlclient {
class Connection;
}

namespace orvex {

struct TkvDatabaseInfo {
    quint8 Kind = kKindMsSql;
    QString DbName;
    QString Host; // a server, or "embedded", "file:<path>", ":memory:" for the embedded engine
    QString Login;
    QString Password;
};

inline constexpr const char* kPackageDataFile = "ArbelMerger.dat";
inline constexpr const char* kPackageScriptFile = "ArbelMerger.sql";
inline constexpr const char* kModInfoFile = "ModInfo.dat";
inline constexpr const char* kDefaultPackagePassword = "quibel";

class TkvAxInterface : public TkvAxBase {
public:
    // Opens the package (when the folder holds one) and connects the target; raises
    // with a clear message when either fails. `target` may hand in an open
    // connection (tests); otherwise one is made from the info.
    TkvAxInterface(const TkvDatabaseInfo& info, const QString& packageFolder, qint32 reserved,
                   const QString& packagePassword = QString::fromLatin1(kDefaultPackagePassword),
                   sqlclient::Connection* target = nullptr);
    ~TkvAxInterface() override;

    bool Execute(quint16 updateNo);

    void GetTableInfo(const QString& table, TkvAxTableInfo& info) override;
    void CheckAbort() override;
    void ProgressStart(int maximum) override;
    void ProgressStep() override;
    void Log(const QString& text) override;

    std::function<void(const QString&)> OnLog;
    std::function<bool()> OnQueryAbort;
    std::function<void(bool step, int value)> OnProgress;

    QString GetObjectGroupList();
    // True when the group occurs in the target's object group list (an empty id never does).
    bool InTargetGroups(const QVariant& groupId);
    // Counts a failed statement or row of this database's update.
    void NoteFailure() { ++m_failures; }
    int Failures() const { return m_failures; }
    // The database's name for messages ("host - database").
    const QString& Name() const { return m_name; }
    // The log line when another connection kept the database locked past the wait.
    QString LockedMessage() const;

    sqlclient::Connection& TargetConnection() { return *m_target; }
    jet::StagingDatabase* PackageDb() { return m_package.get(); }
    Rows& AllTables() { return m_tables; }
    const Rows& ImportFlags() const { return m_flags; }
    const QString& PackageFolder() const { return m_folder; }
    int Kind() const { return m_kind; }

    void BeginTransaction();
    void Commit();
    void Rollback();
    bool CheckVersion(quint16 updateNo);
    void WriteVersion(quint16 updateNo);
    void LoadModInfo();
    void LoadChangeScript();
    void RunChangeScript(bool after);
    void SwitchConstraints(bool enable);

private:
    void RunMergers();
    bool Flag(const char* name) const;

    int m_kind = kKindMsSql;
    qint32 m_reserved = 0;
    QString m_folder;
    QString m_name;
    std::unique_ptr<sqlclient::Connection> m_ownedTarget;
    sqlclient::Connection* m_target = nullptr;
    std::unique_ptr<jet::StagingDatabase> m_package;
    Rows m_tables;
    Rows m_flags;
    int m_tableRow = 0;
    TkvAxScript m_script;
    QString m_groupList;
    QStringList m_groupIds;
    int m_failures = 0;
    bool m_inTransaction = false;
};

QString LockedDatabaseMessage(const QString& name);

// Raised by CheckAbort.
class TkvAxAbort : public kvp::Exception {
public:
    TkvAxAbort() : kvp::Exception(QStringLiteral("Předčasně ukončeno uživatelem.")) {}
};

} // namespace orvex
