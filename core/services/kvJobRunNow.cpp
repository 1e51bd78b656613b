/*
 * Starts one job by putting an active run-now row into the scheduler's database and, when asked,
 * polls until the job's last-run time changes, then reports the outcome. Control goes straight
 * down Run: connect, refuse a second wait, clear finished rows, insert or reuse a row, then return
 * or wait. The id of that row links the two halves, as the result code and the logged warning are
 * read through it. Outcomes are shown as messages, not returned; a refused second wait also throws
 * kvp::Abort. The wait processes events, so Run can be entered again meanwhile, and the shared
 * list of running jobs stops a second wait for the same job.
 */
#include "core/services/kvJobRunNow.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"

#include <QCoreApplication>
#include <QThread>

namespace kv {

namespace {

const QString kMsgConnectionFailed = QStringLiteral("Connection to RI Ririz failed.");
const QString kMsgAlreadyRunning = QStringLiteral("Job %s is already running.");
const QString kMsgSent = QStringLiteral("Request for launching the job %s was succesfully sent to server.");
const QString kMsgFinished = QStringLiteral("Job %s has been finished successfuly.");
const QString kMsgFailed = QStringLiteral("Job %s failed.");
const QString kMsgTimeout = QStringLiteral("Job %s has exceeded it's timeout.");
const QString kMsgNoResult = QStringLiteral("Job %s has run, but the scheduler kept no result of this run.");
const QString kMsgUnreadable = QStringLiteral(
    "The state of job %s could not be read from the scheduler; the wait has ended and the job's result "
    "is unknown.");
const QString kMsgResultUnreadable =
    QStringLiteral("Job %s has run, but its result could not be read from the scheduler.");

// Removes the job from the waiting list on every way out of the wait.
struct RunningJobScope {
    // A reference to the shared list, so the entry is visible to other calls of Run while this one
    // waits.
    QStringList& list;
    // An own copy of the identifier: the destructor finds the entry by equal text, not by
    // position, as other waits may have changed the list since.
    QString job;
    RunningJobScope(QStringList& AList, const QString& AJob) : list(AList), job(AJob) { list.append(job); }
    ~RunningJobScope() { list.removeOne(job); }
};

} // namespace

// Keeps a reference to ARunningJobs, so the list must outlive this object. Now and WaitRound are
// called without a test and must stay set; ShowMessage and ShowNotice may be emptied, which
// silences them.
TkvJobRunNow::TkvJobRunNow(QStringList& ARunningJobs) : m_runningJobs(ARunningJobs) {
    ShowMessage = [](const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return Prompt(AText, AType, AButtons);
    };
    ShowNotice = Notify;
    Now = [] { return QDateTime::currentDateTime(); };
    // The events processed here keep the application responsive during the wait, and they are also
    // what lets another Run start inside this one.
    WaitRound = [] {
        QThread::msleep(100);
        QCoreApplication::processEvents();
    };
}

void TkvJobRunNow::Message(const QString& AText, TMsgDlgType AType) {
    if (ShowMessage) ShowMessage(AText, AType, {mbOK});
}

void TkvJobRunNow::Run(const QString& AConnectionCode, const QString& AJobID, bool AWait, int ATimeout) {
    // 1. The scheduler's database through the named connection, for this call only.
    std::shared_ptr<IkvDSFactory> factory = DB()->CreateFactory(2);
    // Becomes true only after Connect and GetConnected both succeed. No factory, an unknown
    // connection code and a failed connect therefore end in the same message, before any SQL is
    // run.
    bool connected = false;
    if (factory) {
        QString connectionString;
        try {
            if (DB()->GetConnectionStringByCode(AConnectionCode, connectionString)) {
                factory->Connect(connectionString);
                connected = factory->GetConnected();
            }
        } catch (const std::exception& e) {
            // An abort must travel on to the caller; other exceptions count as a failed
            // connection.
            kvp::RethrowIfAbort(e);
            connected = false;
        }
    }
    if (!connected) {
        Message(kMsgConnectionFailed, mtError);
        return;
    }

    // The quoted form is for SQL text; the list of running jobs holds the plain AJobID, so the two
    // must not be swapped.
    const QString job = QuoteString(AJobID);
    // 2. The job's caption in the session language (empty when it has none).
    QString caption;
    factory->QueryString(
        Format(QStringLiteral("SELECT L.lntShortText FROM Jobs J INNER JOIN _LangText L ON J.jobID = "
                              "L.lntObjectID WHERE L.lnt_lngID = %d AND J.jobID = %s"),
               {App()->GetLangID(), job}),
        caption);

    // 3. One wait per job.
    if (AWait && m_runningJobs.contains(AJobID)) {
        Message(Format(kMsgAlreadyRunning, {caption}), mtInformation);
        throw kvp::Abort();
    }

    // 4. Finished run-now rows of the job go away.
    factory->ExecSQL(Format(QStringLiteral("DELETE FROM Scheduler WHERE sch_jobID = %s AND sch_sctID = 0 AND "
                                           "schActive = 0"),
                            {job}),
                     false, true);

    // 5. A pending run-now row is reused: the wait then follows that row.
    QString rowID;
    if (factory->QueryInteger(Format(QStringLiteral("SELECT COUNT(*) FROM Scheduler WHERE sch_jobID = %s AND "
                                                    "sch_sctID = 0 AND schActive = 1"),
                                     {job})) == 0) {
        rowID = GuidWithoutDashes();
        // The values 0 in sch_sctID and 1 in schActive are those the count above looks for, so a
        // further request finds this row while it is pending instead of adding another.
        factory->ExecSQL(
            Format(QStringLiteral("INSERT INTO Scheduler (schID, sch_jobID, sch_sctID, schRunTime, "
                                  "schTimeSeq, schActive) VALUES(%s, %s, 0, '2000-01-01 00:00:00', "
                                  "'A;20000101~000000', 1)"),
                   {QuoteString(rowID), job}),
            false, true);
    } else {
        factory->QueryString(
            Format(QStringLiteral("SELECT TOP 1 schID FROM Scheduler WHERE sch_jobID = %s AND "
                                  "sch_sctID = 0 AND schActive = 1"),
                   {job}),
            rowID);
        // The wait tests rowID with isEmpty, so an id of blanks has to become empty to count as no
        // row.
        rowID = rowID.trimmed();
    }

    const QString sent = Format(kMsgSent, {caption});
    if (!AWait) {
        Message(sent, mtInformation);
        return;
    }

    // 7. The wait: every fifth second the job's last run is read again.
    if (ShowNotice) ShowNotice(sent);
    const QDateTime start = Now();
    // Declared after the early returns above, so the job is listed just for the wait; the
    // destructor takes it out on a return and on an exception alike.
    RunningJobScope running(m_runningJobs, AJobID);
    const QString lastRunSql = Format(QStringLiteral("SELECT jobLastRun FROM Jobs WHERE jobID = %s"), {job});
    // A failed read is no change of the time: the database service has shown its error, and the
    // wait ends there instead of reporting a result it does not know (or asking again and
    // showing the error every five seconds).
    QDateTime lastRun;
    if (!factory->QueryDateTime(lastRunSql, lastRun)) {
        Message(Format(kMsgUnreadable, {caption}), mtError);
        return;
    }
    // -1 equals no elapsed second, so the first check can already happen at second 0.
    qint64 checkedSecond = -1;
    for (;;) {
        WaitRound();
        const qint64 seconds = start.secsTo(Now());
        // Rounds last about 100 ms, so several fall within one second; checkedSecond lets the
        // first of them query and the rest pass. At second 5 the first round reads the time and
        // stores 5, and later rounds skip until second 10.
        if (seconds % 5 == 0 && seconds != checkedSecond) {
            checkedSecond = seconds;
            QDateTime current;
            if (!factory->QueryDateTime(lastRunSql, current)) {
                Message(Format(kMsgUnreadable, {caption}), mtError);
                return;
            }
            // Any difference from the time read before the loop means the job has run; the new
            // time need not be later.
            if (current != lastRun) {
                QVariant code;
                if (!rowID.isEmpty() &&
                    !factory->QueryVariant(Format(QStringLiteral("SELECT schLastResultCode FROM Scheduler "
                                                                 "WHERE schID = %s"),
                                                  {QuoteString(rowID)}),
                                           code)) {
                    Message(Format(kMsgResultUnreadable, {caption}), mtError);
                    return;
                }
                // No row to read the result from is no success.
                if (rowID.isEmpty() || VarIsClear(code)) {
                    // Reached when step 5 found no id, or when the row gave no result code, for
                    // example because it is gone.
                    Message(Format(kMsgNoResult, {caption}), mtWarning);
                } else if (code.toDouble() < 1) {
                    // Codes below 1 are success: 0 reports a finished job, 1 a failed one.
                    Message(Format(kMsgFinished, {caption}), mtInformation);
                } else {
                    QString warning;
                    // Takes the newest warning logged for this row and job, so messages of other
                    // runs stay out. Without one, the failure text is shown with nothing after its
                    // line break.
                    factory->QueryString(
                        Format(QStringLiteral("SELECT TOP 1 evlMessage FROM EventLog WHERE "
                                              "evlWarning = 1 AND evl_schID = %s AND evl_jobID = %s "
                                              "ORDER BY evlTime DESC"),
                               {QuoteString(rowID), job}),
                        warning);
                    Message(Format(kMsgFailed, {caption}) + QStringLiteral("\r\n") + warning, mtError);
                }
                return;
            }
        }
        // Whole minutes are compared and must exceed the limit: with ATimeout 5, second 359 gives
        // 5 and waits on, second 360 gives 6 and ends. The run check comes first, so an end seen
        // in the same round is still reported.
        if (seconds / 60 > ATimeout) {
            Message(Format(kMsgTimeout, {caption}), mtWarning);
            return;
        }
    }
}

} // namespace kv
