#pragma once
// The session controller: writes this run's row into _AppSessions over a connection of its own,
// refreshes it every minute and follows the application status that administrators set in the
// system parameters (refusing new sessions, warning running ones, counting down to the end).
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvMsgDialog.h"

#include <functional>
#include <memory>

namespace kv {

// A repeating timer whose handler runs on the main thread; tests fire it by hand.
class IkvSessionTimer {
public:
    virtual ~IkvSessionTimer() = default;
    virtual void Start(int AIntervalMs, std::function<void()> AHandler) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual int Interval() const = 0;
};

// What the controller shows and how it ends the process; tests replace these.
struct TkvSessionHooks {
    std::function<std::unique_ptr<IkvSessionTimer>()> MakeTimer; // default: a QTimer
    // A modeless notice with an OK button (the status window's message kind). False when it
    // cannot be shown now (a status or progress window holds the place); it is tried again.
    std::function<bool(const QString& AText)> ShowStatusText;
    std::function<int(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons)> ShowMessage;
    // Called once when the heartbeat loses the database (again after it came back and was lost
    // anew); default: the notice.
    std::function<void(const QString& AText)> OnDatabaseLost;
    // Gives the open windows the chance to save or cancel through their normal closing path;
    // default: QWidget::close of every visible top-level window (the shell may do more).
    std::function<void()> CloseForms;
    std::function<void(int AExitCode)> Exit; // default: QCoreApplication::exit
    // Ends the process at once, when the windows did not close within kCloseFormsWaitMs (a
    // question nobody answers); default: std::_Exit.
    std::function<void(int AExitCode)> ForceExit;
    std::function<QString()> ComputerName;
};

class TkvAppStatusController {
public:
    static constexpr int kHeartbeatMs = 60000;
    static constexpr int kTerminationPauseMs = 3000;
    // How long the windows get to close through their normal path when the countdown ends.
    static constexpr int kCloseFormsWaitMs = 30000;
    // How often a notice that could not be shown is tried again.
    static constexpr int kNoticeRetryMs = 1000;
    static constexpr int kDefaultMinutes = 5;
    // The longest countdown a timer can hold (its interval is an int of milliseconds).
    static constexpr int kMaxMinutes = 35791;

    TkvAppStatusController(IkvApp& AApp, IkvAppSys& AAppSys);
    ~TkvAppStatusController();
    TkvAppStatusController(const TkvAppStatusController&) = delete;
    TkvAppStatusController& operator=(const TkvAppStatusController&) = delete;

    TkvSessionHooks Hooks;

    // Refuses the start (False, after the message) while the status forbids it; otherwise writes
    // the session row and starts the heartbeat.
    bool Start();
    // One heartbeat round (the heartbeat timer's handler).
    void Heartbeat();

    const QString& SessionID() const { return m_sessionID; }
    bool CountdownStarted() const { return m_countdownStarted; }
    int Minutes() const { return m_minutes; }
    IkvSessionTimer* HeartbeatTimer() const { return m_heartbeat.get(); }
    IkvSessionTimer* TerminationTimer() const { return m_terminationTimer.get(); }
    IkvSessionTimer* NoticeRetryTimer() const { return m_noticeRetry.get(); }
    // The notice waiting for the status or progress window to close (empty when none).
    const QString& PendingNotice() const { return m_pendingNotice; }

    // The countdown length for a parameter value: 5 for Null, 0, negatives and non-numbers;
    // at most kMaxMinutes.
    static int CountdownMinutes(const QVariant& AValue);
    // The application status of a parameter value (Null and non-numbers read as 0).
    static int StatusOf(const QVariant& AValue);

private:
    int ReadStatus();
    QString ReadExclusiveUser();
    bool IsOtherUser(const QString& AExclusiveUser);
    void StartCountdown();
    void ShowCountdownText();
    void Terminate();
    void CloseFormsAndExit();
    void End(bool AForced);
    // AUrgent: the countdown and the end, which a later ordinary notice must not replace
    // while they wait to be shown.
    void Show(const QString& AText, bool AUrgent = false);
    void RetryNotice();
    int ShowMessage(const QString& AText, TMsgDlgType AType);

    IkvApp& m_app;
    IkvAppSys& m_appSys;
    std::shared_ptr<IkvDSFactory> m_sessionFactory;
    std::unique_ptr<IkvSessionTimer> m_heartbeat;
    std::unique_ptr<IkvSessionTimer> m_terminationTimer;
    std::unique_ptr<IkvSessionTimer> m_pauseTimer;
    std::unique_ptr<IkvSessionTimer> m_closeDeadline;
    std::unique_ptr<IkvSessionTimer> m_noticeRetry;
    QString m_pendingNotice;
    bool m_pendingUrgent = false;
    bool m_ended = false;
    bool m_countdownStarted = false;
    bool m_databaseLostReported = false;
    int m_minutes = kDefaultMinutes;
    QString m_sessionID;
};

} // namespace kv
