/*
 * Builds and runs the main MDI window around actions read from the database. The constructor loads
 * them into m_actions, Initialize arranges them into menus, tool bars and a pop-up, and a timer
 * keeps their enabled state and hints current. A triggered action runs either a handler bound by
 * SetSystemHandler or goes through ExecuteAction to ExecuteByType, which picks the work by type
 * number. The actions must be loaded before the menus, which look them up by name, and the user
 * settings must be read before the dock panels that use them. Closing runs in the opposite
 * direction: open forms first, then the settings, and at destruction the form system, the modules
 * and the registry.
 */
#include "shell/kvBaseMain.h"
#include "shell/kvAutoHideDock.h"

#include "controls/base/kvStyles.h"
#include "controls/statusbar/kvStatusBar.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvAppException.h"
#include "core/services/kvExeParams.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvSIPC.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "data/db/kvImpl_DBTrace.h"
#include "data/mssql/kvConnectionLost.h"
#include "forms/bases/kvMdiPlacement.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/service/kvInstallForms.h"
#include "forms/sysinfo/kvSystemInfo.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/win/LocalChannel.h"
#include "reports/manager/kvReportManager.h"
#include "shell/kvActionText.h"
#include "shell/kvActionTree.h"
#include "shell/kvDataRead.h"
#include "shell/kvEditCommands.h"
#include "shell/kvImageList.h"
#include "shell/kvMdiClient.h"
#include "shell/kvPackedNotify.h"
#include "shell/kvRichEditCommands.h"
#include "shell/kvSplash.h"
#include "shell/kvStartPanel.h"
#include "shell/kvStayOnTop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QToolBar>

namespace kv {

namespace {

// A disabled entry tells why in its hint: its own hint, then the reason in brackets.
void SetHintWithReason(QAction* AAction, const QString& AReason) {
    // The first call saves the tool tip as kvOwnHint and later calls build on that copy, so
    // reasons do not pile up. With the own hint "Copy" and the reason "no window is open" the
    // result is "Copy (no window is open)", and an empty reason brings "Copy" back. A tool tip set
    // elsewhere after the first call is replaced by the next one.
    QVariant own = AAction->property("kvOwnHint");
    if (!own.isValid()) {
        own = AAction->toolTip();
        AAction->setProperty("kvOwnHint", own);
    }
    const QString hint =
        AReason.isEmpty() ? own.toString() : Format(QStringLiteral("%s (%s)"), {own.toString(), AReason});
    // IdleUpdate comes here on every timer tick, so an unchanged hint must not touch the action
    // again.
    if (AAction->toolTip() == hint) return;
    AAction->setToolTip(hint);
    AAction->setStatusTip(hint);
}

const QString kActionLogType = QStringLiteral("50B6F62C6777484EA8D19A875D509EDF");

// Action names are compared trimmed and in lower case: " actExit " and "ACTEXIT" both give
// "actexit". m_actions is keyed this way, so a lookup that skips this function misses entries.
QString Key(const QString& AName) {
    return AName.trimmed().toLower();
}

// Default pictures of system actions (by lower-case name) and of some others by name.
int SystemImage(const QString& AKey) {
    static const QHash<QString, int> images = {
        {QStringLiteral("actexit"), 0},
        {QStringLiteral("actchangepass"), 26},
        {QStringLiteral("actconfig"), 27},
        {QStringLiteral("acteditcut"), 40},
        {QStringLiteral("acteditcopy"), 39},
        {QStringLiteral("acteditpaste"), 41},
        {QStringLiteral("acteditundo"), 3},
        {QStringLiteral("acteditselectall"), 16},
        {QStringLiteral("actrightsman"), 30},
        {QStringLiteral("actcloseactive"), 0},
        {QStringLiteral("actwindowcascade"), 45},
        {QStringLiteral("actwindowtilehoriz"), 44},
        {QStringLiteral("actwindowtilevert"), 46},
        {QStringLiteral("actabout"), 36},
        {QStringLiteral("actsysteminfo"), 29},
        {QStringLiteral("actricheditbold"), 53},
        {QStringLiteral("actrichedititalic"), 54},
        {QStringLiteral("actricheditunderline"), 55},
        {QStringLiteral("actricheditstrikeout"), 56},
        {QStringLiteral("actricheditbullets"), 57},
        {QStringLiteral("actricheditalignleft"), 58},
        {QStringLiteral("actricheditalignright"), 59},
        {QStringLiteral("actricheditaligncenter"), 60},
        {QStringLiteral("actrepfilter"), 21},
        {QStringLiteral("actrepfiltercancel"), 47},
        {QStringLiteral("actrepsortcancel"), 63},
        {QStringLiteral("actrepsort"), 72},
        {QStringLiteral("actprint"), 24},
    };
    // -1 stands for no picture; LoadActions then leaves the action without an icon.
    return images.value(AKey, -1);
}
// Asked only for actions that are not flagged as system and brought no usable icon of their own;
// -1 again means no picture.
int DefaultImage(const QString& AKey) {
    static const QHash<QString, int> images = {
        {QStringLiteral("actformcontrols"), 7}, {QStringLiteral("actstylerepository"), 51},
        {QStringLiteral("actreportsman"), 52},  {QStringLiteral("actsqcman"), 64},
        {QStringLiteral("actconnman"), 50},     {QStringLiteral("actnumreg"), 74},
    };
    return images.value(AKey, -1);
}

} // namespace

bool TkvActionInfoEx::IsDenied() const {
    // Without an action there is no name to compare, so the plain flag decides.
    if (!Denied || !Action) return Denied;
    // These entries stay usable even when the rights deny them, so a user with no rights at all
    // can still leave the program and reach the help. The names must be in lower case to match.
    static const QStringList kept = {QStringLiteral("actmodulesmenu"), QStringLiteral("actexit"),
                                     QStringLiteral("acthelpmenu"), QStringLiteral("acthelp"),
                                     QStringLiteral("actabout")};
    return !kept.contains(Action->objectName().toLower());
}

// The order of creation matters: InstallForms needs the MDI area, and LoadActions puts its icons
// into m_images, so both must exist before those calls.
TfrmBaseMain::TfrmBaseMain(QWidget* AParent) : QMainWindow(AParent) {
    setObjectName(QStringLiteral("frmBaseMain"));
    SetSplashStatus(QStringLiteral("Action loading"));
    m_images = new TkvImageList(this);
    m_styles = new TkvStyleRepository(this);
    m_mdi = new TkvMdiClient(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    // The window publishes the form registry; its forms open in the MDI area.
    m_forms = InstallForms(m_mdi);
    // InstallForms may give no registry; the window then works without forms, which is why later
    // code tests Forms() before using it.
    if (m_forms) {
        // The report manager runs the reports the forms ask for by name.
        auto* reports = new TkvReportManager(this);
        reports->SetDialogParent(this);
        m_forms->SetReportManager(reports);
    }
    m_status = new TkvStatusBar(this);
    setStatusBar(nullptr);
    m_status->setObjectName(QStringLiteral("stbMain"));
    // The kit's status bar is a plain widget: it sits below the MDI area as the window's last row.
    auto* bottom = new QToolBar(QStringLiteral("Status"), this);
    bottom->setObjectName(QStringLiteral("tbStatus"));
    bottom->setMovable(false);
    bottom->setFloatable(false);
    // A hidden toggle action keeps this bar out of the context menu in which QMainWindow lists its
    // tool bars, so the user cannot switch the status row off there.
    bottom->toggleViewAction()->setVisible(false);
    bottom->setStyleSheet(QStringLiteral("QToolBar { border: 0; padding: 0; spacing: 0; }"));
    m_status->setMinimumWidth(200);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bottom->addWidget(m_status);
    addToolBar(Qt::BottomToolBarArea, bottom);

    m_tbxMain = new QToolBar(QStringLiteral("Main"), this);
    m_tbxMain->setObjectName(QStringLiteral("tbxMain"));
    addToolBar(Qt::TopToolBarArea, m_tbxMain);
    m_tbxFormat = new QToolBar(QStringLiteral("Format"), this);
    m_tbxFormat->setObjectName(QStringLiteral("tbxFormat"));
    addToolBar(Qt::TopToolBarArea, m_tbxFormat);
    // Starts hidden; IdleUpdate shows it once it has been requested and an MDI window is active.
    m_tbxFormat->hide();
    m_userPopup = new QMenu(this);
    m_userPopup->setObjectName(QStringLiteral("UserPopupMenu"));
    menuBar()->setObjectName(QStringLiteral("mnuMain"));

    // ExecuteByType starts programs through this member. A false result, as startDetached gives
    // when the program cannot be started, leads to the launch error message there.
    StartProgram = [](const QString& AProgram, const QStringList& AArguments) {
        return QProcess::startDetached(AProgram, AArguments);
    };

    // When a constructor throws, the destructor of the same class does not run, so the registry
    // would be left behind. This guard deletes it if one of the three loading calls below throws.
    kvp::ScopeExit dropRegistry([&] {
        // A window that cannot be built takes its registry with it.
        delete m_forms;
        m_forms = nullptr;
    });
    LoadActions();
    LoadChildActions();
    // An administrator is not restricted, in line with LoadActions, which never marks an action as
    // denied for one.
    if (!App()->IsAdmin()) LoadChildActionRestrictions();
    // The window is complete from here on, and the destructor takes over deleting the registry.
    dropRegistry.release();

    auto* idle = new QTimer(this);
    // This makes about 20 updates a second, so the work done in IdleUpdate has to stay cheap.
    idle->setInterval(50);
    connect(idle, &QTimer::timeout, this, &TfrmBaseMain::IdleUpdate);
    idle->start();
}

TfrmBaseMain::~TfrmBaseMain() {
    // Errors raised while the registry and the modules shut down are only logged: no window can
    // show them any more.
    SetApplicationExceptionHandler([](const std::exception& E) {
        qWarning("Didizivuraz: late error: %s", qUtf8Printable(ExceptionMessage(E)));
    });
    // Stops IdleUpdate, which would otherwise still reach for the forms and actions while they go
    // away.
    m_closing = true;
    try {
        // Forms left open (the window was destroyed without closing) go before the registry
        // and the modules they use.
        const QList<QMdiSubWindow*> children = m_mdi->subWindowList();
        // The list is a copy, so the MDI area may change its own list during the deletes without
        // disturbing the loop.
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            delete children[i];
        // The form system shuts down while the modules are still there, the modules hear of the
        // end next, and the registry is deleted last because both steps may still need it.
        if (Forms())
            if (auto* sys = FormsSys()) sys->Shutdown();
        if (HasApp()) AppSys()->BroadcastModuleEvent(QStringLiteral("_Destroy_"), nullptr);
    } catch (const std::exception& E) {
        // An exception that left a destructor would end the program at once, so it stops here and
        // the rest of the clean-up still runs.
        HandleApplicationException(E);
    }
    // Deleting the registry also empties the socket's slot.
    delete m_forms;
    m_forms = nullptr;
    // Cleared only when it points to this window, so that another window registered since then
    // keeps its place.
    if (GetMainForm() == this) SetMainForm(nullptr);
}

QObject* TfrmBaseMain::GetImageList() {
    return m_images;
}
QObject* TfrmBaseMain::GetStyleRepository() {
    return m_styles;
}
QMenuBar* TfrmBaseMain::MainMenu() const {
    return const_cast<TfrmBaseMain*>(this)->menuBar();
}

// --------------------------------------------------------------------------------- actions

QAction* TfrmBaseMain::CreateAction(const QString& AName) {
    // The window owns the action as its parent. The object name is needed beyond display:
    // IsDenied, SetSystemHandler and ExecuteAction all identify the action by it.
    auto* action = new QAction(this);
    action->setObjectName(AName);
    return action;
}

// Turns each usable row into an action with its TkvActionInfoEx: texts, shortcut, rights, handler
// and picture, in that order. The handler step for system actions relies on the general connection
// having been made before it.
void TfrmBaseMain::LoadActions() {
    // The join UR yields a rigID when a valid membership of the user in a group carries a valid
    // right on the action, and its GROUP BY folds grants from several groups into one row. RO
    // yields RORigID when a valid right exists for the action at all, whoever holds it. Only
    // groups 1, 3 and 4 are read. A quote in the user ID is doubled, as in O'Neil to O''Neil, so
    // that it does not end the SQL literal.
    const QString sql = Format(
        QStringLiteral("SELECT "
                       "A.actName,A.actGroup,A.actType,A.actHotKey,A.actIcon16,A.actSystem,A.actExtInfo,UR."
                       "rigID,RO.rigID "
                       "AS RORigID,L.lntShortText,L.lntLongText FROM [_Actions] A LEFT JOIN [_LangText] L ON "
                       "lnt_obtID=%1:s AND "
                       "lnt_lngID=%2:d AND A.actID=L.lntObjectID LEFT JOIN  (SELECT R.rigID,R.rigObjectID "
                       "FROM ([_RightObjects] R "
                       "INNER JOIN [_UsrGrpRights] U ON R.rigID=U.ugr_rigID) INNER JOIN [_Users2Groups] G ON "
                       "U.ugr_usgID=G.u2g_usgID WHERE G.u2gUser_usgID='%0:s' AND R.rig_obtID=%1:s AND "
                       "G.u2gValid <> 0 AND "
                       "U.ugrValid <> 0 AND R.rigValid <> 0 GROUP BY R.rigID, R.rigObjectID) UR  ON "
                       "A.actID=UR.rigObjectID LEFT "
                       "JOIN [_RightObjects] RO ON rig_obtID=%1:s AND rigValid<>0 AND A.actID=RO.rigObjectID "
                       "WHERE A.actGroup "
                       "IN (%3:s) AND actValid<>0"),
        {App()->GetUserID().replace(QLatin1Char('\''), QStringLiteral("''")), QStringLiteral("6"),
         App()->GetLangID(), QStringLiteral("1,3,4")});
    auto ds = OpenReadOnly(sql);
    const bool admin = App()->IsAdmin();
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString name = FieldText(*ds, "actName").trimmed();
        // The first row of a name wins. The joins can return an action more than once, and names
        // that differ only in case or outer blanks count as the same.
        if (name.isEmpty() || m_actions.count(Key(name))) continue;
        QAction* action = CreateAction(name);
        auto info = std::make_unique<TkvActionInfoEx>(action);
        QString caption = FieldText(*ds, "lntShortText").trimmed();
        QString hint = FieldText(*ds, "lntLongText").trimmed();
        if (caption.isEmpty()) caption = name;
        if (hint.isEmpty()) hint = HintOfCaption(caption);
        action->setText(caption);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        const QString hotKey = FieldText(*ds, "actHotKey").trimmed();
        if (!hotKey.isEmpty()) action->setShortcut(QKeySequence::fromString(hotKey));
        int image = -1;
        const QVariant icon = FieldValue(*ds, "actIcon16");
        // An icon from the database comes before the built-in pictures; image stays at -1 without
        // one, and the fallbacks further down look for a negative value.
        if (!VarIsBlank(icon)) image = m_images->AddImage(icon.toByteArray());
        info->Group = FieldValue(*ds, "actGroup").toInt();
        info->Type = FieldValue(*ds, "actType").toInt();
        info->System = FieldIsSet(*ds, "actSystem");
        info->ExtInfo = FieldText(*ds, "actExtInfo").trimmed();
        // An action is denied only when a right exists for it and the user does not hold it. With
        // RORigID 5 and rigID null it is denied, with both set it is allowed, and with RORigID
        // null it is open to everyone.
        info->Denied =
            !admin && !VarIsBlank(FieldValue(*ds, "RORigID")) && VarIsBlank(FieldValue(*ds, "rigID"));
        // IsDenied is asked instead of reading the flag, so the entries that are kept for everyone
        // stay visible.
        if (info->IsDenied()) {
            action->setVisible(false);
            action->setEnabled(false);
        }
        // The name is captured and looked up again when the action fires, so the rights are
        // checked at that moment too. Types outside this list, such as the submenu type 1, get no
        // connection here.
        if (info->Type == 2 || info->Type == 3 || info->Type == 5 || info->Type == 6)
            connect(action, &QAction::triggered, this, [this, name] { ExecuteAction(name); });
        // An entry that names no window has nothing to open: it stays off and says why.
        if (info->Type == 5 && info->ExtInfo.isEmpty() && !info->System && !info->IsDenied()) {
            action->setEnabled(false);
            action->setToolTip(
                Format(QStringLiteral("%s (not available: no window is set up for it)"), {caption}));
            action->setStatusTip(action->toolTip());
        }
        const QString key = Key(name);
        // A system action whose name SetSystemHandler knows loses the connection made above and
        // gets its own handler. One it does not know keeps the route through ExecuteAction.
        if (info->System) {
            SetSystemHandler(*info);
            if (image < 0) image = SystemImage(key);
        } else if (image < 0) {
            image = DefaultImage(key);
        }
        action->setProperty(kvImageIndexProperty, image);
        if (image >= 0) action->setIcon(m_images->Icon(image));
        // The pointer has to be taken before the move below. It stays valid afterwards because
        // moving a unique_ptr does not move the object, and it lives as long as the entry in
        // m_actions.
        if (info->Group == 4) m_userPopupActions << info.get();
        m_actionOrder << name;
        m_actions[key] = std::move(info);
    }
    addActions(QList<QAction*>());
    // GetActionInfo throws when a name is missing, so a database without one of these three
    // actions stops the construction of the window.
    for (const char* required : {"actSystemInfo", "actCloseAll", "actCloseActive"})
        GetActionInfo(QString::fromLatin1(required));
    // F1 (actHelp) anywhere: the help of the field that has the focus.
    if (TkvActionInfoEx* help = FindActionInfo(QStringLiteral("actHelp")))
        connect(help->Action, &QAction::triggered, this, [] {
            if (TkvFormRegistry* registry = TkvFormRegistry::Instance()) registry->RunContextHelp(true);
        });
    // Qt serves a shortcut only for an action that belongs to a widget; adding them all to the
    // window makes the keys work for actions that stand in no menu or bar.
    for (auto& [key, info] : m_actions)
        addAction(info->Action);
}

void TfrmBaseMain::SetSystemHandler(TkvActionInfoEx& AInfo) {
    QAction* a = AInfo.Action;
    const QString key = Key(a->objectName());
    // Drops the triggered connections this window already has on the action before adding the new
    // one. Otherwise a system action of type 2, for example, would run its handler and be sent to
    // the modules as well.
    auto on = [this, a](auto AHandler) {
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, AHandler);
    };
    if (key == QStringLiteral("actexit")) {
        // With a form open this closes the active form, not the program; the main window closes
        // only when no child is active.
        on([this] {
            if (QMdiSubWindow* w = m_mdi->activeSubWindow())
                w->close();
            else
                close();
        });
    } else if (key == QStringLiteral("actcloseall")) {
        on([this] { CloseAllChildren(); });
    } else if (key == QStringLiteral("actcloseactive")) {
        on([this] {
            if (QMdiSubWindow* w = m_mdi->activeSubWindow()) w->close();
        });
    } else if (key == QStringLiteral("actwindowcascade")) {
        on([this] { CascadeSubWindows(m_mdi); });
    } else if (key == QStringLiteral("actwindowtilehoriz")) {
        on([this] { TileSubWindows(m_mdi, Qt::Horizontal); });
    } else if (key == QStringLiteral("actwindowtilevert")) {
        on([this] { TileSubWindows(m_mdi, Qt::Vertical); });
    } else if (key == QStringLiteral("actabout")) {
        on([this] { ShowAbout(); });
    } else if (key == QStringLiteral("actmonitorsql")) {
        a->setCheckable(true);
        // Taken once at load time, because the handler replaces the tool tip while the trace runs
        // and needs the first text to restore it.
        const QString hint = a->toolTip();
        on([this, a, hint] {
            // A checkable action changes its state before it signals triggered, so isChecked
            // already gives the new state here.
            DBSys()->SetSQLTrace(a->isChecked());
            // While it runs the menu entry is ticked and the status bar says where the log goes.
            const QString file =
                QDir::toNativeSeparators(TkvSQLTrace::UserLogFolder() + QStringLiteral("sql.log"));
            const QString on = Format(QStringLiteral("SQL monitor on: %s"), {file});
            a->setToolTip(a->isChecked() ? on : hint);
            a->setStatusTip(a->toolTip());
            SetStatusText(a->isChecked() ? on : QString());
        });
    } else if (key == QStringLiteral("acteditcut") || key == QStringLiteral("acteditcopy") ||
               key == QStringLiteral("acteditpaste") || key == QStringLiteral("acteditundo") ||
               key == QStringLiteral("acteditselectall")) {
        // Edit commands go to the focused widget, which answers whether it can run them.
        static const QHash<QString, TkvEditCommand> commands = {
            {QStringLiteral("acteditcut"), TkvEditCommand::Cut},
            {QStringLiteral("acteditcopy"), TkvEditCommand::Copy},
            {QStringLiteral("acteditpaste"), TkvEditCommand::Paste},
            {QStringLiteral("acteditundo"), TkvEditCommand::Undo},
            {QStringLiteral("acteditselectall"), TkvEditCommand::SelectAll}};
        const TkvEditCommand command = commands.value(key);
        // The focused widget is asked for when the command fires, not when the handler is bound,
        // so the command reaches whatever field is current.
        on([command] { RunEditCommand(QApplication::focusWidget(), command); });
    } else if (const std::optional<int> rich = RichEditCommandOf(key)) {
        // The format tool bar formats the focused rich text editor.
        const int command = *rich;
        on([command] { RunRichEditCommand(QApplication::focusWidget(), command); });
    } else if (key == QStringLiteral("actsysteminfo")) {
        on([this] {
            // The form reported by GetActiveMDIForm comes first, then the content of the active
            // child window; with neither, no dialog opens.
            QWidget* form = GetActiveMDIForm();
            if (!form)
                if (QMdiSubWindow* active = m_mdi->activeSubWindow()) form = active->widget();
            if (form) {
                TfrmSystemInfo info(form, this);
                info.exec();
            }
        });
    } else if (key == QStringLiteral("actchangepass")) {
        on([this] { ChangePassword(); });
    } else if (key == QStringLiteral("actconfig")) {
        on([this] { ShowSettings(); });
    }
}

// Returns a borrowed pointer owned by m_actions, or nullptr. Denied actions are found as well, so
// callers that run or show one must ask IsDenied themselves.
TkvActionInfoEx* TfrmBaseMain::FindActionInfo(const QString& AName) const {
    auto it = m_actions.find(Key(AName));
    return it == m_actions.end() ? nullptr : it->second.get();
}

// For actions that must exist: it throws where FindActionInfo gives nullptr.
TkvActionInfoEx* TfrmBaseMain::GetActionInfo(const QString& AName) const {
    if (TkvActionInfoEx* info = FindActionInfo(AName)) return info;
    throw Exception(Format(QStringLiteral("Action '%s' not found!"), {AName}));
}

// To the caller a denied action looks the same as a missing one: nullptr when that is allowed,
// otherwise the same "not found" exception.
IkvAction* TfrmBaseMain::FindAction(const QString& AName, bool AAllowMissing) {
    TkvActionInfoEx* info = FindActionInfo(AName);
    if (info && !info->IsDenied()) return info->GetActionIntf();
    if (AAllowMissing) return nullptr;
    throw Exception(Format(QStringLiteral("Action '%s' not found!"), {AName}));
}

// Looks among the window's own actions first and among the child actions only when there is none.
// Unknown and denied names are ignored without a message. Errors are handled here because this
// runs from Qt signals, through which an exception must not pass.
void TfrmBaseMain::ExecuteAction(const QString& AName) {
    TkvActionInfoEx* info = FindActionInfo(AName);
    TkvActionCache* child = info ? nullptr : FindChildAction(AName);
    if ((!info && !child) || (info && info->IsDenied())) return;
    try {
        if (info)
            ExecuteByType(info->Action->objectName(), info->Type, info->ExtInfo);
        else
            ExecuteByType(child->Name, child->Type, child->ExtInfo);
    } catch (const std::exception& E) {
        HandleApplicationException(E);
    }
}

// Does the work for a type: 2 notifies modules, 3 the active form, 5 opens a form or container, 6
// starts a program, and other numbers do nothing. It does not check rights; ExecuteAction has done
// that before calling.
void TfrmBaseMain::ExecuteByType(const QString& AName, int AType, const QString& AExtInfo) {
    const QString& name = AName;
    auto log = [&] {
        App()->WriteLog(kActionLogType, Format(QStringLiteral("Action %s executed."), {name}));
    };
    switch (AType) {
    case 2: {
        log();
        QString code, text;
        SplitModuleExtInfo(AExtInfo, code, text);
        TkvParams params;
        if (!text.isEmpty()) params.SetValue(QStringLiteral("ExtInfo"), text);
        // The modules get a null pointer when the entry carries no text. The parameters live on
        // the stack and are gone once this case ends.
        App()->NotifyModules(code, name, text.isEmpty() ? nullptr : &params);
        break;
    }
    case 3: {
        log();
        // The action is logged even when no child is active or its form does not take
        // notifications; in both cases nothing further happens.
        if (QMdiSubWindow* w = m_mdi->activeSubWindow())
            if (auto* notify = dynamic_cast<IkvActionNotify*>(w->widget())) notify->Notify(name, nullptr);
        break;
    }
    case 5: {
        // Only the main window's own actions open forms.
        if (AExtInfo.isEmpty() || !FindActionInfo(AName)) return;
        log();
        // The part after the first dot is the form's name: "Sales.frmOrder" gives "frmOrder", and
        // a text without a dot is used whole. Only the container check, the container calls and
        // the message use this short name; OpenForm gets the full text.
        const qsizetype dot = AExtInfo.indexOf(QLatin1Char('.'));
        const QString formName = dot < 0 ? AExtInfo : AExtInfo.mid(dot + 1);
        IkvFormsSys* sys = Forms() ? FormsSys() : nullptr;
        if (!sys) {
            Prompt(Format(QStringLiteral("The form \"%s\" is not available yet."), {formName}), mtInformation,
                   {mbOK});
            return;
        }
        // A new instance unless the plant reuses open forms; Shift always asks for a new one.
        const bool shift = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        const bool newInstance = !PlantReusesOpenForms() || shift;
        // The registry tells the user itself why a form did not open.
        if (auto* registry = dynamic_cast<TkvFormRegistry*>(Forms())) {
            if (registry->IsContainer(formName))
                registry->OpenContainerEx(formName, nullptr, nullptr, {}, newInstance);
            else
                registry->OpenForm(AExtInfo, nullptr, newInstance);
        } else if (sys->IsContainer(formName)) {
            // The choice of a new instance is not passed on along this path; only TkvFormRegistry
            // takes it.
            Forms()->OpenContainer(formName, QString(), nullptr, false);
        } else {
            Forms()->OpenForm(AExtInfo, nullptr);
        }
        break;
    }
    case 6: {
        if (AExtInfo.isEmpty()) return;
        // Here a failed log entry is only reported as a warning and the program still starts,
        // while in the other cases it ends the action.
        try {
            log();
        } catch (const std::exception& E) {
            qWarning("Didizivuraz: %s", E.what());
        }
        QString program;
        QStringList arguments;
        // Macros are expanded before the split, so the program and its arguments are taken from
        // the final text.
        SplitProgramCommandLine(Tools()->ExpandMacros(AExtInfo, nullptr, false), program, arguments);
        // The arguments go to the program as a list: no shell reads them.
        if (program.isEmpty() || !StartProgram(program, arguments))
            Prompt(Format(QStringLiteral("File launching error.\nFile: %s\nParams: %s"),
                          {program, arguments.join(QLatin1Char(' '))}),
                   mtInformation, {mbOK});
        break;
    }
    default:
        break;
    }
}

// --------------------------------------------------------------------------------- building

bool TfrmBaseMain::Initialize() {
    // The steps depend on each other: the status panels exist before the modules load, the
    // settings come before the dock panels, and the menus come before the report of unknown
    // actions. A module that refuses either broadcast makes this return false, and the later
    // steps, the listeners included, are left out.
    SetStatusBarPanels();
    SetSplashStatus(QStringLiteral("Loading modules"));
    if (!AppSys()->BroadcastModuleEvent(QStringLiteral("_LoadPlugins_"), nullptr)) return false;
    SetSplashStatus(QStringLiteral("Main form loading"));
    ReadUserSettings();
    if (Forms())
        if (IkvFormsSys* sys = FormsSys()) sys->LoadMetadata();
    CreateDockPanels();
    if (!AppSys()->BroadcastModuleEvent(QStringLiteral("_MainFrmCreated_"), nullptr)) return false;
    BuildMainMenu();
    LoadToolBarStructures();
    BuildToolBars();
    BuildUserPopupMenu();
    ResetFormatToolBar();
    // AddActionItem has collected these names while all menus and bars were built, so the user
    // gets one message instead of one per name.
    if (!m_unknownActions.isEmpty())
        Prompt(Format(QStringLiteral(
                          "The menus name actions that do not exist: %s. The rest of the menus is built."),
                      {m_unknownActions.join(QStringLiteral(", "))}),
               mtWarning, {mbOK});
    // Without bit 2 in the options the main tool bar stays hidden; IdleUpdate repeats the check on
    // each tick.
    if (!(MainFormOptions() & 2)) m_tbxMain->hide();
    RestoreWindowState();
    // The listeners come last, so a hand-over or notification is not taken in before the menus and
    // panels exist. The window owns both as their parent.
    m_listener = new kvwin::LocalChannelListener(
        QString::fromLatin1(kvMainWindowClass),
        [this](const QByteArray& APayload) { ReceiveHandOver(CopyDataToText(APayload)); }, this);
    m_notifyListener = new kvwin::LocalChannelListener(
        QString::fromLatin1(kvApplicationNotifyClass),
        [this](const QByteArray& APayload) { ReceivePackedNotification(CopyDataToText(APayload)); }, this);
    return true;
}

void TfrmBaseMain::SetStatusBarPanels() {
    // A second call changes nothing, so the panels are not added twice.
    if (m_status->PanelCount() > 0) return;
    // The positions are fixed: SetStatusText, SetStatusImage and LayOutStatusBar reach the hint as
    // panel 0 and the status text as panel 1, so nothing may be added before these two.
    TkvStatusPanel* hint = m_status->AddPanel();
    hint->SetWidth(450);
    hint->SetStyle(TkvStatusPanel::psEndEllipsis);
    // The status picture and text any form may set; the bar draws them as a text panel with a picture.
    TkvStatusPanel* own = m_status->AddPanel();
    own->SetStyle(TkvStatusPanel::psEndEllipsis);
    own->SetWidth(0);
    AddStatusPanels();
    TkvStatusPanel* date = m_status->AddPanel();
    date->SetStyle(TkvStatusPanel::psDate);
    date->SetAlignment(TkvStatusPanel::taCenter);
    date->SetWidth(150);
    date->SetDateFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_status->OnHint = [hint](const QString& AHint) { hint->SetText(AHint); };
    // LayOutStatusBar computes fixed widths, so it has to run again whenever the bar is resized;
    // eventFilter sees to that.
    m_status->installEventFilter(this);
    LayOutStatusBar();
}

void TfrmBaseMain::ReadUserSettings() {
    const QString file = App()->GetUserIniFile();
    const QString section = SettingsSection();
    auto read = [&](const char* AKey, const QVariant& ADefault) {
        return Tools()->ReadIniValue(section, QString::fromLatin1(AKey), ADefault, file);
    };
    // Accepts the words true and false in any case and whole numbers, and falls back to the
    // default for the rest: "TRUE" gives true, "0" false, "2" true, and "yes" the default.
    auto flag = [&](const char* AKey, bool ADefault) {
        const QVariant v = read(AKey, ADefault);
        const QString s = v.toString().trimmed().toLower();
        if (s == QStringLiteral("true")) return true;
        if (s == QStringLiteral("false")) return false;
        bool ok = false;
        const int n = s.toInt(&ok);
        return ok ? n != 0 : ADefault;
    };
    m_showStartPanel = flag("InitShowStartPanel", true);
    m_startPanelAutoHide = flag("InitShowStartPanelAutoHide", true);
    m_startAction = read("LaunchOnStartup", QString()).toString();
    m_closeConfirm = flag("CloseConfirm", true);
    m_exportDirectOpen = flag("ExportGridDirectOpenExport", true);
    m_showExitButton = flag("ShowExitToolBtn", false);
    // The current value serves as the default, so a setting missing from the file leaves the data
    // layer as it was.
    DBSys()->SetConfirmSave(flag("ViewConfirmEdit", DBSys()->GetConfirmSave()));
    DBSys()->SetConfirmDelete(flag("ViewConfirmDelete", DBSys()->GetConfirmDelete()));
}

void TfrmBaseMain::CreateDockPanels() {
    m_startPanel = new QDockWidget(QStringLiteral(" Start"), this);
    m_startPanel->setObjectName(QStringLiteral("StartPanel"));
    m_startPanel->setAllowedAreas(Qt::LeftDockWidgetArea);
    // Closable is the only feature given, so the user can neither drag the panel nor float it.
    m_startPanel->setFeatures(QDockWidget::DockWidgetClosable);
    // The same 330 as TkvAutoHideDock::SlidingSize.
    m_startPanel->setMinimumWidth(330);
    m_startPanelForm = new TkvStartPanelForm(this, m_startPanel);
    m_startPanel->setWidget(m_startPanelForm);
    addDockWidget(Qt::LeftDockWidgetArea, m_startPanel);

    m_repManPanel = new QDockWidget(QStringLiteral(" Reports"), this);
    m_repManPanel->setObjectName(QStringLiteral("RepManPanel"));
    m_repManPanel->setAllowedAreas(Qt::LeftDockWidgetArea);
    m_repManPanel->setFeatures(QDockWidget::DockWidgetClosable);
    auto* reports = new QLabel(QStringLiteral("No reports yet."), m_repManPanel);
    reports->setAlignment(Qt::AlignCenter);
    m_repManPanel->setWidget(reports);
    addDockWidget(Qt::LeftDockWidgetArea, m_repManPanel);
    // Both panels share one place as tabs. Qt puts the second on top, so the start panel is raised
    // afterwards.
    tabifyDockWidget(m_startPanel, m_repManPanel);
    m_startPanel->raise();
    m_autoHide = new TkvAutoHideDock(this, {m_startPanel, m_repManPanel});
    // m_showStartPanel holds the user's choice only after ReadUserSettings, so that has to run
    // before this method.
    m_autoHide->SetPanelOffered(m_startPanel, m_showStartPanel);
}

void TfrmBaseMain::HideAutoHidePanels() {
    // The activated form is usable at once: nothing of the panel stays sliding over it.
    if (m_autoHide) m_autoHide->SlideBack(false);
}

// Adds one action to a menu or bar and returns what was added. The result is nullptr for a missing
// parent or a blank, unknown or denied name; callers use this to leave out whatever would hang
// below it.
QAction* TfrmBaseMain::AddActionItem(QWidget* AParent, const QString& AName, bool ASubmenu) {
    if (!AParent || AName.trimmed().isEmpty()) return nullptr;
    TkvActionInfoEx* info = FindActionInfo(AName);
    if (!info) {
        // One wrong name in the metadata must not cost the whole window: note it, build the rest.
        if (!m_unknownActions.contains(AName.trimmed(), Qt::CaseInsensitive))
            m_unknownActions << AName.trimmed();
        return nullptr;
    }
    // Left out without a note, unlike an unknown name, since a denied action is a normal case.
    if (info->IsDenied()) return nullptr;
    QAction* action = info->Action;
    if (ASubmenu) {
        // A submenu gets its own menu action with the text and icon copied at this moment. Later
        // changes to the shared action, such as its enabled state, do not reach it.
        auto* menu = new QMenu(action->text(), AParent);
        menu->setObjectName(action->objectName());
        menu->setIcon(action->icon());
        menu->setToolTipsVisible(true);
        menu->menuAction()->setObjectName(action->objectName());
        AParent->addAction(menu->menuAction());
        return menu->menuAction();
    }
    AParent->addAction(action);
    return action;
}

// Fills a menu or bar from the rows of one group, level by level: a row of type 1 becomes a
// submenu, and its ID is the parent for the next call. The recursion ends at a parent without
// further submenu rows.
void TfrmBaseMain::AddActionTree(QWidget* AParent, int AGroup, const QString& AParentID) {
    if (!AParent) return;
    for (const TkvActionTreeRow& r : ReadActionTreeRows(AGroup, AParentID)) {
        if (r.IsSeparator) {
            if (auto* menu = qobject_cast<QMenu*>(AParent))
                menu->addSeparator();
            else if (auto* bar = qobject_cast<QToolBar*>(AParent))
                bar->addSeparator();
        } else if (r.ActionType == 1) {
            // When the submenu is denied or unknown, its whole branch is left out, including
            // entries the user would be allowed to run.
            if (QAction* sub = AddActionItem(AParent, r.ActionName, true))
                AddActionTree(sub->menu(), AGroup, r.ID);
        } else {
            AddActionItem(AParent, r.ActionName, false);
        }
    }
}

void TfrmBaseMain::BuildMainMenu() {
    QMenuBar* bar = menuBar();
    // Gives nullptr for a denied or unknown menu, and the if around each block below then skips
    // the menu with all its entries.
    auto sub = [&](const char* AName) -> QMenu* {
        QAction* a = AddActionItem(bar, QString::fromLatin1(AName), true);
        return a ? a->menu() : nullptr;
    };
    auto item = [&](QMenu* AMenu, const char* AName) {
        AddActionItem(AMenu, QString::fromLatin1(AName), false);
    };
    if (QMenu* m = sub("actModulesMenu")) {
        AddActionTree(m, 1, QString());
        m->addSeparator();
        item(m, "actConfig");
        item(m, "actChangePass");
        m->addSeparator();
        item(m, "actExit");
    }
    if (QMenu* m = sub("actEditMenu")) {
        item(m, "actEditUndo");
        m->addSeparator();
        for (const char* n : {"actEditCut", "actEditCopy", "actEditPaste", "actEditSelectAll"})
            item(m, n);
    }
    if (QMenu* m = sub("actAdministrationMenu")) {
        item(m, "actRightsMan");
        item(m, "actActions");
        AddActionTree(m, 2, QString());
        m->addSeparator();
        item(m, "actMonitorSql");
    }
    if (QMenu* m = sub("actWindowMenu")) {
        for (const char* n :
             {"actCloseActive", "actCloseAll", "actWindowCascade", "actWindowTileHoriz", "actWindowTileVert"})
            item(m, n);
        // Marks where the fixed entries end. Everything after it belongs to the window list and is
        // rebuilt each time the menu opens, so no fixed entry may be added behind it.
        QAction* listStart = m->addSeparator();
        connect(m, &QMenu::aboutToShow, this, [this, m, listStart] {
            // The list of open windows after the separator.
            const QList<QAction*> all = m->actions();
            // Deleting an action also removes it from the menu; the loop runs over a copy of the
            // list, so the indexes stay right.
            for (qsizetype i = all.indexOf(listStart) + 1; i < all.size(); ++i)
                delete all[i];
            int n = 0;
            for (QMdiSubWindow* w : m_mdi->subWindowList()) {
                // The ampersand makes the digit the access key, so the first window reads "&1
                // Orders" and opens with 1. The title is inserted last, so a percent sign in it is
                // not taken for a placeholder.
                QAction* a = m->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
                a->setCheckable(true);
                a->setChecked(w == m_mdi->activeSubWindow());
                connect(a, &QAction::triggered, this, [this, w] { m_mdi->setActiveSubWindow(w); });
            }
        });
    }
    if (QMenu* m = sub("actHelpMenu")) {
        AddActionTree(m, 3, QString());
        m->addSeparator();
        item(m, "actSystemInfo");
        item(m, "actAbout");
    }
}

void TfrmBaseMain::BuildToolBars() {
    // AddActionItem leaves out denied and unknown entries, but the separators are added in any
    // case.
    AddActionItem(m_tbxMain, QStringLiteral("actExit"), false);
    m_tbxMain->addSeparator();
    AddActionTree(m_tbxMain, 7, QString());
    AddActionItem(m_tbxFormat, QStringLiteral("actRichEditBullets"), false);
    m_tbxFormat->addSeparator();
    for (const char* n :
         {"actRichEditBold", "actRichEditItalic", "actRichEditUnderline", "actRichEditStrikeOut"})
        AddActionItem(m_tbxFormat, QString::fromLatin1(n), false);
    m_tbxFormat->addSeparator();
    for (const char* n : {"actRichEditAlignLeft", "actRichEditAlignCenter", "actRichEditAlignRight"})
        AddActionItem(m_tbxFormat, QString::fromLatin1(n), false);
}

void TfrmBaseMain::BuildUserPopupMenu() {
    AddActionTree(m_userPopup, 6, QString());
}

void TfrmBaseMain::AddUserPopupItems(QObject* AMenu) {
    auto* menu = qobject_cast<QMenu*>(AMenu);
    // Anything that is not a QMenu is ignored, since the parameter comes as a plain QObject.
    if (!menu) return;
    // The active form shows the commands that apply where the pop-up opened; those follow the
    // menu's own items.
    for (TkvActionInfoEx* info : m_userPopupActions)
        if (info->Action) info->Action->setVisible(false);
    QWidget* form = Forms() ? GetActiveMDIForm() : nullptr;
    if (!form)
        if (QMdiSubWindow* active = m_mdi->activeSubWindow()) form = active->widget();
    // The form answers by making the fitting actions visible again. They were all hidden above, so
    // a form that takes no notification contributes nothing.
    if (auto* notify = dynamic_cast<IkvActionNotify*>(form))
        notify->Notify(QStringLiteral("can_BeforePopup"), nullptr);
    bool separated = false;
    for (TkvActionInfoEx* info : m_userPopupActions) {
        // The rights are tested after visibility because the form may have shown an action the
        // user is not allowed to run.
        if (!info->Action || !info->Action->isVisible() || info->IsDenied()) continue;
        // The separator is added just before the first entry, so a menu that gets none does not
        // end with a line.
        if (!separated) menu->addSeparator();
        separated = true;
        menu->addAction(info->Action);
    }
}

void TfrmBaseMain::PopupUserMenu() {
    // Asks the active top-level window, not the active MDI form as AddUserPopupItems does; when it
    // takes no notification, no menu opens.
    auto* notify = dynamic_cast<IkvActionNotify*>(QApplication::activeWindow());
    if (!notify) return;
    for (TkvActionInfoEx* info : m_userPopupActions)
        if (info->Action) info->Action->setVisible(false);
    notify->Notify(QStringLiteral("can_BeforePopup"), nullptr);
    // popup returns at once, so nothing after this call could rely on the user's choice having
    // been made.
    m_userPopup->popup(QCursor::pos());
}

void TfrmBaseMain::IdleUpdate() {
    // A tick that arrives while a pass is still running is dropped, so the two do not mix their
    // changes; once closing has begun, no pass starts.
    if (m_updateBusy || m_closing) return;
    m_updateBusy = true;
    if (!(MainFormOptions() & 2)) m_tbxMain->hide();
    const bool active = m_mdi->activeSubWindow() != nullptr;
    m_tbxFormat->setVisible(m_formatToolBarRequested && active);
    // Differs from the active test above: child windows can exist while none is active. System
    // information needs an active one, the window commands only need one to be open.
    const bool children = !m_mdi->subWindowList().isEmpty();
    IkvFormsSys* forms = Forms() ? FormsSys() : nullptr;
    if (forms) forms->BeginActionUpdate();
    if (TkvActionInfoEx* info = FindActionInfo(QStringLiteral("actSystemInfo")); info && !info->IsDenied()) {
        info->Action->setEnabled(active);
        SetHintWithReason(info->Action,
                          active ? QString()
                                 : QStringLiteral("open a window first: it describes the active window"));
    }
    // The window commands have nothing to act on while no window is open.
    for (const char* name :
         {"actCloseAll", "actCloseActive", "actWindowCascade", "actWindowTileHoriz", "actWindowTileVert"})
        if (TkvActionInfoEx* info = FindActionInfo(QString::fromLatin1(name)); info && !info->IsDenied()) {
            info->Action->setEnabled(children);
            SetHintWithReason(info->Action, children ? QString() : QStringLiteral("no window is open"));
        }
    // The Edit menu follows what the focused widget can do.
    const std::pair<const char*, TkvEditCommand> edits[] = {{"actEditUndo", TkvEditCommand::Undo},
                                                            {"actEditCut", TkvEditCommand::Cut},
                                                            {"actEditCopy", TkvEditCommand::Copy},
                                                            {"actEditPaste", TkvEditCommand::Paste},
                                                            {"actEditSelectAll", TkvEditCommand::SelectAll}};
    // Read once, so that the edit and format actions are all judged by the same widget.
    QWidget* focused = QApplication::focusWidget();
    for (const auto& [name, command] : edits)
        if (TkvActionInfoEx* info = FindActionInfo(QString::fromLatin1(name)); info && !info->IsDenied()) {
            const bool can = CanRunEditCommand(focused, command);
            info->Action->setEnabled(can);
            SetHintWithReason(info->Action,
                              can ? QString() : QStringLiteral("the focused field cannot do it now"));
        }
    // Goes through the entries of the bar itself, so an action that BuildToolBars could not add is
    // not updated either.
    for (QAction* action : m_tbxFormat->actions())
        if (const std::optional<int> rich = RichEditCommandOf(Key(action->objectName())))
            if (TkvActionInfoEx* info = FindActionInfo(action->objectName()); info && !info->IsDenied())
                UpdateRichEditAction(action, focused, *rich);
    if (forms) forms->EndActionUpdate();
    m_updateBusy = false;
}

// --------------------------------------------------------------------------------- messages

void TfrmBaseMain::RunStartAction(bool AHandOver) {
    // The action named in the hand-over or on the command line comes first. Without one, the start
    // action from the user's settings runs, and this holds for a hand-over too.
    TkvExeParams params;
    const bool has = AHandOver ? params.ParseText(m_handOver) : params.ParseCommandLine();
    QString action;
    bool named = false;
    if (has) {
        const QVariant v = params.Params()->GetValue(QStringLiteral("Action"));
        action = VarIsBlank(v) ? QString() : v.toString().trimmed();
        named = !action.isEmpty();
    }
    if (!named) action = m_startAction.trimmed();
    if (action.isEmpty()) return;
    // An unknown or denied name is passed over silently. The run goes through trigger, so the
    // action's own handler is used and a disabled action does nothing.
    if (FindAction(action, true)) FindActionInfo(action)->Action->trigger();
}

void TfrmBaseMain::ReceiveHandOver(const QString& AText) {
    // Kept in a member because the action runs later, after this callback has returned.
    m_handOver = AText;
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    // An open modal dialog blocks the main window, so it is brought to the front after it;
    // otherwise it could be hidden behind a window that does not react.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    // Waits for the event loop, so the sender's message is finished with before an action opens a
    // form or a dialog.
    QTimer::singleShot(0, this, [this] { RunStartAction(true); });
}

void TfrmBaseMain::Notify(const QString& AEvent, QObject* AParam) {
    // A parameter object of another class turns into nullptr here, and ActionNotify gets the event
    // without parameters.
    ActionNotify(AEvent, dynamic_cast<TkvParams*>(AParam));
}

void TfrmBaseMain::ReceivePackedNotification(const QString& APacked) {
    TkvParams params;
    const QString name = UnpackNotification(APacked, params);
    // Without an event name there is nothing to pass on, and the text is dropped.
    if (name.isEmpty()) return;
    try {
        ActionNotify(name, &params);
    } catch (const std::exception& E) {
        HandleApplicationException(E);
    }
}

void TfrmBaseMain::ConnectionLost(const QString& AText) {
    // Only the first report counts: the notice program starts once and the title is extended once.
    // The flag also makes closeEvent skip its question.
    if (m_disconnected) return;
    m_disconnected = true;
    // The installed notice program beside this one; nothing is written anywhere first.
    if (StartNotice) StartNotice({QString::number(App()->GetLangID())});
    setWindowTitle(m_captionText + QStringLiteral(" - [") +
                   Format(QStringLiteral("DB %s DISCONNECTED"), {AText}) + QStringLiteral("]"));
}

void TfrmBaseMain::SetStatusText(const QString& AText) {
    m_statusText = AText;
    // Before SetStatusBarPanels has run there is no panel 1, and the text is only kept in the
    // member.
    if (m_status->PanelCount() > 1) m_status->Panel(1)->SetText(AText);
    LayOutStatusBar();
}

void TfrmBaseMain::SetStatusImage(int AIndex) {
    // An index outside the image list clears the picture.
    m_statusImage =
        AIndex >= 0 && AIndex < m_images->Count() ? m_images->Icon(AIndex).pixmap(15, 15) : QPixmap();
    // The bar gets a list with this one picture, so the panel's index is 0 for a picture and -1
    // for none, whatever AIndex was.
    m_status->Images = {m_statusImage};
    if (m_status->PanelCount() > 1) m_status->Panel(1)->SetImageIndex(m_statusImage.isNull() ? -1 : 0);
    LayOutStatusBar();
    m_status->update();
}

void TfrmBaseMain::LayOutStatusBar() {
    // The hint panel takes what the other panels leave.
    if (m_status->PanelCount() < 2) return;
    // The width of the status panel is picture, a gap of 5 when both are present, text and a
    // margin of 15. A picture 15 wide and a text of 80 give 15 + 5 + 80 + 15 = 115, the text alone
    // gives 95, and with neither the panel shrinks to 0.
    int own = m_statusImage.isNull() ? 0 : m_statusImage.width();
    if (!m_statusText.isEmpty())
        own += (own ? 5 : 0) + m_status->fontMetrics().horizontalAdvance(m_statusText);
    m_status->Panel(1)->SetWidth(own ? own + 15 : 0);
    int others = 0;
    for (int i = 1; i < m_status->PanelCount(); ++i)
        others += m_status->Panel(i)->Width();
    // In a bar 1000 wide, with a status panel of 115 and a date panel of 150 as the only others,
    // the hint gets 735. When the others need more than the bar has, it gets 0 and not a negative
    // width.
    m_status->Panel(0)->SetWidth(qMax(0, m_status->width() - others));
}

bool TfrmBaseMain::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == m_status && AEvent->type() == QEvent::Resize) LayOutStatusBar();
    // The resize event is only observed; it still goes on to the status bar.
    return QMainWindow::eventFilter(AWatched, AEvent);
}

bool TfrmBaseMain::event(QEvent* AEvent) {
    // Keeps the plain caption up to date for titles set from outside; changes made while
    // m_settingCaption is set are left out.
    if (AEvent->type() == QEvent::WindowTitleChange && !m_settingCaption) m_captionText = windowTitle();
    if (AEvent->type() == TkvConnectionLostEvent::EventType()) {
        ConnectionLost(static_cast<TkvConnectionLostEvent*>(AEvent)->Text());
        return true;
    }
    return QMainWindow::event(AEvent);
}

void TfrmBaseMain::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    // A window receives a show event each time it is shown again, but the set-up below must run
    // only once.
    if (!m_firstShow) return;
    m_firstShow = false;
    // The dock panels: auto-hidden as the user left them (the container's own state when the
    // start panel is not shown at start); the start panel, else the report panel, comes first.
    if (m_autoHide) {
        m_autoHide->SetAutoHide(m_startPanelAutoHide);
        // With the start panel switched off and auto-hide on, no panel slides in and only the side
        // tabs appear. With the start panel off and the panels docked, the report panel is raised.
        if (m_showStartPanel || !m_startPanelAutoHide)
            m_autoHide->ActivatePanel(m_autoHide->IsPanelOffered(m_startPanel) ? m_startPanel
                                                                               : m_repManPanel);
    }
    m_stayOnTop = new TkvStayOnTopKeeper(this);
    // Runs once the event loop is reached again, so the show event is finished before the start
    // action opens anything.
    QTimer::singleShot(0, this, [this] { RunStartAction(false); });
}

void TfrmBaseMain::changeEvent(QEvent* AEvent) {
    QMainWindow::changeEvent(AEvent);
    // State changes can arrive before the first show has created the keeper; they are ignored.
    if (AEvent->type() != QEvent::WindowStateChange || !m_stayOnTop) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(AEvent);
    // Only going into and coming out of the minimized state count. A change from normal to
    // maximized calls neither method.
    if (windowState() & Qt::WindowMinimized)
        m_stayOnTop->Minimized();
    else if (change->oldState() & Qt::WindowMinimized)
        m_stayOnTop->Restored();
}

// --------------------------------------------------------------------------------- closing

void TfrmBaseMain::CloseAllChildren() {
    // Closes the active form first and then the others from the last to the first, in passes,
    // since closing one form may change the set of open windows. Each form may refuse, so callers
    // must check whether windows are left.
    if (m_mdi->subWindowList().isEmpty()) return;
    if (QMdiSubWindow* w = m_mdi->activeSubWindow()) w->close();
    // Lets the events that closing has posted take effect before the windows are listed again.
    QCoreApplication::processEvents();
    for (;;) {
        const QList<QMdiSubWindow*> before = m_mdi->subWindowList();
        if (before.isEmpty()) break;
        for (qsizetype i = before.size() - 1; i >= 0; --i) {
            before[i]->close();
            QCoreApplication::processEvents();
        }
        // A pass that closes nothing means the remaining forms refuse. With three windows of which
        // one refuses, the first pass goes from 3 to 1, the second stays at 1, and the loop ends
        // instead of asking forever.
        if (m_mdi->subWindowList().size() == before.size()) break;
    }
}

bool TfrmBaseMain::CloseWithoutConfirmation() {
    // The flag holds for this one close call only. Forms can still refuse to close, and then the
    // result is false.
    m_skipConfirmation = true;
    const bool closed = close();
    m_skipConfirmation = false;
    return closed;
}

void TfrmBaseMain::closeEvent(QCloseEvent* AEvent) {
    // The question comes last in the condition, so it appears only when the setting asks for it,
    // the connection still stands and the caller has not asked to skip it.
    if (m_closeConfirm && !m_disconnected && !m_skipConfirmation &&
        Prompt(QStringLiteral("Do you really want to close application?"), mtConfirmation, {mbYes, mbNo}) !=
            mrYes) {
        AEvent->ignore();
        return;
    }
    CloseAllChildren();
    // A window that is left has refused, so the program stays open. Forms that were closed before
    // it are not brought back.
    if (!m_mdi->subWindowList().isEmpty()) {
        AEvent->ignore();
        return;
    }
    // Set only after the last point at which closing can be called off, because IdleUpdate stops
    // for good once it is true.
    m_closing = true;
    WriteUserSettings();
    AEvent->accept();
}

} // namespace kv
