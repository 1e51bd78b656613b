#pragma once
// The library state behind the exports: the installation's database list from
// DB.ini, the update numbers, the selection, and the merge run on a worker thread
// that reports to the host through its callbacks.
#include "orvex/Orvex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <QByteArray>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <thread>
#include <vector>

namespace orvex {

class TkvAxInterface;

struct TkvDbInfo {
    bool Selected = false;
    bool Failed = false; // the last run's merge of this database failed
    QString DisplayName;
    QString DbName;
    QString Host;
    QString Login;    // scrambled, as stored
    QString Password; // scrambled, as stored
    QByteArray DisplayNameUtf8;
};

class TkvThinDll {
public:
    // Raises when another state of this user exists (the lock is held).
    static std::unique_ptr<TkvThinDll> Create(QString* message);
    ~TkvThinDll();

    bool RegisterAppDir(const QString& folder, quint16 updateNo, QString* message);
    int Count() const { return int(m_databases.size()); }
    TkvDbInfo& Database(int index) { return m_databases[size_t(index)]; }
    void StartMerge(const OrvexMainWindow* mainWindow, const OrvexProgressBar* progressBar,
                    const OrvexLogView* logView, qint32 reserved, int kind, const QString& packageFolder,
                    quint16 updateNo);
    // True when no run is going. With ask, asks whether to abort and sets the flag on Yes.
    bool DoUserAbort(bool ask, QString* question, QString* information);
    void RequestAbort() { m_abort = true; }
    void WriteUpdateNo();
    void ClearAppDir(bool keep);
    // Waits for a running worker (tests, shutdown).
    void Wait();

    const QString& AppDir() const { return m_appDir; }
    const QString& LastLogFile() const { return m_lastLogFile; }
    QString PackagePassword() const;

private:
    TkvThinDll() = default;
    void RunMerge();
    void MergeOneDb(TkvDbInfo& db);
    void LogLine(const QString& text);
    void SetProgress(bool step, int value);
    void SaveLog();

    std::unique_ptr<QLockFile> m_lock;
    std::vector<TkvDbInfo> m_databases;
    QString m_appDir;
    QString m_iniPath;
    quint16 m_registeredUpdateNo = 0;
    quint16 m_mergeUpdateNo = 0;
    qint32 m_reserved = 0;
    int m_kind = 0;
    QString m_packageFolder;
    OrvexMainWindow m_main{};
    OrvexProgressBar m_progress{};
    OrvexLogView m_log{};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_running{false};
    std::thread m_worker;
    int m_progressMax = 0;
    int m_progressPos = 0;
    QStringList m_logLines;
    QString m_lastLogFile;
};

// The host's information box and question (kvSetHostDialogs).
void ShowInformation(const QString& text);
bool AskQuestion(const QString& text);

} // namespace orvex
