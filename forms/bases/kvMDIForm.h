#pragma once
// The base of every MDI form: creation through the registry (access test, instance naming,
// parameters, localization, MDI child or docked into a container), re-initialisation when it is
// opened again, closing, and both sides of a drill-down call (the calling form waits disabled,
// the called form hands its record back).
#include "forms/bases/kvAdvancedForm.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/registry/kvFormChain.h"

#include <memory>
#include <QPointer>

class QMenu;

namespace kv {

class TkvMDIForm : public TkvAdvancedForm,
                   public IkvCallerForm,
                   public IkvFormChain,
                   public IkvSqlParamProvider {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvMDIForm(QWidget* AParent = nullptr);
    ~TkvMDIForm() override;

    // Creates, initialises, localizes and shows a form of AClass (a TkvMDIForm descendant) as an
    // MDI child; AForm receives it. False (nothing left open) when access is denied or the
    // construction fails with the program's exception, which is shown.
    // ANewInstance: the opening asked for a new instance (InstanceName).
    static bool CreateMDIForm(TkvFormClass AClass, TkvMDIForm*& AForm, TkvParams* AParams,
                              bool ANewInstance = true);
    // The same inside a container page or panel (AHost); the form is named with "_IF".
    static bool CreateDockedMDIForm(TkvFormClass AClass, TkvFormContainer* AContainer, QWidget* AHost,
                                    TkvParams* AParams);

    // The registered name ("_FormName_") and the view the user works with.
    QString FormName() const { return m_formName; }
    QString ViewID() const { return m_viewID; }
    TkvParams* Params() const { return m_params.get(); }
    int InstanceNumber() const { return m_instanceNumber; }
    bool IsDocked() const { return m_container != nullptr; }
    // A form docked in a container has no window placement of its own.
    bool UsesPlacement() const override { return !IsDocked(); }
    TkvFormContainer* Container() const { return m_container; }
    bool IsCalled() const { return m_called; }
    bool IsContextView() const { return m_contextView; }
    IkvCallerForm* Caller() const { return m_caller; }
    QString ReturnField() const { return m_returnField; }

    // Applies the parameters of an opening (the first one and every reuse).
    virtual void Initialize(TkvParams* AParams) {}
    // Shown again with new parameters (reuse, a container's page switch).
    virtual bool ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition);
    // False keeps the form open (unsaved changes the user did not give up).
    virtual bool CheckUnsavedChanges(bool AAsk) { return true; }
    // Reads the form's data again (timed refresh of a dock container, the master of a detail).
    virtual bool RefreshData(bool ACurrentRecordOnly) { return true; }
    // A detail form reads its data for a new master record (a container's RequeryDetail).
    virtual void Requery() { RefreshData(false); }
    // The user left the container page of the form: its data waits closed until the page is
    // shown again (nothing here).
    virtual void CloseDataSet() {}
    // A new record is being entered (a container's master asked by its details).
    virtual bool IsInserting() { return false; }
    // Hands the current record back to the caller and closes (the return-value command).
    virtual void ReturnValueToCaller();
    // The return-value command of the form's tool bar: shown only on a form called for a value
    // (not on a context view), enabled while the bar's dataset has a record to hand back. Part of
    // every tool bar state update; a form's own rules run after it and may narrow it.
    void UpdateReturnValueAction();
    // Closes the form, or its container when docked.
    void CloseForm();

    // ---- Record commands, run by the form tool bar and the main window's child actions on the
    // active form. The base has no records and does nothing; forms with grids act on the dataset
    // of their active grid.
    virtual void ShowPage(bool AFormPage) {}
    virtual void GotoFirst() {}
    virtual void GotoPrior() {}
    virtual void GotoNext() {}
    virtual void GotoLast() {}
    virtual void ToggleGridEditing() {}
    virtual void NewRecord() {}
    virtual void NewChildRecord() {}
    virtual void EditRecord() {}
    virtual void CancelRecord() {}
    virtual void SaveRecord() {}
    virtual void DeleteRecord() {}
    virtual void EditLangTexts() {}
    virtual void ShowTranslationPanel() {}
    virtual void EditComments() {}
    virtual void ExpandAll() {}
    virtual void CollapseAll() {}
    virtual void RefreshAll() {}
    // The grid control the print preview shows; nullptr: the grid of the form's tool bar.
    virtual QWidget* GetPrintableGrid() { return nullptr; }
    // A form whose grid control is no grid of its bar (a pivot grid) may configure it with its
    // own dialog: whether it has one, and showing it (true when it did).
    virtual bool HasOwnGridConfig() { return false; }
    virtual bool ShowOwnGridConfig() { return false; }
    // The print preview of AGrid (a grid or tree list set up by the form): a window of its own
    // with every row of the grid; nullptr when the grid has no print link.
    QWidget* PreviewGrid(QWidget* AGrid);
    // The layouts to and from a file the user chooses; an import is applied at once.
    virtual void ExportLayout();
    virtual void ImportLayout();

    void Notify(const QString& AEvent, QObject* AParam) override;

    // ---- Grids and the tool bar (kvMDIFormHooks.cpp). The record commands act on the dataset and
    // grid of the active tool bar.
    virtual IkvToolBar* ActiveToolBar() const { return nullptr; }
    kvdata::DataSet* GetToolBarDataSet() const;
    QWidget* GetActiveGrid() const;
    // Registers the grids, grid views and tree lists among AControls (others are ignored, each
    // control once); a control registered after DisableGridEditing is read-only at once.
    void RegisterGrids(const QList<QObject*>& AControls);
    QList<QObject*> GridControls() const;
    // In-grid editing of the active tool bar's grid; nothing in a form without one.
    virtual void SetGridReadOnly(bool AReadOnly) {}
    // Ends in-grid editing (a form opened from a caller starts so).
    virtual void LockGridEditing() { SetGridReadOnly(true); }
    // The user may only read: in-grid editing off on every registered grid for good, and no data
    // control of the form starts editing its dataset.
    void DisableGridEditing();
    bool GridEditingAllowed() const { return m_gridEditingAllowed; }
    // Deletes the current record without asking, inside the caller's transaction; false when it
    // could not (the transaction is then rolled back). Here: the tool bar dataset's record.
    virtual bool DeleteCurrentRecord();
    // The record data handed to the calling form; a descendant may change AFieldName, the caller's
    // field that receives the value. nullptr without dataset. Owned by the form.
    virtual IkvAbstractData* CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName);
    // Sends a notification to the form that called this one (when it takes notifications).
    void NotifyCaller(const QString& AName, QObject* AParam);
    // A viewer answers whether its edit sheet is shown.
    virtual bool IsEditSheetActive() { return false; }

    // ---- Layouts (numbered stores of the layout store, object id = the form view).
    IkvFormLayoutStore* Storage() const { return m_storage.get(); }
    // The key of the form's layouts: the view id, else the form id of the settings section. The
    // same key serves saving, loading and deleting.
    QString LayoutObjectID() const;
    virtual QString GetLayoutCondition(int AIndex) { return QString(); }
    virtual void LoadLayout();
    virtual void SaveLayout();
    virtual void DeleteLayout();
    // Default values belong to the viewer and the single-grid form.
    virtual void SaveDefaultValues() {}

    // ---- Context views (_ContextViews rows of the form).
    const QList<TkvContextView*>& ContextViews() const { return m_contextViews; }
    void LoadContextViews();
    // One item per view, then the hidden "No context view for selected record".
    void BuildContextViewMenu(QMenu* AParent);
    // Shows the items whose visibility condition holds for the current record.
    void UpdateContextViewItems(QMenu* AParent);
    // Opens the view's form (or container.form) as a context view; true when it opened.
    bool OpenContextView(int AIndex);
    QVariant GetContextViewID() const { return m_contextDefaultFilter; }
    QString ContextFilterText() const { return m_contextFilterText; }
    // ":CtxFilter" of a form opened as a context view.
    bool GetParamValue(const QString& AName, QVariant& AValue) override;

    // IkvCallerForm
    QWidget* GetCallingControl() override { return m_callingControl; }
    void SetCallingControl(QWidget* AControl) override;
    void ChooseFormToCall(QWidget* AControl, const QStringList& ACandidates, bool& AHandled,
                          int& AIndex) override {}
    void GetCallFieldValue(QWidget* AControl, QString& AFieldName, QVariant& AValue) override {}
    bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                        IkvFormParamsHandler* AParamsHandler, TkvParams* AParams, QWidget* AControl,
                        kvdata::Field* AField) override {
        return true;
    }
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
    QString GetCallerCaption() override;
    void SetCalledForm(QWidget* AForm) override;
    void ReleaseCalledForm(QWidget* AForm) override;
    // The form's current record; nullptr in the base (a form without records).
    IkvAbstractData* GetAbstractData() override { return nullptr; }

    // IkvFormChain
    QWidget* GetTopForm() override;

protected:
    bool CloseQuery() override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void ReadCallerLink();
    // Context-view parameters, the layout store, the context views and the stored layout.
    void ApplyCreationParams();
    void ApplyName(const QString& AFormName, bool ADocked, bool ANewInstance = true);
    void ReleaseCaller();

    QString m_formName;
    QString m_viewID;
    std::unique_ptr<TkvParams> m_params;
    int m_instanceNumber = 0;
    QPointer<TkvFormContainer> m_container;
    bool m_called = false;
    bool m_contextView = false;
    IkvCallerForm* m_caller = nullptr;
    QPointer<QWidget> m_callerWidget; // the caller's widget, to know whether it still lives
    QString m_returnField;
    QPointer<QWidget> m_callingControl;
    QPointer<QWidget> m_calledForm;
    std::unique_ptr<IkvFormLayoutStore> m_storage;
    QList<TkvContextView*> m_contextViews; // children of the form
    QVariant m_contextDefaultFilter = Null();
    QString m_contextFilterText;
    QWidget* m_callMarker = nullptr; // the calling control of a context view
    QList<QPointer<QObject>> m_gridControls;
    bool m_gridEditingAllowed = true;
    std::unique_ptr<IkvAbstractData> m_abstractData; // made by CreateAbstractData
};

// The framework form (MDI form or container) that holds AWidget; nullptr when none.
QWidget* FrameworkFormOf(QWidget* AWidget);

} // namespace kv
