#pragma once
// The splash window: the login page (user name, password, database, domain login) and, while the
// program connects, loads and builds its main window, a page with the progress text. It holds the
// login loop: the page stays until a login succeeds or the user cancels; a failed connection or
// login shows its message and the page comes back with the typed name.
#include "shell/kvDbList.h"

#include <functional>
#include <memory>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QEventLoop;
class QKeyEvent;

namespace kv {

class TkvCoreExeParams;

class TfrmSplash : public QWidget {
    Q_OBJECT

public:
    // The start-up watchdog: a start that is not over this long after the splash appeared (the
    // time on the login page not counted) is ended.
    static constexpr int WatchdogMs = 180000;

    // AParams: the start-up parameters or nullptr; ADbIniFile: the database list in use.
    TfrmSplash(const TkvCoreExeParams* AParams, const QString& ADbIniFile, QWidget* AParent = nullptr);
    ~TfrmSplash() override;

    // The login loop. True once a user logged in and the session started.
    bool Login();
    // Sets the progress text (and paints it at once).
    void ShowProgress(const QString& AText);
    // The alias of the chosen database.
    QString DatabaseAlias() const;

    // Called when the watchdog runs out; by default writes why and ends the process with exit
    // code 3.
    std::function<void()> OnWatchdog;
    // Called as each phase of a login pass ends, with its time in milliseconds.
    std::function<void(const QString& APhase, qint64 AMs)> OnPhase;
    // Called each time the login page starts waiting for the user (tests type here).
    std::function<void()> OnWaiting;

    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QComboBox* edDatabase = nullptr;
    QCheckBox* cbDomainLogin = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblMessage = nullptr; // the last error, on the login page
    QLabel* lblProgress = nullptr;
    QStackedWidget* pgcSplash = nullptr;
    QTimer* Watchdog = nullptr;

    const TkvDbList& DbList() const { return *m_dbList; }

protected:
    // Enter and keypad Enter log in from any field of the login page.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    bool WaitForUser();
    bool ConnectChosen(bool AFirstPass);
    bool UserLogin();
    void ShowLoginError(const QString& AText);
    void ReadRememberedName();
    void RememberName();
    void DomainLoginClicked(bool AChecked);

    const TkvCoreExeParams* m_params;
    std::unique_ptr<TkvDbList> m_dbList;
    QEventLoop* m_wait = nullptr;
    bool m_loginRequested = false;
    bool m_rememberInIni = false;
    QString m_keptUserName;
    QString m_lastConnection;
    bool m_connected = false;
};

// The splash status of the running start-up (nothing when there is no splash window).
void SetSplashStatus(const QString& AText);
// The splash window of the running start-up, or nullptr.
TfrmSplash* CurrentSplash();
void SetCurrentSplash(TfrmSplash* ASplash);

} // namespace kv
