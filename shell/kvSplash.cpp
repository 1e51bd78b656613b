/*
 * Shows the start window and carries the login from the entered name to a started session. Page 0
 * of the stack holds the login fields, page 1 the picture with the progress text. Login drives the
 * sequence: WaitForUser runs a nested event loop until a button ends it, then ConnectChosen opens
 * the database, UserLogin checks the user and the session is started. A refused connection or user
 * leads back to page 0. A watchdog timer runs from construction and is paused while the user is
 * being waited for.
 */
#include "shell/kvSplash.h"

#include "core/util/kvWaitCursor.h"
#include "shell/kvDomainLogon.h"
#include "shell/kvPictures.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvExeParams.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"

#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The window SetSplashStatus writes to; it is not owned here. The destructor clears it, and with
// no window set the status text is dropped.
TfrmSplash* g_splash = nullptr;

const QString kSettings = QStringLiteral("Settings");
const QString kLastUserName = QStringLiteral("LastUserName");

QSettings Registry() {
    // QSettings can be neither copied nor moved. Returning the temporary directly relies on
    // guaranteed copy elision, so a named local variable would not compile here.
    return QSettings(QStringLiteral("Veltrano"), QStringLiteral("Didizivuraz"));
}

} // namespace

void SetSplashStatus(const QString& AText) {
    if (g_splash) g_splash->ShowProgress(AText);
}
TfrmSplash* CurrentSplash() {
    return g_splash;
}
void SetCurrentSplash(TfrmSplash* ASplash) {
    g_splash = ASplash;
}

// AParams may be null, but otherwise must outlive the window: the pointer is kept and read again
// during Login.
TfrmSplash::TfrmSplash(const TkvCoreExeParams* AParams, const QString& ADbIniFile, QWidget* AParent)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint), m_params(AParams),
      m_dbList(std::make_unique<TkvDbList>(ADbIniFile)) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("K\u2022DIDIZIVURAZ"));
    setStyleSheet(QStringLiteral("#frmSplash { background: white; border: 1px solid #5A7DA8; }"));

    pgcSplash = new QStackedWidget(this);
    auto* tabLogin = new QWidget;
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("imgLogin"));
    title->setPixmap(SplashPicture(QSize(440, 110)));
    edUserName = new QLineEdit;
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit;
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edDatabase = new QComboBox;
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    cbDomainLogin = new QCheckBox(QStringLiteral("Use domain login"));
    btnLogin = new QPushButton(QStringLiteral("OK"));
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblMessage = new QLabel;
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setStyleSheet(QStringLiteral("color: #B00000"));
    lblMessage->setMinimumWidth(360);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User name:"), edUserName);
    form->addRow(QStringLiteral("Password:"), edPassword);
    form->addRow(QStringLiteral("Database:"), edDatabase);
    form->addRow(QString(), cbDomainLogin);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto* loginLayout = new QVBoxLayout(tabLogin);
    loginLayout->addWidget(title);
    loginLayout->addLayout(form);
    loginLayout->addWidget(lblMessage);
    loginLayout->addLayout(buttons);

    auto* tabImage = new QWidget;
    auto* imageLayout = new QVBoxLayout(tabImage);
    auto* imgSplash = new QLabel;
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setPixmap(SplashPicture(QSize(440, 190)));
    imgSplash->setAlignment(Qt::AlignCenter);
    lblProgress = new QLabel;
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    imageLayout->addWidget(imgSplash, 1);
    imageLayout->addWidget(lblProgress);
    pgcSplash->addWidget(tabLogin);
    pgcSplash->addWidget(tabImage);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pgcSplash);

    for (const TDbInfo& e : m_dbList->Entries())
        edDatabase->addItem(e.Alias);
    if (!m_dbList->Problem().isEmpty()) lblMessage->setText(m_dbList->Problem().toHtmlEscaped());
    // A DbId of -1 means that no database was asked for, the same as having no parameters.
    edDatabase->setCurrentIndex(
        m_dbList->ChooseIndex(m_params && m_params->DbId != -1 ? m_params->DbId : -1));

    // Domain login only where the logon is a domain logon.
    const bool domain = DomainLogonAvailable();
    cbDomainLogin->setVisible(domain);
    if (!domain) cbDomainLogin->setChecked(false);
    // Connected before the command line is applied below, so that checking the box there also
    // fills in the domain user and locks the fields.
    connect(cbDomainLogin, &QCheckBox::toggled, this, &TfrmSplash::DomainLoginClicked);

    // OK and Cancel both end the nested loop of WaitForUser; the flag set here tells them apart.
    // Outside that loop m_wait is null and there is nothing to quit.
    connect(btnLogin, &QPushButton::clicked, this, [this] {
        m_loginRequested = true;
        if (m_wait) m_wait->quit();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (m_wait) m_wait->quit();
    });

    Watchdog = new QTimer(this);
    Watchdog->setSingleShot(true);
    Watchdog->setInterval(WatchdogMs);
    // Kept in a replaceable handler that is looked up when the timer fires. _Exit ends the process
    // at once with code 3, without running destructors or exit handlers.
    OnWatchdog = [] {
        std::fputs("Didizivuraz: the start did not finish within 180 seconds; the program ends.\n", stderr);
        std::_Exit(3);
    };
    connect(Watchdog, &QTimer::timeout, this, [this] {
        if (OnWatchdog) OnWatchdog();
    });
    Watchdog->start();

    // A domain login or user name from the command line opens on the picture page and skips the
    // remembered name. If domain login was asked for but is not available, the given user name is
    // filled in instead, and Login then waits on the login page.
    if (m_params && (m_params->DomainLogin || !m_params->User.isEmpty())) {
        if (m_params->DomainLogin && domain)
            cbDomainLogin->setChecked(true);
        else
            edUserName->setText(m_params->User);
        pgcSplash->setCurrentIndex(1);
    } else {
        ReadRememberedName();
        pgcSplash->setCurrentIndex(0);
    }
    resize(440, 260);
}

TfrmSplash::~TfrmSplash() {
    // Another window may have been registered meanwhile, and that one must stay current.
    if (g_splash == this) g_splash = nullptr;
}

QString TfrmSplash::DatabaseAlias() const {
    return edDatabase->currentText();
}

void TfrmSplash::ShowProgress(const QString& AText) {
    lblProgress->setText(AText);
    // Painted immediately, because the blocking steps that follow a status text may not return to
    // the event loop in time for an ordinary update.
    lblProgress->repaint();
}

void TfrmSplash::ReadRememberedName() {
    const QString where =
        Tools()
            ->ReadIniValue(kSettings, QStringLiteral("SetLastUserName"), QString(), App()->GetGlobalIniFile())
            .toString();
    // Any value but "0", including a missing one, selects the global ini file; "0" selects the
    // QSettings store. RememberName later writes to the place chosen here.
    if (where != QStringLiteral("0")) {
        m_rememberInIni = true;
        edUserName->setText(
            Tools()->ReadIniValue(kSettings, kLastUserName, QString(), App()->GetGlobalIniFile()).toString());
    } else {
        edUserName->setText(Registry().value(kLastUserName).toString());
    }
}

void TfrmSplash::RememberName() {
    // A name given on the command line or taken from the domain is not stored, so the previously
    // remembered name survives.
    if ((m_params && !m_params->User.isEmpty()) || cbDomainLogin->isChecked()) return;
    if (m_rememberInIni)
        Tools()->WriteIniValue(kSettings, kLastUserName, edUserName->text(), App()->GetGlobalIniFile());
    else
        Registry().setValue(kLastUserName, edUserName->text());
}

// The typed name is put aside and comes back when the box is cleared again; the password is erased
// and has to be typed anew.
void TfrmSplash::DomainLoginClicked(bool AChecked) {
    if (AChecked) {
        m_keptUserName = edUserName->text();
        edUserName->setText(CurrentDomainUserName());
        edPassword->clear();
    } else {
        edUserName->setText(m_keptUserName);
    }
    edUserName->setEnabled(!AChecked);
    edPassword->setEnabled(!AChecked);
}

void TfrmSplash::keyPressEvent(QKeyEvent* AEvent) {
    // A plain widget has no default button: the fields pass Enter up to here.
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    // Enter counts as OK only while WaitForUser is running, so a key pressed during connecting
    // does not request another login.
    if (enter && m_wait && btnLogin->isVisible() && btnLogin->isEnabled()) {
        btnLogin->click();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

bool TfrmSplash::WaitForUser() {
    m_loginRequested = false;
    pgcSplash->setCurrentIndex(0);
    if (!isVisible()) show();
    (edUserName->text().isEmpty() ? edUserName : edPassword)->setFocus();
    // The time the user takes on the page does not count against the start.
    Watchdog->stop();
    // The loop lives on the stack, so m_wait must be reset as soon as exec returns, or a later
    // click would reach a dead object.
    QEventLoop wait;
    m_wait = &wait;
    // Queued so that the handler runs inside the loop: a click made before exec starts would call
    // quit without effect, and the wait would go on.
    if (OnWaiting) QTimer::singleShot(0, this, [this] { OnWaiting(); });
    wait.exec();
    m_wait = nullptr;
    // Starting again grants the full interval afresh, not what was left of it.
    Watchdog->start();
    return m_loginRequested;
}

void TfrmSplash::ShowLoginError(const QString& AText) {
    // QLabel may take text for rich text, so it is escaped first and the line breaks are inserted
    // afterwards; the other order would show the tags as text. The prompt receives the text
    // unchanged.
    lblMessage->setText(AText.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    Prompt(AText, mtWarning, {mbOK});
}

// Returns true with an open connection to the chosen entry. Each failure is shown to the user
// before false is returned, except that a failure to store the default entry is merely logged.
bool TfrmSplash::ConnectChosen(bool AFirstPass) {
    const int index = edDatabase->currentIndex();
    if (index < 0) {
        ShowLoginError(
            Format(QStringLiteral("The database list %s names no database."), {m_dbList->FileName()}));
        return false;
    }
    const TDbInfo& entry = m_dbList->Entries().at(index);
    if (entry.Host.trimmed().isEmpty()) {
        ShowLoginError(
            Format(QStringLiteral("The database list %s gives no server for \"%s\"%s."),
                   {m_dbList->FileName(), entry.Alias,
                    QFileInfo::exists(m_dbList->FileName()) ? QString()
                                                            : QStringLiteral(" (the file does not exist)")}));
        return false;
    }
    QString text;
    try {
        text = m_dbList->ConnectionText(index);
        // After a wrong password the user usually tries the same database again; an unchanged
        // connection text then reuses the open connection instead of connecting twice.
        if (!AFirstPass && m_connected && text.compare(m_lastConnection, Qt::CaseInsensitive) == 0)
            return true;
        // Text and flag are updated before connecting, so that after an exception the same entry
        // is tried afresh and not taken for connected.
        m_lastConnection = text;
        m_connected = false;
        DBSys()->Connect(text);
        m_connected = true;
    } catch (const std::exception& E) {
        // The page stays so that the user can choose another entry or try again.
        ShowLoginError(QStringLiteral("Application loading error: \n") + QString::fromUtf8(E.what()));
        return false;
    }
    try {
        m_dbList->WriteDefault(index);
    } catch (const std::exception& E) {
        qWarning("Didizivuraz: %s", E.what());
    }
    return true;
}

bool TfrmSplash::UserLogin() {
    TkvAppInitParams params;
    params.LoginName = edUserName->text();
    params.Password = edPassword->text();
    params.DomainLogin = cbDomainLogin->isChecked();
    params.LangID = m_params ? m_params->Lang : 0;
    const int code = AppSys()->Login(params);
    const QString wrong = QStringLiteral("Incorrect login name or password.");
    // Codes 1 to 4 are refusals; other values go on to success. Codes 1 and 2 share one message,
    // but only 2 empties the password field.
    switch (code) {
    case 1:
        ShowLoginError(wrong);
        return false;
    case 2:
        edPassword->clear();
        ShowLoginError(wrong);
        return false;
    case 3:
        ShowLoginError(
            QStringLiteral("Please use domain login. Login via user login name and password is allowed only\n"
                           "for Administrators (users with access right Not Forced Domain Login)."));
        return false;
    case 4:
        ShowLoginError(QStringLiteral("Domain login was not specified. Contact IT administrator, please."));
        return false;
    default:
        break;
    }
    // Reached after an accepted login, so a mistyped name is not remembered.
    RememberName();
    return true;
}

// Repeats until the user cancels or a login is accepted. False therefore means either a cancelled
// page or a session that did not start; the latter is not retried.
bool TfrmSplash::Login() {
    bool firstPass = true;
    for (;;) {
        // Domain login from the command line skips the page on the first pass only. If that pass
        // fails, firstPass is false and the next round waits for the user, which prevents an
        // endless automatic retry.
        const bool commandLineDomain =
            firstPass && m_params && m_params->DomainLogin && cbDomainLogin->isChecked();
        if (!commandLineDomain && !WaitForUser()) return false;
        lblMessage->clear();
        QElapsedTimer clock;
        clock.start();
        auto phase = [&](const char* AName) {
            // restart returns the time since the previous phase and begins the next measurement,
            // so each phase reports its own duration. The clock starts after the wait, which keeps
            // the user's typing time out.
            if (OnPhase) OnPhase(QString::fromLatin1(AName), clock.restart());
        };
        pgcSplash->setCurrentIndex(1);
        SetSplashStatus(QStringLiteral("Connecting to database"));
        TkvWaitCursor cursor; // back to the arrow however the pass of the login loop ends
        if (!ConnectChosen(firstPass)) {
            firstPass = false;
            continue;
        }
        firstPass = false;
        phase("login: connect");
        SetSplashStatus(QStringLiteral("Initializing"));
        const bool loggedIn = UserLogin();
        phase("login: user check");
        // The connection stays open, so the next pass can reuse it in ConnectChosen.
        if (!loggedIn) continue;
        const bool started = AppSys()->StartSession();
        phase("login: session start");
        return started;
    }
}

} // namespace kv
