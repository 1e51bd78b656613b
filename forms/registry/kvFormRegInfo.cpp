// One registration: its row and rights, and its opening by kind through the registry's entries.
#include "forms/registry/kvFormRegInfo.h"

#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "data/dataset/kvDataSet.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/registry/kvFormsStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

QString UserIdLiteral() {
    return VarToQuotedSQL(HasApp() ? App()->GetUserID() : QString());
}

int LangId() {
    return HasApp() ? App()->GetLangID() : 0;
}

// A column absent from the row reads as an empty text, so callers cannot tell it from an empty
// value.
QString Text(kvdata::DataSet* ADataSet, const QString& AField) {
    kvdata::Field* f = ADataSet->findField(AField);
    return f ? f->asString() : QString();
}

QString NotAvailable(const QString& AWhat, const QString& AName) {
    return QStringLiteral("%1 is not available in this version of the program (%2).").arg(AWhat, AName);
}

} // namespace

TkvFormRegInfo::TkvFormRegInfo(TkvFormRegistry* ARegistry, const QString& AFormName)
    : FormName(AFormName), m_registry(ARegistry) {}

// ---- The row and the user's rights

void TkvFormRegInfo::LoadMetadata() {
    // Without a database or a matching row Loaded stays false, so the next lookup through the
    // registry tries again.
    if (Loaded || !HasDB()) return;
    const QString sql =
        Format(formsql::Forms + formsql::FormsOneName, {UserIdLiteral(), LangId(), VarToQuotedSQL(FormName)});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    if (!ds->eof()) ApplyRights(ds.get());
}

// Kind, FormClass, DataSetBuilder and DefaultParams are kept, so the form can still be opened
// before its row is read again. Kind stays even where a row of type 3 had set it.
void TkvFormRegInfo::ResetMetadata() {
    FormID.clear();
    ViewID.clear();
    ModuleCode.clear();
    Caption.clear();
    ViewerClassName.clear();
    Access = Null();
    AccessDenied = false;
    Loaded = false;
}

void TkvFormRegInfo::ApplyRights(kvdata::DataSet* ARow) {
    Loaded = true;
    FormID = Text(ARow, QStringLiteral("frmID"));
    ModuleCode = Text(ARow, QStringLiteral("frm_pkgID")).trimmed();
    Caption = Text(ARow, QStringLiteral("lntShortText"));
    // Only type 3 changes the kind, and it overrides what the code registered; any other type
    // leaves Kind alone.
    if (ARow->fieldByName(QStringLiteral("frmType")).asInteger() == 3) {
        Kind = fkViewer;
        ViewerClassName = Text(ARow, QStringLiteral("frmExtInfo")).trimmed();
    }
    // A null rigID leaves the form granted and Access untouched. Otherwise Access tells writable
    // (true) from read-only (false): for an ordinary user ReadOnly = 1 gives granted with Access
    // false, while NoRight = 1 refuses the form and leaves Access as it was. An administrator gets
    // true whatever the two columns hold.
    bool granted = true;
    ViewID = FormID;
    kvdata::Field& right = ARow->fieldByName(QStringLiteral("rigID"));
    if (!right.isNull()) {
        const bool admin = HasApp() && App()->IsAdmin();
        granted = admin || !ARow->fieldByName(QStringLiteral("NoRight")).asBoolean();
        if (granted) Access = admin ? true : !ARow->fieldByName(QStringLiteral("ReadOnly")).asBoolean();
    }
    // This step can only withdraw a grant, never restore one, so it is skipped for a form already
    // refused.
    if (granted && ARow->fieldByName(QStringLiteral("ViewRigCount")).asInteger() > 0 && HasDB()) {
        std::unique_ptr<kvdata::DataSet> views(DB()->CreateDataSet(
            Format(formsql::WritableViews, {UserIdLiteral(), VarToQuotedSQL(FormID)}), false, true));
        views->open();
        if (views->eof()) {
            granted = false;
        } else {
            // Taken before the loop, which moves the dataset on. For form F1 the rows V2, V3 make
            // ViewID V2, but V2, F1 leave it at F1, because the form's own view is preferred
            // wherever it stands in the result.
            const QString first = views->field(0)->asString();
            bool holdsDefault = false;
            for (; !views->eof(); views->next())
                if (views->field(0)->asString() == FormID) holdsDefault = true;
            if (!holdsDefault) ViewID = first;
        }
    }
    AccessDenied = !granted;
}

// ---- Opening

bool TkvFormRegInfo::IsRegistered() {
    // A single grid is judged by its builder and a viewer needs no class of its own, since both
    // can fall back on a default class when they are opened.
    if (Kind == fkSingleGrid) return DataSetBuilder != nullptr;
    return FormClass != nullptr || Kind == fkViewer;
}

// The bag is a new one, so values added during the opening, such as a single grid's dataset, do
// not end up in the caller's bag or in DefaultParams. The form name goes in last and therefore
// replaces any "_FormName_" the caller passed.
std::unique_ptr<TkvParams> TkvFormRegInfo::BuildParams(TkvParams* ACallerParams) const {
    auto params = std::make_unique<TkvParams>();
    if (ACallerParams) params->Assign(ACallerParams);
    params->Assign(&DefaultParams);
    params->SetValue(QStringLiteral("_FormName_"), FormName);
    return params;
}

// A class named by the row must be found: the default viewer serves only registrations that name
// none, and does not replace a name that fails.
TkvFormClass TkvFormRegInfo::ResolveViewerClass() {
    if (!ViewerClassName.trimmed().isEmpty()) {
        TkvFormClass found = m_registry->FindViewerClass(ViewerClassName);
        if (!found) ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(ViewerClassName));
        return found;
    }
    TkvFormClass viewer = m_registry->DefaultFormClass(QStringLiteral("TfrmViewer"));
    if (!viewer) ShowFormsMessage(NotAvailable(QStringLiteral("The metadata viewer"), FormName));
    return viewer;
}

TkvFormClass TkvFormRegInfo::ResolveSingleGridClass() {
    if (FormClass) return FormClass;
    TkvFormClass grid = m_registry->DefaultFormClass(QStringLiteral("TfrmSingleGrid"));
    if (!grid) ShowFormsMessage(NotAvailable(QStringLiteral("The single-grid form"), FormName));
    return grid;
}

bool TkvFormRegInfo::OpenForm(const QString& AModuleCode, TkvParams* AParams, bool ANewInstance) {
    // A code given by the caller takes precedence over the one in the row. Kind is tested only
    // after the module has loaded, so a registration made during the load still counts.
    const QString moduleCode = AModuleCode.isEmpty() ? ModuleCode : AModuleCode;
    if (!moduleCode.isEmpty() && !m_registry->LoadModule(moduleCode)) return false;
    if (Kind == fkNone) {
        ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(FormName));
        return false;
    }
    if (Kind == fkEditForm) {
        ShowFormsMessage(QStringLiteral("You are not allowed to create form %1 directly.").arg(FormName));
        return false;
    }
    // Dialogs are never reused. For the other kinds SingleInstance overrides ANewInstance, and a
    // form already open is handed to ShowReusedForm, whose result is false although the window is
    // shown.
    if (Kind != fkModalForm && (SingleInstance || !ANewInstance))
        if (QWidget* open = m_registry->FindOpenForm(FormName))
            return m_registry->ShowReusedForm(open, AParams);

    const TkvFormOpeners& openers = m_registry->FormOpeners();
    if (Kind == fkModalForm) {
        // Every kind checks the user's right, dialogs included.
        if (!m_registry->HasAccess(FormName, false)) return false;
        return openers.RunModal && openers.RunModal(FormClass, FormName);
    }

    // The bag is destroyed when this method returns, so the opener has to take what it needs from
    // it during the call.
    std::unique_ptr<TkvParams> params = BuildParams(AParams);
    const TkvFormClass formClass = ResolveMDIClass(params.get());
    if (!formClass || !openers.OpenMDI) return false;
    return openers.OpenMDI(formClass, params.get(), ANewInstance);
}

TkvFormClass TkvFormRegInfo::ResolveMDIClass(TkvParams* AParams) {
    if (Kind == fkViewer) return ResolveViewerClass();
    if (Kind != fkSingleGrid) return FormClass;
    const TkvFormClass formClass = ResolveSingleGridClass();
    // In the MDI area and inside a container alike, the form needs its dataset.
    if (formClass) PutSingleGridParams(AParams);
    return formClass;
}

// The detail field is set before the builder is tested, so a grid without a builder still gets it.
// A builder that returns nothing raises an exception, which stops the opening before any form is
// made.
void TkvFormRegInfo::PutSingleGridParams(TkvParams* AParams) {
    AParams->SetValue(QStringLiteral("_SingleGridDetailFieldName_"), DetailFieldName);
    if (!DataSetBuilder) return;
    QObject* dataSet = DataSetBuilder->BuildDataSet(FormName);
    if (!dataSet)
        throw Exception(QStringLiteral("Type of Dataset must be %1!").arg(QStringLiteral("TkvDataSet")));
    AParams->SetObject(QStringLiteral("_SingleGridFormDataSet_"), dataSet);
}

// Unlike OpenForm, docking neither loads a module nor looks for an open instance, so the kind must
// already be known when it is called. A null container fails the cast as well and raises the same
// exception, with an empty name in the text.
bool TkvFormRegInfo::DockIntoContainer(QWidget* AContainer, QWidget* AHost, TkvParams* AParams) {
    // Of the framework's windows only a form container is one.
    if (!dynamic_cast<IkvFormContainer*>(AContainer))
        throw Exception(
            QStringLiteral("Form %1 must be class of %2 !")
                .arg(AContainer ? AContainer->objectName() : QString(), QStringLiteral("TkvFormContainer")));
    if (Kind == fkNone) {
        ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(FormName));
        return false;
    }
    if (Kind == fkModalForm || Kind == fkEditForm) {
        ShowFormsMessage(QStringLiteral("You are not allowed to dock form %1.").arg(FormName));
        return false;
    }
    std::unique_ptr<TkvParams> params = BuildParams(AParams);
    const TkvFormClass formClass = ResolveMDIClass(params.get());
    const TkvFormOpeners& openers = m_registry->FormOpeners();
    if (!formClass || !openers.Dock) return false;
    return openers.Dock(formClass, AContainer, AHost, params.get());
}

} // namespace kv
