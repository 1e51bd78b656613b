/*
 * Declares the abstract interfaces that forms, tool bars, containers and the main window use to
 * reach each other without knowing the concrete classes. Code asks Forms() for the registry,
 * registers form classes there under names, and later opens, calls or localizes forms by those
 * names. Tool bars hand out their commands as IkvAction objects, while a calling form exposes
 * IkvCallerForm so that values can travel back to it. Two process-wide entry points are shared,
 * the registry and the main form, and both are absent at startup, so early callers must be ready
 * for nullptr. Widgets and grids mostly pass as plain QObject or QWidget pointers.
 */
#pragma once
// Actions, the form framework (storage, registry, containers, tool bars, the main form) and the
// form registry's accessor.
#include "core/interfaces/kvInterfaceBase.h"

namespace kv {

// ===========================================================================================
// Actions
// ===========================================================================================
class IkvAction : public virtual IInterface {
public:
    // The identity text is a static constant, so it can be read from the type without an instance.
    // The value must differ between interfaces, because two that shared one could not be told
    // apart by it. Since IInterface is a virtual base, a static_cast from IInterface down to this
    // type does not compile; a dynamic_cast or an interface query is needed.
    static constexpr const char* IID = "{7D0A5678-DEA9-4F03-AE5E-89EDCE8DD504}";
    // The state methods are pure virtual and work in get/set pairs, so an implementer has to
    // supply both halves. IkvToolBar declares GetEnabled and SetEnabled with the same signatures:
    // a class deriving from both interfaces would answer both with one override and could not keep
    // two separate states.
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual bool GetChecked() = 0;
    virtual void SetChecked(bool Value) = 0;
    // The name has a getter but no setter, so holders of the interface cannot rename an action.
    // FindAction of the tool bar and of the main form actions takes such a name as text.
    virtual QString GetName() = 0;
};

// ===========================================================================================
// Form framework
// ===========================================================================================

// Layout storage of a form.
class IkvFormStorage : public virtual IInterface {
public:
    static constexpr const char* IID = "{0864624F-A42C-4E74-8B42-CC670B4089CD}";
    // Stores are addressed by position through AIndex, not by name. GetStoreCount gives the number
    // of stores, so a loop over them runs from 0 to the count minus one.
    virtual IkvPropertiesStore* GetStoreIntf(int AIndex) = 0;
    virtual int GetStoreCount() = 0;
    virtual int AddStore() = 0;
    virtual void DeleteStore(int AIndex) = 0;
    // Takes a list of store positions, so one call can ask about several stores, for example 0 and
    // 2, whereas HasStoredLayout asks about a single one.
    virtual bool StoresComponent(const QList<int>& AIndexes, QObject* AComponent) = 0;
    virtual bool HasStoredLayout(const QString& AObjectID, int AIndex, const QString& ACondition) = 0;
    // The Add methods each tie one component to one store. The component types differ only in the
    // method name, since every component arrives as QObject: the compiler will not notice a tree
    // list passed to AddGridView.
    virtual void AddGridView(QObject* AGrid, int AIndex) = 0;
    virtual void AddTreeList(QObject* ATreeList, int AIndex) = 0;
    virtual void AddPivotGrid(QObject* APivotGrid, int AIndex) = 0;
    virtual void AddSize(QObject* AComponent, int AIndex) = 0;
    // ANames narrows the call to listed properties of the component; the other Add methods take no
    // such list.
    virtual void AddProperties(QObject* AComponent, const QStringList& ANames, int AIndex) = 0;
    virtual void AddPrintLink(QObject* AComponent, int AIndex) = 0;
    virtual void AddComponent(QObject* AComponent, int AIndex) = 0;
};

// A form registration.
class IkvFormRegInfo : public virtual IInterface {
public:
    static constexpr const char* IID = "{E45F528E-70ED-4B2E-B414-BBA1E70CC403}";
    virtual QString GetFormID() = 0;
    virtual QString GetViewID() = 0;
    // True editable, False read-only, Null unknown.
    virtual QVariant GetAccess() = 0;
    // Travels as a bare byte, the same type as AKind in IkvCallerForm::BeforeCallForm, so values
    // outside 0 to 255 would be cut off silently on conversion.
    virtual quint8 GetKind() = 0;
    virtual bool IsLoaded() = 0;
    virtual bool IsRegistered() = 0;
    // AContainer and AHost are both QWidget pointers side by side, so swapping them still
    // compiles. The bool result is the only report of success in the signature.
    virtual bool DockIntoContainer(QWidget* AContainer, QWidget* AHost, TkvParams* AParams) = 0;
};

// The registration of one inner form of a container.
class IkvInnerFormRegInfo : public virtual IInterface {
public:
    static constexpr const char* IID = "{2BE137E8-4547-44E0-940B-79A335F4A304}";
    virtual QString GetGroup() = 0;
    virtual QString GetFormName() = 0;
    virtual bool IsMaster() = 0;
    virtual QObject* GetModule() = 0;
    // Leads from the place a form has inside a container to the form's own registration, where its
    // ID, access and load state are found.
    virtual IkvFormRegInfo* GetFormRegInfo() = 0;
    virtual int GetTabColor() = 0;
};

// A form that calls other forms and takes values back.
class IkvCallerForm : public virtual IInterface {
public:
    static constexpr const char* IID = "{5AC68959-A928-4CEF-8B55-35C073CCD27B}";
    virtual QWidget* GetCallingControl() = 0;
    virtual void SetCallingControl(QWidget* AControl) = 0;
    // AHandled and AIndex are references that an implementation may leave untouched. The caller
    // must therefore set both before the call, or it would read indeterminate values afterwards.
    // AIndex is a position in ACandidates: with three candidates the usable values are 0 to 2.
    virtual void ChooseFormToCall(QWidget* AControl, const QStringList& ACandidates, bool& AHandled,
                                  int& AIndex) = 0;
    // Both results come back through references and there is no success flag, so initialise them
    // first; an empty name or a null variant is then recognisable after the call.
    virtual void GetCallFieldValue(QWidget* AControl, QString& AFieldName, QVariant& AValue) = 0;
    // Gives two separate answers, the return value and AHandled, and a caller has to look at both.
    // AHandled must hold a defined value beforehand, because an implementation is free not to
    // write it.
    virtual bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                                IkvFormParamsHandler* AParamsHandler, TkvParams* AParams, QWidget* AControl,
                                kvdata::Field* AField) = 0;
    // The value comes from the ASource data interface and not as a QVariant, so the source must
    // still be alive during the call.
    virtual bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) = 0;
    virtual QString GetCallerCaption() = 0;
    // SetCalledForm and ReleaseCalledForm form a pair around the life of a called form. The
    // release names the form it means, so a caller can compare it with the one it holds before
    // letting go.
    virtual void SetCalledForm(QWidget* AForm) = 0;
    virtual void ReleaseCalledForm(QWidget* AForm) = 0;
    virtual IkvAbstractData* GetAbstractData() = 0;
};

// The form tool bar of an MDI form.
class IkvToolBar : public virtual IInterface {
public:
    static constexpr const char* IID = "{0396FF26-AC09-4B51-A643-5380EA973BB3}";
    // These getters return the action itself, so its enabled, visible and checked states are
    // changed through IkvAction and not through the tool bar.
    virtual IkvAction* GetReturnValueAction() = 0;
    virtual IkvAction* GetFirstAction() = 0;
    virtual IkvAction* GetPriorAction() = 0;
    virtual IkvAction* GetNextAction() = 0;
    virtual IkvAction* GetLastAction() = 0;
    virtual IkvAction* GetTreeStateAction() = 0;
    virtual IkvAction* GetNewAction() = 0;
    virtual IkvAction* GetNewChildAction() = 0;
    virtual IkvAction* GetEditAction() = 0;
    virtual IkvAction* GetSaveAction() = 0;
    virtual IkvAction* GetCancelAction() = 0;
    virtual IkvAction* GetDeleteAction() = 0;
    virtual IkvAction* GetEditLangTextAction() = 0;
    virtual IkvAction* GetTranslatePanelAction() = 0;
    virtual IkvAction* GetEditCommentsAction() = 0;
    virtual IkvAction* GetRefreshAction() = 0;
    virtual IkvAction* GetExpandAction() = 0;
    virtual IkvAction* GetColapseAction() = 0;
    virtual QObject* GetGrid() = 0;
    virtual void SetGrid(QObject* AComponent) = 0;
    virtual bool GetRecordCounterVisible() = 0;
    virtual void SetRecordCounterVisible(bool AVisible) = 0;
    virtual bool GetFilterComboVisible() = 0;
    virtual void SetFilterComboVisible(bool AVisible) = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool AEnabled) = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool AActive) = 0;
    virtual bool GetTreeStateChecked() = 0;
    virtual bool GetPageActionsVisible() = 0;
    virtual void SetPageActionsVisible(bool AVisible) = 0;
    // The value is a QVariant, which can be null; that keeps "no value" distinct from 0 or an
    // empty string.
    virtual QVariant GetGridViewValue() = 0;
    virtual void SetGridViewValue(const QVariant& AValue) = 0;
    // Raises "Action '%s' not found!" unless ASilent (then nullptr).
    virtual IkvAction* FindAction(const QString& AName, bool ASilent) = 0;
    // Three adjacent bools are easy to swap without a compiler error. SetPageState(true, false,
    // true) means the form page, with the grid page disabled and the form page enabled.
    virtual void SetPageState(bool AFormPage, bool AGridPageEnabled, bool AFormPageEnabled) = 0;
    virtual void HideFormActions() = 0;
    virtual void UpdateExtFunctions() = 0;
    virtual void AddControl(QWidget* AControl, int APosition) = 0;
    virtual void SetDMSListCommand(const QVariant& ASqcID) = 0;
    virtual void SelectFilter(const QVariant& AFilterID) = 0;
    virtual void SetGridViewDataSet(kvdata::DataSet* ADataSet) = 0;
};

// The interface of the form containers.
class IkvFormContainer : public virtual IInterface {
public:
    static constexpr const char* IID = "{D7030395-C639-4E30-B050-FA180E92CD48}";
    virtual bool IsDetailEnabled() = 0;
    virtual void SetDetailEnabled(bool AEnabled) = 0;
    // quintptr is wide enough to hold a pointer as well as a number, but it carries no type or
    // ownership: whoever stores a pointer here must also know how to cast it back and who frees
    // it.
    virtual quintptr GetData() = 0;
    virtual void SetData(quintptr AValue) = 0;
    virtual bool IsDetailVisible() = 0;
    virtual void SetDetailVisible(bool AVisible) = 0;
    virtual int GetMasterHeight() = 0;
    virtual void SetMasterHeight(int AHeight) = 0;
    // Values and objects have separate accessors, both keyed by name. SetObject takes a raw
    // QObject pointer, which does not by itself become null when the object is destroyed.
    virtual void SetValue(const QString& AName, const QVariant& AValue) = 0;
    virtual QVariant GetValue(const QString& AName) = 0;
    virtual void SetObject(const QString& AName, QObject* AObject) = 0;
    virtual QObject* GetObject(const QString& AName) = 0;
    // Handlers are attached to an event name, and FireEvent uses the same name to reach them.
    // Removal takes both name and handler, so keep the pair used for adding; a handler whose
    // target dies first must be removed before that.
    virtual void AddEventHandler(const QString& AEvent, const TkvPropertyEvent& AHandler) = 0;
    virtual void FireEvent(const QString& AEvent, QObject* AParam) = 0;
    virtual void RemoveEventHandler(const QString& AEvent, const TkvPropertyEvent& AHandler) = 0;
    virtual void SetFormVisible(const QString& AFormName, bool AVisible) = 0;
    virtual void ShowForm(const QString& AFormName) = 0;
    virtual bool IsMasterForm(QWidget* AForm) = 0;
    virtual void RequeryDetail() = 0;
    virtual bool IsMasterInserting() = 0;
    virtual QVariant GetMasterFieldValue(const QString& AFieldName) = 0;
    // Lets a caller tell a missing master field from one that is present but null, which the
    // QVariant of GetMasterFieldValue alone may not show.
    virtual bool MasterFieldExists(const QString& AFieldName) = 0;
    virtual bool RefreshMaster(bool ACurrentRecordOnly) = 0;
    virtual bool IsMasterEmpty() = 0;
    virtual QString GetDetailFormName() = 0;
};

// The form registry.
class IkvForms : public virtual IInterface {
public:
    static constexpr const char* IID = "{B6BABF66-E2A6-494B-8C0B-7F0EDBE2983D}";
    virtual void UpdateMainForm() = 0;
    // The name given at registration is the text that name-based calls such as OpenForm, HasAccess
    // and FindOpenForm take, so renaming a form means changing its callers too. No default
    // arguments are declared, so each call has to state ASingleInstance and ADefaultParams.
    virtual void RegisterMDIForm(const QString& AName, TkvFormClass AClass, bool ASingleInstance,
                                 TkvParams* ADefaultParams) = 0;
    virtual void RegisterModalForm(const QString& AName, TkvFormClass AClass) = 0;
    virtual void RegisterSingleGridForm(const QString& AName, IkvSingleFormDstBuilder* ABuilder,
                                        const QString& ADetailFieldName, TkvFormClass AClass) = 0;
    virtual void RegisterEditForm(const QString& AName, TkvFormClass AClass) = 0;
    virtual void RegisterViewerClass(TkvFormClass AClass) = 0;
    virtual void RegisterConfigPage(TkvFormClass APageClass) = 0;
    virtual void OpenContainer(const QString& AName, const QString& AGroups, TkvParams* ACommonParams,
                               bool AInnerParams) = 0;
    virtual void OpenContainerForRecord(const QString& AStatementFormat, const QString& AContainerName,
                                        const QVariant& AValue) = 0;
    virtual TkvEntityExtender* CreateEntityExtender(QObject* AOwner, kvdata::DataSet* AMasterDataSet,
                                                    const QString& AEntityName) = 0;
    // The pages come back through AList, a non-const reference to the caller's list. It holds raw
    // pointers, so clearing or destroying the list does not delete the pages.
    virtual void CreateEntityExtenderPages(QWidget* APageControl, kvdata::DataSet* AMasterDataSet,
                                           const QString& AEntityID, QList<QObject*>& AList) = 0;
    virtual TkvEntityRowInfoPanel* CreateEntityRowInfoPanel(QObject* AOwner,
                                                            kvdata::DataSet* AMasterDataSet) = 0;
    virtual void LocalizeForm(QWidget* AForm, const QString& AFormName, int ALangID,
                              const QString& ARecordType) = 0;
    // The two lookups run in opposite directions, alias to form name and form name to alias. Both
    // sides are plain QString, so calling the wrong one compiles.
    virtual QString FormNameOfAlias(const QString& AName) = 0;
    virtual QString AliasOfFormName(const QString& AFormName) = 0;
    virtual bool IsGridReadOnly(QObject* AGrid) = 0;
    virtual bool EditFocusedLangTexts(QObject* ADataController, const QString& AObjectType,
                                      const QString& AKeyFieldName) = 0;
    virtual bool EditLangTexts(const QString& AObjectType, const QString& AObjectID) = 0;
    virtual bool ShowTranslationPanel(kvdata::DataSet* ADataSet, const QString& AObjectType,
                                      const QString& AKeyFieldName, int ATextKinds) = 0;
    virtual bool ShowFocusedTranslationPanel(QObject* ADataController, const QString& AObjectType,
                                             const QString& AKeyFieldName, int ATextKinds) = 0;
    virtual void EditComments(const QString& AObjectType, const QString& AObjectID) = 0;
    virtual IkvReportManager* GetReportManager() = 0;
    virtual void SetupGrid(QObject* AGridOrTreeList) = 0;
    virtual void SetupGridEx(QObject* AGridOrTreeList) = 0;
    virtual IkvToolBar* CreateToolBar(QObject* AOwner) = 0;
    virtual IkvMainFormActions* GetMainFormActions() = 0;
    virtual IkvMainFormStatus* GetMainFormStatus() = 0;
    virtual bool OpenForm(const QString& AName, TkvParams* AParams) = 0;
    virtual QString GetFormCaption(const QString& AName) = 0;
    virtual QString GetFormID(const QString& AName) = 0;
    // ASilent is passed explicitly at each call, and the bool result gives the answer in either
    // case.
    virtual bool HasAccess(const QString& AName, bool ASilent) = 0;
    virtual QWidget* FindOpenForm(const QString& AName) = 0;
    virtual void AddFieldFormLink(IkvFieldFormLink* ALink) = 0;
    virtual bool HasFormToCallForControl(QObject* AControl) = 0;
    virtual bool HasFormToCallForField(const QString& AFieldName) = 0;
    virtual void DeferActionUpdates() = 0;
    virtual void CallFormFromControl(IkvCallerForm* ACaller, QObject* AControl, bool AEditable) = 0;
    // Unlike CallFormFromControl, which gets only the control, this takes the field name and key
    // field name from the caller. Both are QStrings in a row, field first and key second.
    virtual void CallForm(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName,
                          const QString& AKeyFieldName, bool AEditable) = 0;
    virtual void HookGridContentStyles(QObject* AGridViewOrTreeList) = 0;
    // Results are delivered in AList, since the method itself returns nothing.
    virtual void GetRepositoryBoundControls(const QString& AFormID, QStringList& AList) = 0;
    virtual bool IsRepositoryBoundColumn(QObject* AColumn, const QString& AFormID) = 0;
    virtual IkvFormParamsHandler* CreateFormParamsHandler(QObject* ATarget) = 0;
    // The _StyleRepository style of a code (the controls' style object); nullptr when unknown.
    virtual QObject* GetStyle(const QString& ACode) = 0;
    virtual void SetStylesCharset(quint8 ACharset) = 0;
    virtual QString GetRepositoryItemCaption(const QString& AItemCode, int ALangID) = 0;
    virtual bool SendParamsToApplication(const QString& AAppName, const QString& AText,
                                         TkvBaseProperties* AParams) = 0;
    // Opens a bracket that EndMainFormUpdate closes. No guard object is declared for it here, so
    // callers must reach the closing call on each exit path, early returns and exceptions
    // included.
    virtual void BeginMainFormUpdate() = 0;
    virtual void EndMainFormUpdate() = 0;
};

// The main window's interface.
class IkvMainForm : public virtual IInterface {
public:
    static constexpr const char* IID = "{406CF9B4-DCBB-4748-8C15-B2D3CEDA46C6}";
    // The image list of action icons (the shell's image list object).
    virtual QObject* GetImageList() = 0;
    virtual QObject* GetStyleRepository() = 0;
    virtual quint8 GetMainFormOptions() = 0;
    virtual bool GetExportGridDirectOpen() = 0;
    // IkvForms declares a method of the same name and signature, so a class implementing both
    // interfaces would serve both with a single override.
    virtual void UpdateMainForm() = 0;
    virtual void MainFormHook() = 0;
    virtual bool GetShowExitToolButton() = 0;
    virtual void ResetFormatToolBar() = 0;
    virtual void HideAutoHidePanels() = 0;
    virtual void AddUserPopupItems(QObject* AMenu) = 0;
};

// The main window's actions, through IkvForms.GetMainFormActions.
class IkvMainFormActions : public virtual IInterface {
public:
    static constexpr const char* IID = "{F61EF577-2D10-410E-B60D-9F6E5E432EEC}";
    virtual bool GetFormatToolBarRequested() = 0;
    virtual void SetFormatToolBarRequested(bool AValue) = 0;
    // The lookup is by name text, and AAllowMissing tells whether a missing action is acceptable.
    // Callers that pass true should test the pointer before using it.
    virtual IkvAction* FindAction(const QString& AName, bool AAllowMissing) = 0;
    virtual void PopupUserMenu() = 0;
};

// The form registry published through IkvAppSocket.RegisterForms; nullptr until then.
IkvForms* Forms();

// The application's main form (set by the shell when the main window exists; nil clears).
void SetMainForm(QObject* AForm);
// Returns the main form as a plain QObject without requiring IkvMainForm, so it suits code that
// needs just the object. Test for nullptr, as the form may not exist yet or may have been cleared.
QObject* GetMainForm();
// The main form as IkvMainForm; nullptr while there is no main form; raises EIntfCastError when
// the main form does not answer IkvMainForm.
IkvMainForm* MainFormIntf();

} // namespace kv
