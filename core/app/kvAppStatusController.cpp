/*
 * Decides from status parameters in the database whether the application may start, and later
 * whether it must close. Start clones a connection factory, checks the status, records a session
 * row and starts the heartbeat. Each heartbeat refreshes that row, reads the status again and
 * shows a notice or begins a countdown. When the countdown ends, control passes from Terminate
 * through a short pause to CloseFormsAndExit and End. Windows, timers and process exit are reached
 * through Hooks, which the constructor fills with Qt defaults.
 */
#include "core/app/kvAppStatusController.h"

#include "core/ui/kvInProg.h"
#include "core/ui/kvInProgForm.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"

#include <cstdlib>
#include <QApplication>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>

namespace kv {

namespace {

const QString kMsgStartDisabled = QStringLiteral(
    "Application start has been disabled due to technical reasons.\r\nPlease try it again later.");
const QString kMsgExclusiveStart =
    QStringLiteral("User %s has exclusive access to the application.\r\nPlease try to connect again later.");
const QString kMsgAdminChanges =
    QStringLiteral("Administrator needs to make system changes on the application. "
                   "\r\nPlease finish your work and exit the application.");
const QString kMsgCountdown =
    QStringLiteral("Please finish your work.\r\nApplication will be terminated within %d minutes.");
const QString kMsgExclusiveSwitched =
    QStringLiteral("User %s has switched to exclusive access to the "
                   "application.\r\nPlease finish your work and exit the application.");
const QString kMsgTerminating = QStringLiteral("Terminating aplication...");
const QString kMsgSessionNotWritten =
    QStringLiteral("The session of this application could not be recorded in the database, so the "
                   "application cannot start.\r\n%s");
const QString kMsgDatabaseLost =
    QStringLiteral("The connection to the database was lost; the session could not be refreshed.\r\n%s");

// The timer repeats until stopped, so a handler meant to run once has to call Stop itself, as
// Terminate and the pause handler do.
class TkvQtSessionTimer : public IkvSessionTimer {
public:
    void Start(int AIntervalMs, std::function<void()> AHandler) override {
        // Drops the handler of an earlier Start; otherwise a restarted timer would run both the
        // old and the new one.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(AHandler));
        m_timer.start(AIntervalMs);
    }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }
    int Interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

// close() sends a close event, so a window can ask the user or refuse. Hidden windows are left
// alone.
void CloseTopLevelWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
}

} // namespace

TkvAppStatusController::TkvAppStatusController(IkvApp& AApp, IkvAppSys& AAppSys)
    : m_app(AApp), m_appSys(AAppSys) {
    // MakeTimer is called without a check, so a replacement must be set and return a timer. The
    // other hooks may be empty, and their step is then skipped or given a default result.
    Hooks.MakeTimer = [] { return std::make_unique<TkvQtSessionTimer>(); };
    // The result tells whether the notice was shown; on false, Show keeps the text and tries again
    // later.
    Hooks.ShowStatusText = [](const QString& AText) {
        // Another kind of window would ignore the notice: it waits until that one is closed.
        if (TInProgFrm* open = OpenStatusForm(); open && open->Kind() != kvMessageKind) return false;
        GetMessageWin()->Open(AText.left(255), 0);
        return true;
    };
    Hooks.ShowMessage = [](const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MsgDialog(AText, AType, AButtons);
    };
    Hooks.CloseForms = CloseTopLevelWindows;
    Hooks.Exit = [](int ACode) { QCoreApplication::exit(ACode); };
    Hooks.ForceExit = [](int ACode) { std::_Exit(ACode); };
    // Only the part before the first dot is kept, in upper case: "pc7.local" becomes "PC7".
    Hooks.ComputerName = [] { return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper(); };
}

// The timer handlers capture this, so none may fire once the controller is going away.
TkvAppStatusController::~TkvAppStatusController() {
    if (m_heartbeat) m_heartbeat->Stop();
    if (m_terminationTimer) m_terminationTimer->Stop();
    if (m_pauseTimer) m_pauseTimer->Stop();
    if (m_closeDeadline) m_closeDeadline->Stop();
    if (m_noticeRetry) m_noticeRetry->Stop();
}

// Clear, non-numeric and NaN values count as 0, the status that asks for nothing. Fractions are
// cut, so 12.9 gives 12, and huge values are limited first because converting them to int would be
// undefined.
int TkvAppStatusController::StatusOf(const QVariant& AValue) {
    if (VarIsClear(AValue)) return 0;
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    if (!ok || d != d) return 0;
    return d > 1e9 ? 1000000000 : d < -1e9 ? -1000000000 : int(d);
}

// Zero, negative and unreadable values give the default. StartCountdown multiplies the result by
// 60000 in an int, so kMaxMinutes must not exceed 35791.
int TkvAppStatusController::CountdownMinutes(const QVariant& AValue) {
    const int minutes = StatusOf(AValue);
    if (minutes <= 0) return kDefaultMinutes;
    return std::min(minutes, kMaxMinutes);
}

// Without a hook the answer is mrOk, so a caller without a user interface is not held up.
int TkvAppStatusController::ShowMessage(const QString& AText, TMsgDlgType AType) {
    return Hooks.ShowMessage ? Hooks.ShowMessage(AText, AType, {mbOK}) : mrOk;
}

// One notice at most is waiting. A newer one replaces it, except that an ordinary notice never
// displaces an urgent one: a waiting countdown text survives a later request to finish work.
void TkvAppStatusController::Show(const QString& AText, bool AUrgent) {
    if (!Hooks.ShowStatusText || Hooks.ShowStatusText(AText.left(255))) return;
    // Kept until the window that holds the place is closed.
    if (m_pendingNotice.isEmpty() || AUrgent || !m_pendingUrgent) {
        m_pendingNotice = AText.left(255);
        m_pendingUrgent = AUrgent;
    }
    if (!m_noticeRetry) m_noticeRetry = Hooks.MakeTimer();
    if (!m_noticeRetry->IsActive()) m_noticeRetry->Start(kNoticeRetryMs, [this] { RetryNotice(); });
}

void TkvAppStatusController::RetryNotice() {
    if (m_pendingNotice.isEmpty() || Hooks.ShowStatusText(m_pendingNotice)) {
        m_pendingNotice.clear();
        m_pendingUrgent = false;
        m_noticeRetry->Stop();
    }
}

// System parameter 1 is the status, 2 the countdown minutes and 3 the name of the user with
// exclusive access. They are read through the session factory, so Start must have created it.
int TkvAppStatusController::ReadStatus() {
    return StatusOf(m_appSys.GetSystemParam(1, m_sessionFactory.get()));
}

QString TkvAppStatusController::ReadExclusiveUser() {
    return VarToStr(m_appSys.GetSystemParam(3, m_sessionFactory.get()));
}

// Letter case does not matter. If no exclusive user is named, anybody with a login name counts as
// another user.
bool TkvAppStatusController::IsOtherUser(const QString& AExclusiveUser) {
    return AExclusiveUser.compare(m_app.GetLoginName(), Qt::CaseInsensitive) != 0;
}

// Returns false after telling the user why. The heartbeat starts only after the session row is
// written, because it updates that row by its id.
bool TkvAppStatusController::Start() {
    m_sessionFactory = DBSys()->CloneFactory();
    if (!m_sessionFactory) {
        ShowMessage(Format(kMsgSessionNotWritten, {QStringLiteral("No connection for the session.")}),
                    mtError);
        return false;
    }
    m_sessionFactory->SetLoginTimeout(4);

    const int status = ReadStatus();
    // Any nonzero status up to 100 blocks the start, negative ones included, except that 21 and 22
    // let the exclusive user in. A status above 100, such as 121, does not block here; only the
    // heartbeat acts on it.
    if (status != 0 && status <= 100) {
        if (status != 21 && status != 22) {
            ShowMessage(kMsgStartDisabled, mtInformation);
            return false;
        }
        const QString exclusive = ReadExclusiveUser();
        if (IsOtherUser(exclusive)) {
            ShowMessage(Format(kMsgExclusiveStart, {exclusive}), mtInformation);
            return false;
        }
    }

    m_sessionID = GuidWithoutDashes();
    // The process id is asked on the application's main connection, not on the cloned one that
    // writes the row, so aseSPID identifies the connection the application works with.
    const int spid = DB()->QueryInteger(QStringLiteral("SELECT @@SPID"));
    const QString sql =
        Format(QStringLiteral("/*SCAC*/INSERT INTO _AppSessions "
                              "(aseID,aseUser,aseStartTime,aseLastActivityTime,aseHostInfo,aseSPID,aseUserID)"
                              "VALUES (%s,%s,GETDATE(),GETDATE(),%s,%d,%s)"),
               {VarToQuotedSQL(m_sessionID), VarToQuotedSQL(m_app.GetUserName()),
                VarToQuotedSQL(Hooks.ComputerName ? Hooks.ComputerName() : QString()), spid,
                VarToQuotedSQL(m_app.GetUserID())});
    // One clear message instead of the bare database error: the start fails on it.
    QString error;
    bool written = false;
    try {
        written = m_sessionFactory->ExecSQL(sql, true, true);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!written) {
        ShowMessage(Format(kMsgSessionNotWritten, {error}), mtError);
        return false;
    }
    // The session connection is closed between heartbeats; each round opens it again and closes it
    // at its end.
    if (auto* sys = Supports<IkvDSFactorySys>(m_sessionFactory.get())) sys->Disconnect();

    m_countdownStarted = false;
    m_terminationTimer = Hooks.MakeTimer();
    m_heartbeat = Hooks.MakeTimer();
    m_heartbeat->Start(kHeartbeatMs, [this] { Heartbeat(); });
    return true;
}

void TkvAppStatusController::Heartbeat() {
    auto* sys = Supports<IkvDSFactorySys>(m_sessionFactory.get());
    try {
        if (sys) sys->Reconnect();
        // The destructor disconnects on every way out after a successful Reconnect, early returns
        // and exceptions included. It swallows errors because an exception leaving it would end
        // the process.
        struct DisconnectAtEnd {
            IkvDSFactorySys* sys;
            ~DisconnectAtEnd() {
                try {
                    if (sys) sys->Disconnect();
                } catch (...) {
                }
            }
        } disconnectAtEnd{sys};

        const QString update = Format(
            QStringLiteral("/*SCAC*/UPDATE _AppSessions SET aseLastActivityTime=GETDATE() WHERE aseID='%s'"),
            {m_sessionID});
        // A false result is turned into an exception, so a refused update is reported in the same
        // way as a lost connection.
        if (!m_sessionFactory->ExecSQL(update, true, true))
            throw Exception(QStringLiteral("The session row could not be refreshed."));
        m_databaseLostReported = false;

        const int status = ReadStatus();
        if (status == 0) return;
        // The last two digits choose the action and the hundreds its scope: 12 applies to
        // everybody, 112 only while IsModuleChanging() is true. Both lead to the countdown below.
        if (status / 100 == 1 && !m_appSys.IsModuleChanging()) return;
        switch (status % 100) {
        case 11:
            Show(kMsgAdminChanges);
            break;
        case 12:
            if (!m_countdownStarted) {
                StartCountdown();
                ShowCountdownText();
            }
            break;
        case 21: {
            const QString exclusive = ReadExclusiveUser();
            if (IsOtherUser(exclusive)) Show(Format(kMsgExclusiveSwitched, {exclusive}));
            break;
        }
        case 22:
            // The exclusive user is spared here, whereas status 12 counts down for everyone. The
            // flag is tested first, which saves reading the name once the countdown runs.
            if (!m_countdownStarted && IsOtherUser(ReadExclusiveUser())) {
                StartCountdown();
                ShowCountdownText();
            }
            break;
        default:
            break;
        }
    } catch (const kvp::Abort&) {
    } catch (const std::exception& e) {
        // Reported once per outage; the next rounds stay quiet until the database answers again.
        if (!m_databaseLostReported) {
            m_databaseLostReported = true;
            const QString text = Format(kMsgDatabaseLost, {QString::fromUtf8(e.what())});
            if (Hooks.OnDatabaseLost)
                Hooks.OnDatabaseLost(text);
            else
                Show(text);
        }
    }
}

// The flag lets later heartbeats with the same status pass without restarting the timer, which
// would put off the end each time. It is set last, so if reading the minutes throws, the next
// heartbeat tries again.
void TkvAppStatusController::StartCountdown() {
    if (m_countdownStarted) return;
    m_minutes = CountdownMinutes(m_appSys.GetSystemParam(2, m_sessionFactory.get()));
    if (!m_terminationTimer) m_terminationTimer = Hooks.MakeTimer();
    m_terminationTimer->Start(m_minutes * 60000, [this] { Terminate(); });
    m_countdownStarted = true;
}

// Uses m_minutes, so StartCountdown has to come first. The notice is urgent, and ordinary ones
// cannot push it out of the waiting place.
void TkvAppStatusController::ShowCountdownText() {
    Show(Format(kMsgCountdown, {m_minutes}), true);
}

// The heartbeat stops too, so that no status notice covers the final one. This method returns to
// the event loop, and the windows are closed from the pause timer's handler.
void TkvAppStatusController::Terminate() {
    m_terminationTimer->Stop();
    if (m_heartbeat) m_heartbeat->Stop();
    Show(kMsgTerminating, true);
    // The pause runs on a timer so that the notice is painted.
    m_pauseTimer = Hooks.MakeTimer();
    m_pauseTimer->Start(kTerminationPauseMs, [this] {
        m_pauseTimer->Stop();
        CloseFormsAndExit();
    });
}

// The windows get their normal closing path (save or cancel), but only for a bounded time: a
// question nobody answers runs its own event loop inside CloseForms, where the deadline still
// fires and ends the process as the administrator's countdown said.
void TkvAppStatusController::CloseFormsAndExit() {
    m_closeDeadline = Hooks.MakeTimer();
    m_closeDeadline->Start(kCloseFormsWaitMs, [this] { End(true); });
    if (Hooks.CloseForms) Hooks.CloseForms();
    // If the deadline has already called End, this call does nothing.
    End(false);
}

// Only the first call counts, whether it comes from the deadline or from the normal path. The
// forced default, std::_Exit, ends the process at once without running destructors; the other asks
// the event loop to finish.
void TkvAppStatusController::End(bool AForced) {
    if (m_ended) return;
    m_ended = true;
    if (m_closeDeadline) m_closeDeadline->Stop();
    if (m_noticeRetry) m_noticeRetry->Stop();
    if (AForced) {
        if (Hooks.ForceExit) Hooks.ForceExit(0);
    } else if (Hooks.Exit) {
        Hooks.Exit(0);
    }
}

} // namespace kv
