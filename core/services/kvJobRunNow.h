#pragma once
// Asking the outside job scheduler to run one job at once: a run-now row in its Scheduler table,
// written over a named connection, and optionally a wait for the job's end with its result.
// The tools service keeps the list of jobs being waited for and forwards RunJobNow here.
#include "core/services/kvPrompter.h"

#include <functional>
#include <QDateTime>
#include <QStringList>

namespace kv {

class TkvJobRunNow {
public:
    // ARunningJobs: the identifiers of jobs whose end this process is waiting for.
    explicit TkvJobRunNow(QStringList& ARunningJobs);

    // ATimeout in minutes, used only when AWait.
    void Run(const QString& AConnectionCode, const QString& AJobID, bool AWait, int ATimeout);

    // Tests replace these.
    std::function<int(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons)> ShowMessage;
    std::function<void(const QString& AText)> ShowNotice; // the status window's message kind
    std::function<QDateTime()> Now;
    // One round of the wait: sleeps 100 ms and lets the application process its events.
    std::function<void()> WaitRound;

private:
    void Message(const QString& AText, TMsgDlgType AType);

    QStringList& m_runningJobs;
};

} // namespace kv
