#pragma once
// The form registry at the bottom of forms/: registrations and aliases, container registers, the
// form-call register, the open framework forms, the default classes, the creation record, the
// MDI area, the action-update bracket and the main-window painting lock. It opens forms by kind
// through the entries the folders above install (the form bases, the container kinds, the
// viewer, the single-grid form); it includes no other folder of forms/. Main thread only.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormRegInfo.h"

#include <functional>
#include <QHash>
#include <QMdiArea>
#include <QObject>
#include <QPoint>
#include <QPointer>

namespace kv {

class TkvStyle;

// How forms of a class are made; the form bases install them. Without them nothing opens.
struct TkvFormOpeners {
    // Runs a modal dialog of the class named AFormName; false when the class makes no dialog.
    std::function<bool(TkvFormClass AClass, const QString& AFormName)> RunModal;
    // Opens an MDI form of the class with its bag; false when it did not open. ANewInstance: the
    // opening asked for a new instance (numbered when the plant reuses open forms).
    std::function<bool(TkvFormClass AClass, TkvParams* AParams, bool ANewInstance)> OpenMDI;
    // Docks an MDI form of the class into a container's host.
    std::function<bool(TkvFormClass AClass, QWidget* AContainer, QWidget* AHost, TkvParams* AParams)> Dock;
};

// Opens a container of one kind: its name, the common bag, the bags of its inner forms and whether
// the opening asked for a new instance.
using TkvContainerOpener = std::function<bool(const QString& AName, TkvParams* AParams,
                                              const QList<TkvParams*>& AInnerParams, bool ANewInstance)>;

// The plant's setting (application parameter group 0, code 4): an opening from the menu shows a
// form that is already open instead of opening another one.
constexpr int kvParamReuseOpenForms = 4;
bool PlantReusesOpenForms();

class TkvFormRegistry : public QObject {
    Q_OBJECT
public:
    TkvFormRegistry();
    ~TkvFormRegistry() override;

    // The registry of this program (the last one made and not yet destroyed); nullptr when none.
    static TkvFormRegistry* Instance();

    // ---- Entries the folders above install

    void SetFormOpeners(TkvFormOpeners AOpeners) { m_openers = std::move(AOpeners); }
    // The container kind of a _Containers type (1 master-detail, 2 combo, 3 paginal, 4 dock).
    void SetContainerKind(int AType, TkvContainerOpener AOpener);
    // The class opened for a metadata viewer without a viewer class name ("TfrmViewer") and for
    // a single-grid form registered without a class ("TfrmSingleGrid"); the viewer and the
    // dialogs install them. Until then such forms answer that they are not available.
    void SetDefaultFormClass(const QString& AClassName, TkvFormClass AClass);
    TkvFormClass DefaultFormClass(const QString& AClassName) const;
    // Told the window that became active in the MDI area (or nullptr), inside one action-update
    // bracket: the containers install it to learn whether they are the active window.
    void SetActiveFormTracker(std::function<void(QWidget* AForm)> ATracker) {
        m_tracker = std::move(ATracker);
    }
    // The context help: of the focused control from the keyboard (F1), else of the control at the
    // global position the user clicked in "What's this?" mode (the title bar's help button).
    void SetContextHelp(std::function<void(bool AFromKeyboard, const QPoint& AClickedAt)> AHelp) {
        m_contextHelp = std::move(AHelp);
    }
    void RunContextHelp(bool AFromKeyboard, const QPoint& AClickedAt = QPoint());
    // Adds the program's entries to the window menu of a form when it is first shown.
    void SetWindowMenuExtender(std::function<void(QWidget* AForm)> AExtender) {
        m_menuExtender = std::move(AExtender);
    }
    void ExtendWindowMenu(QWidget* AForm);

    // ---- The MDI area: where MDI forms and containers open (without one, as top-level windows).
    // Activation of a sub-window first hides the main window's auto-hide panels, then runs in one
    // action-update bracket: the tracker, and for a window that was not active yet the report
    // manager's context reports (new form, previous form, 0).
    void SetMdiArea(QMdiArea* AArea);
    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The window of the MDI area that is active; nullptr when none.
    QWidget* ActiveForm() const { return m_activeForm; }
    // A form is closing: when it is the active one, the report manager hears (form, nullptr, 1) and
    // no form is active until the next activation.
    void FormClosing(QWidget* AForm);

    // ---- Registrations
    TkvFormRegInfo* FindOrAddRegInfo(const QString& AName, bool AForRegistration);
    // A new registration of a kind (a second one of the same name throws).
    TkvFormRegInfo* RegisterForm(const QString& AName, quint8 AKind, TkvFormClass AClass);
    void AddViewerClass(TkvFormClass AClass) { m_viewerClasses << AClass; }
    TkvFormClass FindViewerClass(const QString& AClassName) const;
    QString FormNameOfAlias(const QString& AName) const;
    QString AliasOfFormName(const QString& AFormName) const;
    QString GetFormCaption(const QString& AName);
    QString GetFormID(const QString& AName);
    bool HasAccess(const QString& AName, bool ASilent);
    TkvFormClass GetEditFormClass(const QString& AName);
    // True for kind other than 0; with AUsableOnly the registration must be openable.
    bool IsFormRegistered(const QString& AName, bool AUsableOnly);
    // Forgets a form's row so that it is read again on the next look-up.
    void ResetFormRegInfo(const QString& AName) { FindOrAddRegInfo(AName, false)->ResetMetadata(); }
    // Loads a module for a form: false (after "Package '%s' not found." when missing) to stop.
    bool LoadModule(const QString& AModuleCode);

    // ---- Containers
    TkvFormContainerRegister* FindContainer(const QString& AName) const;
    TkvFormContainerRegister* FindOrAddContainer(const QString& AName);
    bool IsContainer(const QString& AName) const;
    int GetInnerFormCount(const QString& AContainerName);
    IkvInnerFormRegInfo* GetInnerFormInfo(const QString& AContainerName, int AIndex);
    IkvInnerFormRegInfo* FindInnerFormInfo(const QString& AContainerName, const QString& AFormName);
    // AProperties: the upper-case names and values of _Containers.cnsProperties.
    void SetContainerProperties(const QString& AName, int AType, const QHash<QString, QString>& AProperties);
    void AddInnerForm(const QString& AContainerName, const QString& AFormName, const QString& AGroup,
                      bool AIsMaster, const QVariant& ATabColor);
    bool SplitContainerForm(const QString& AText, QString& AContainerName, QString& AFormName) const;

    // ---- Opening by kind
    // AName may start with a module code ("module.form"). Without ANewInstance a form already open
    // under the name is shown again (a single-instance form always is).
    bool OpenForm(const QString& AName, TkvParams* AParams, bool ANewInstance = true);
    // Opens a container with the given groups (empty list: Null, all groups) and per-form bags.
    bool OpenContainerEx(const QString& AName, const QStringList* AGroups, TkvParams* ACommonParams,
                         const QList<TkvParams*>& AInnerParams, bool ANewInstance = true);
    // Brings an open form forward instead of opening another (false: nothing new was opened).
    bool ShowReusedForm(QWidget* AForm, TkvParams* AParams);
    const TkvFormOpeners& FormOpeners() const { return m_openers; }

    // ---- The open framework forms, oldest first
    int RegisterOpenForm(QWidget* AForm);
    int UnregisterOpenForm(QWidget* AForm);
    QList<QWidget*> OpenForms() const;
    QWidget* FindOpenForm(const QString& AName) const;

    // ---- The one record a form reads while it is constructed
    TkvFormCreationInfo* GetCreationInfo() { return &m_creationInfo; }

    // ---- The action-update bracket and the main window's painting lock
    void BeginActionUpdate();
    void EndActionUpdate();
    void QueueActionUpdate(IkvActionSys* AProxy);
    bool IsActionUpdatePending() const { return m_actionDepth > 0 || m_holdActions; }
    void DeferActionUpdates() { m_holdActions = true; }
    void BeginMainFormUpdate();
    void EndMainFormUpdate();

    // ---- Styles of the style repository and the overlay that marks mandatory controls
    QObject* GetStyle(const QString& ACode) const;
    TkvStyle* DefaultOverlay() const { return m_defaultOverlay; }

    // ---- The form-call register
    const std::vector<TkvFormToCallItem>& FormCalls() const { return m_formCalls; }

    // Files this program instance made in the temporary folder (removed at shutdown).
    void RegisterTempFile(const QString& APath);
    bool IsShutDown() const { return m_shutDown; }

protected:
    // The registration of a form row read at start-up (no duplicate check, no row reading).
    TkvFormRegInfo* AddLoadedRegInfo(const QString& AName);
    void AddAlias(const QString& AAlias, const QString& AFormName);

    std::vector<std::unique_ptr<TkvFormRegInfo>> m_regInfos;
    std::vector<TkvFormToCallItem> m_formCalls;
    QHash<QString, QObject*> m_styles; // upper-case code -> TkvStyle
    TkvStyle* m_defaultOverlay = nullptr;
    QStringList m_tempFiles;
    bool m_shutDown = false;

private:
    void TrackActiveForm(QWidget* AForm);
    void SubWindowActivated(QWidget* AForm);

    TkvFormOpeners m_openers;
    QHash<int, TkvContainerOpener> m_containerKinds;
    std::function<void(QWidget*)> m_tracker;
    std::function<void(bool, const QPoint&)> m_contextHelp;
    std::function<void(QWidget*)> m_menuExtender;
    QPointer<QMdiArea> m_mdiArea;
    QPointer<QWidget> m_activeForm;
    bool m_activating = false;
    int m_actionDepth = 0;
    bool m_holdActions = false;
    QList<IkvActionSys*> m_pendingActions;
    QHash<QString, QString> m_aliases; // upper-case alias -> form name
    QList<QPair<QString, QString>> m_aliasLines;
    QHash<QString, TkvFormRegInfo*> m_regIndex;                             // upper-case form name
    QHash<QString, std::shared_ptr<TkvFormContainerRegister>> m_containers; // upper-case name
    QList<QPointer<QWidget>> m_openForms;
    QList<TkvFormClass> m_viewerClasses;
    QHash<QString, TkvFormClass> m_defaultClasses;
    TkvFormCreationInfo m_creationInfo;
    int m_paintLockDepth = 0;
};

} // namespace kv
