#pragma once
// What the form registry keeps per name: the registration of a form (kind, class, metadata and
// the user's rights), the inner forms of a container register, the shared creation record and
// the items of the form-call register.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvProperties.h"

#include <memory>
#include <QPointer>
#include <vector>

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvFormRegistry;

// Form kinds.
enum : quint8 {
    fkNone = 0,
    fkMDIForm = 1,
    fkModalForm = 2,
    fkViewer = 3,
    fkSingleGrid = 4,
    fkEditForm = 5,
};

// No tab colour of an inner form.
constexpr int kvNoTabColor = 0x20000000;

class TkvFormRegInfo : public IkvFormRegInfo {
public:
    TkvFormRegInfo(TkvFormRegistry* ARegistry, const QString& AFormName);

    QString GetFormID() override { return FormID; }
    QString GetViewID() override { return ViewID; }
    QVariant GetAccess() override { return Access; }
    quint8 GetKind() override { return Kind; }
    bool IsLoaded() override { return Loaded; }
    bool IsRegistered() override;
    bool DockIntoContainer(QWidget* AContainer, QWidget* AHost, TkvParams* AParams) override;

    // Reads the registration's row when it is not loaded yet (no row: stays unloaded).
    void LoadMetadata();
    // Applies a row of the form statement: ids, caption, kind 3, rights.
    void ApplyRights(kvdata::DataSet* ARow);
    // Clears the metadata so that it is read again on the next lookup.
    void ResetMetadata();
    // Opens the form by its kind (module code from the name or the row); ANewInstance as the
    // registry's OpenForm.
    bool OpenForm(const QString& AModuleCode, TkvParams* AParams, bool ANewInstance);
    // The fresh bag of a new form: caller's values, default parameters, "_FormName_".
    std::unique_ptr<TkvParams> BuildParams(TkvParams* ACallerParams) const;

    QString FormName;
    quint8 Kind = fkNone;
    QString ModuleCode;
    TkvFormClass FormClass = nullptr;
    IkvSingleFormDstBuilder* DataSetBuilder = nullptr;
    QString DetailFieldName;
    QString ViewerClassName;
    QString FormID;
    QString ViewID;
    QString Caption;
    bool AccessDenied = false;
    QVariant Access = Null();
    bool Loaded = false;
    bool SingleInstance = false;
    TkvParams DefaultParams;

private:
    // The class a kind 3 or 4 registration opens with; nullptr (and a message) when none exists.
    TkvFormClass ResolveViewerClass();
    TkvFormClass ResolveSingleGridClass();
    // The class an MDI or docked instance is made of (the installed viewer or single-grid class
    // for those kinds); a single-grid form's dataset goes into AParams. Null: nothing to make.
    TkvFormClass ResolveMDIClass(TkvParams* AParams);
    // The detail field and the dataset its module builds, for a single-grid form.
    void PutSingleGridParams(TkvParams* AParams);
    TkvFormRegistry* m_registry;
};

class TkvInnerFormRegInfo : public IkvInnerFormRegInfo {
public:
    QString GetGroup() override { return Group; }
    QString GetFormName() override { return FormName; }
    bool IsMaster() override { return Master; }
    QObject* GetModule() override { return nullptr; }
    IkvFormRegInfo* GetFormRegInfo() override { return RegInfo; }
    int GetTabColor() override { return TabColor; }

    QString FormName;
    QString Group;
    bool Master = false;
    QString ModuleCode;
    TkvFormRegInfo* RegInfo = nullptr;
    int TabColor = kvNoTabColor;
};

// The inner forms and properties of one container name.
class TkvFormContainerRegister {
public:
    std::vector<std::unique_ptr<TkvInnerFormRegInfo>> InnerForms;
    int ContainerType = 0; // 1 master-detail, 2 combo, 3 paginal, 4 dock
    bool HideSinglePage = false;
    bool UsePages = false;
    int RefreshTimer = 0;
};

// The one shared record a form reads while it is constructed.
class TkvFormCreationInfo {
public:
    bool InCall = false;
    bool ContextView = false;
    QString FieldName;
    IkvCallerForm* Caller = nullptr;
    // Clears what one call or context view set.
    void ResetCall() {
        InCall = false;
        ContextView = false;
        FieldName.clear();
        Caller = nullptr;
    }
};

// One row of the form-call register.
struct TkvFormToCallItem {
    QString Target;
    QString FormName;
    QString ContainerName;
    QString FieldNameEnd;
};

} // namespace kv
