#pragma once
// The main window: the MDI parent in which the forms open. It turns the rows of _Actions into the
// actions of the whole program (captions, hot keys, icons, rights), runs each by its type, builds
// the menu bar, the tool bars and the user pop-up menu from fixed names and _ActionStruct, holds
// the start and report panels in its left dock area, the status bar, the hand-over of a second
// start and the notice of a lost connection, and closes the forms and the modules in order.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/ui/kvActionProxy.h"

#include <functional>
#include <map>
#include <memory>
#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <vector>

class QDockWidget;
class QMdiArea;
class QMenu;
class QToolBar;

namespace kvdata {
class DataSet;
}
namespace kvwin {
class LocalChannelListener;
}

namespace kv {

class TkvChildActionList;
class TkvImageList;
class TkvStatusBar;
class TkvStyleRepository;
class TkvStartPanelForm;
class TkvFormsImpl;
class TfrmConfig;
class TkvStayOnTopKeeper;
class TkvAutoHideDock;

// The window class a second start looks for.
inline constexpr const char* kvMainWindowClass = "TfrmDidizivurazMain";

// One main-window action.
struct TkvActionInfoEx : TkvActionInfo {
    using TkvActionInfo::TkvActionInfo;
    int Group = 0;
    int Type = 0;
    bool System = false;
    bool Denied = false;
    QString ExtInfo;
    // Denied, except for the five actions every user keeps.
    bool IsDenied() const;
};

// One child action as read from the metadata: the form tool bars make their own copies.
struct TkvActionCache {
    QString Name;
    QString Caption;
    QString Hint;
    QKeySequence Shortcut;
    int ImageIndex = -1;
    int Type = 0;
    QString ExtInfo;
    bool System = false;
};

class TfrmBaseMain : public QMainWindow,
                     public IkvMainForm,
                     public IkvMainFormActions,
                     public IkvMainFormStatus,
                     public IkvChildActionSource,
                     public IkvActionNotify {
    Q_OBJECT

public:
    explicit TfrmBaseMain(QWidget* AParent = nullptr);
    ~TfrmBaseMain() override;

    // Builds the window; False when a module refused a broadcast.
    virtual bool Initialize();
    virtual void ShowAbout() {}
    virtual quint8 MainFormOptions() { return 3; }

    // What the window shows and asks, and how it starts programs; tests replace these.
    std::function<bool(const QString& AProgram, const QStringList& AArguments)> StartProgram;
    std::function<bool(const QStringList& AArguments)> StartNotice;

    // --- IkvMainForm
    QObject* GetImageList() override;
    QObject* GetStyleRepository() override;
    quint8 GetMainFormOptions() override { return MainFormOptions(); }
    bool GetExportGridDirectOpen() override { return m_exportDirectOpen; }
    void UpdateMainForm() override {}
    void MainFormHook() override {}
    bool GetShowExitToolButton() override { return m_showExitButton; }
    void ResetFormatToolBar() override { m_formatToolBarRequested = false; }
    // The shown auto-hide panel slides back (an MDI form activated).
    void HideAutoHidePanels() override;
    void AddUserPopupItems(QObject* AMenu) override;
    // --- IkvMainFormActions
    bool GetFormatToolBarRequested() override { return m_formatToolBarRequested; }
    void SetFormatToolBarRequested(bool AValue) override { m_formatToolBarRequested = AValue; }
    IkvAction* FindAction(const QString& AName, bool AAllowMissing) override;
    void PopupUserMenu() override;
    // --- IkvActionNotify
    void Notify(const QString& AEvent, QObject* AParam) override;
    // A notification to the window (from the modules or packed by another program); the
    // application's window acts on those it knows.
    virtual void ActionNotify(const QString& AName, TkvParams* AParams) {}
    // A packed notification received on the notification channel.
    void ReceivePackedNotification(const QString& APacked);

    // The record of an action (nullptr when unknown) and the one that must exist.
    TkvActionInfoEx* FindActionInfo(const QString& AName) const;
    TkvActionInfoEx* GetActionInfo(const QString& AName) const;
    // Runs an action by its type (what its trigger does).
    void ExecuteAction(const QString& AName);
    // Runs the start action: from the hand-over text when AHandOver, else the own command line,
    // else the user's "LaunchOnStartup".
    void RunStartAction(bool AHandOver);
    // Receives the command line of a second start.
    void ReceiveHandOver(const QString& AText);
    // The lost connection (once per run).
    void ConnectionLost(const QString& AText);
    bool IsDisconnected() const { return m_disconnected; }
    // Closes the window without the close question (the forms still may refuse); used when the
    // administrator ends the sessions.
    bool CloseWithoutConfirmation();
    // Closes every MDI child that agrees; stops when a pass closes none.
    void CloseAllChildren();

    // The general page of the settings dialog: filled from the window's values, and applied to
    // them and stored in the user's settings.
    void LoadGeneralSettings(TfrmConfig* AConfig);
    void SaveGeneralSettings(TfrmConfig* AConfig);
    // The settings dialog (actConfig) and the password dialog (actChangePass), modal.
    void ShowSettings();
    void ChangePassword();
    // The places of the bars and panels as stored at close.
    QByteArray WindowState() const;
    // The keeper of the stay-on-top windows (from the first show on).
    TkvStayOnTopKeeper* StayOnTop() const { return m_stayOnTop; }

    // The child actions lent to the form tool bars.
    TkvActionCache* FindChildAction(const QString& AName) const;
    TkvActionCache* GetChildActionCache(const QString& AName) const;
    // --- IkvChildActionSource
    void CreateChildActions(TkvChildActionList* AList,
                            std::map<QString, std::unique_ptr<TkvActionInfo>>& ARegistry) override;
    const std::vector<TkvToolBarItem>& GetToolBarStructure(int AIndex) const override;
    const TkvFormChildActionsRestrictEx* GetChildActionsRestrict(const QString& AFormName) const override;
    QAction* GetMainAction(const QString& AName) const override;

    // The owner-drawn status panel: a picture and a short text any form may set.
    QString GetStatusText() const { return m_statusText; }
    void SetStatusText(const QString& AText);
    QPixmap GetStatusImage() const { return m_statusImage; }
    // Image AIndex of the image list (-1 or unknown: none).
    void SetStatusImage(int AIndex);
    // --- IkvMainFormStatus
    QPixmap GetImage() override { return m_statusImage; }
    QString GetText() override { return m_statusText; }
    void SetText(const QString& AText) override { SetStatusText(AText); }
    void SetImage(int AIndex) override { SetStatusImage(AIndex); }

    QMdiArea* MdiArea() const { return m_mdi; }
    // The form registry this window created and published (nullptr when another one was
    // published first, as in tests that install their own).
    TkvFormsImpl* FormRegistry() const { return m_forms; }
    TkvStatusBar* StatusBar() const { return m_status; }
    QMenuBar* MainMenu() const;
    QToolBar* MainToolBar() const { return m_tbxMain; }
    QToolBar* FormatToolBar() const { return m_tbxFormat; }
    QDockWidget* StartPanel() const { return m_startPanel; }
    QDockWidget* RepManPanel() const { return m_repManPanel; }
    QMenu* UserPopupMenu() const { return m_userPopup; }
    TkvStartPanelForm* StartPanelForm() const { return m_startPanelForm; }
    // Auto-hide of the left dock panels.
    TkvAutoHideDock* AutoHideDock() const { return m_autoHide; }
    const QStringList& ActionNames() const { return m_actionOrder; }
    // Action names of the metadata the menus could not place (reported once).
    const QStringList& UnknownActionNames() const { return m_unknownActions; }
    QString HandOverTextReceived() const { return m_handOver; }
    // The settings section of the window.
    QString SettingsSection() const { return objectName(); }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void LayOutStatusBar();
    // The status panels of the application (inserted before the date panel).
    virtual void AddStatusPanels() {}

    void SetStatusBarPanels();
    QString m_captionText;

private:
    void LoadActions();
    void LoadChildActions();
    void LoadChildActionRestrictions();
    void LoadToolBarStructures();
    void RunChildAction(const QString& AName);
    QAction* CreateAction(const QString& AName);
    void SetSystemHandler(TkvActionInfoEx& AInfo);
    void ExecuteByType(const QString& AName, int AType, const QString& AExtInfo);
    void ReadUserSettings();
    void WriteUserSettings();
    void RestoreWindowState();
    void CreateDockPanels();
    void BuildMainMenu();
    void BuildToolBars();
    void BuildUserPopupMenu();
    QAction* AddActionItem(QWidget* AParent, const QString& AName, bool ASubmenu);
    void AddActionTree(QWidget* AParent, int AGroup, const QString& AParentID);
    void IdleUpdate();

    QMdiArea* m_mdi = nullptr;
    TkvStatusBar* m_status = nullptr;
    QToolBar* m_tbxMain = nullptr;
    QToolBar* m_tbxFormat = nullptr;
    QDockWidget* m_startPanel = nullptr;
    QDockWidget* m_repManPanel = nullptr;
    TkvStartPanelForm* m_startPanelForm = nullptr;
    TkvAutoHideDock* m_autoHide = nullptr;
    QMenu* m_userPopup = nullptr;
    TkvImageList* m_images = nullptr;
    TkvStyleRepository* m_styles = nullptr;
    TkvFormsImpl* m_forms = nullptr; // owned while published by this window
    kvwin::LocalChannelListener* m_listener = nullptr;
    kvwin::LocalChannelListener* m_notifyListener = nullptr;
    std::map<QString, std::unique_ptr<TkvActionInfoEx>> m_actions;   // key: lower-case name
    std::vector<std::unique_ptr<TkvActionCache>> m_childActions;     // in the order read
    std::map<QString, TkvFormChildActionsRestrictEx> m_restrictions; // key: lower-case form name
    std::vector<TkvToolBarItem> m_toolBarStructures[2];
    QStringList m_actionOrder;
    QStringList m_unknownActions;
    QList<TkvActionInfoEx*> m_userPopupActions;
    QString m_handOver;
    QString m_startAction;
    bool m_firstShow = true;
    bool m_showStartPanel = true;
    bool m_startPanelAutoHide = true;
    bool m_closeConfirm = true;
    bool m_exportDirectOpen = true;
    bool m_showExitButton = false;
    bool m_formatToolBarRequested = false;
    bool m_disconnected = false;
    bool m_closing = false;
    bool m_updateBusy = false;
    bool m_settingCaption = false;
    bool m_skipConfirmation = false;
    QString m_statusText;
    QPixmap m_statusImage;
    TkvStayOnTopKeeper* m_stayOnTop = nullptr;
    std::unique_ptr<kvdata::DataSet> m_launchActions; // the start-action list while the settings are open
};

} // namespace kv
