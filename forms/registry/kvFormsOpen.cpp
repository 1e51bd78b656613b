// Opening registered forms and containers by name, reusing open instances.
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvUtils.h"
#include "data/dataset/kvDataSet.h"
#include "forms/bases/kvFormChain.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/registry/kvFormsImpl.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/tools/kvRecordList.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QMdiSubWindow>

namespace kv {

namespace {

// An advanced form is shown through its frame window. If that is an MDI subwindow, its area must
// also make it the active one.
void ShowWindow(QWidget* AForm) {
    QWidget* frame = AForm;
    if (auto* advanced = qobject_cast<TkvAdvancedForm*>(AForm)) frame = advanced->FrameWindow();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    frame->show();
    frame->raise();
    frame->activateWindow();
}

QString NotAvailable(const QString& AWhat, const QString& AName) {
    return QStringLiteral("%1 is not available in this version of the program (%2).").arg(AWhat, AName);
}

} // namespace

// Brings an open form forward: an enabled one is told the new parameters; a disabled one (it
// waits for a form it called) shows the end of its call chain and says so.
bool TkvFormsImpl::ShowReusedForm(QWidget* AForm, TkvParams* AParams) {
    if (AForm->isEnabled()) {
        ShowWindow(AForm);
        if (auto* notify = dynamic_cast<IkvActionNotify*>(AForm))
            notify->Notify(kvnCallInitialization, AParams);
        QCoreApplication::processEvents();
        // Both paths return false, so a caller of OpenForm gets the same result for a reused form
        // as for a refused opening.
        return false;
    }
    QWidget* top = AForm;
    // The called form at the end of the chain is the one waiting for the user, so it is raised and
    // named in the message instead of the disabled one.
    if (auto* chain = dynamic_cast<IkvFormChain*>(AForm)) top = chain->GetTopForm();
    ShowWindow(top);
    QCoreApplication::processEvents();
    ShowFormsMessage(QStringLiteral("Requested window is already open:\r\n") + top->windowTitle());
    return false;
}

// Splits at the first dot: "A.B.C" gives module "A" and form "B.C". Without a dot the module stays
// empty, and the registration falls back to its own ModuleCode.
bool TkvFormsImpl::OpenForm(const QString& AName, TkvParams* AParams) {
    const int dot = AName.indexOf(QLatin1Char('.'));
    const QString moduleCode = dot < 0 ? QString() : AName.left(dot);
    const QString formName = dot < 0 ? AName : AName.mid(dot + 1);
    return FindOrAddRegInfo(formName, false)->OpenForm(moduleCode, AParams);
}

void TkvFormsImpl::OpenContainer(const QString& AName, const QString& AGroups, TkvParams* ACommonParams,
                                 bool) {
    // Empty parts are dropped, so "a;;b" names two groups. If nothing remains, a null pointer is
    // passed, which stands for no group selection.
    QStringList groups = AGroups.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    OpenContainerEx(AName, groups.isEmpty() ? nullptr : &groups, ACommonParams, {});
}

// Refuses an empty container first, then looks for an open one, and only then builds the
// parameters. A false result can therefore also mean that an existing container was brought
// forward.
bool TkvFormsImpl::OpenContainerEx(const QString& AName, const QStringList* AGroups, TkvParams* ACommonParams,
                                   const QList<TkvParams*>& AInnerParams) {
    TkvFormContainerRegister* reg = FindOrAddContainer(AName);
    if (reg->InnerForms.empty()) {
        ShowFormsMessage(QStringLiteral("Container '%1' is empty.").arg(AName));
        return false;
    }
    // A reused container is only shown: the groups, common and inner parameters of this call are
    // not passed on to it.
    if (!m_creationInfo.NewInstance)
        if (QWidget* open = FindOpenForm(AName)) return ShowReusedForm(open, nullptr);
    TkvParams params;
    if (ACommonParams) params.Assign(ACommonParams);
    // Null means that the caller gave no groups, which differs from a list that happens to be
    // empty.
    QVariant groups = Null();
    if (AGroups) {
        QVariantList list;
        for (const QString& g : *AGroups)
            list << g;
        groups = list;
    }
    // The system values are set after the caller's parameters are copied, so they win over entries
    // of the same name. The copy keeps the caller's object unchanged.
    params.SetValue(QStringLiteral("_SysIncludedGroups_"), groups);
    params.SetValue(QStringLiteral("_HideSinglePage_"), reg->HideSinglePage);
    params.SetValue(QStringLiteral("_UsePages_"), reg->UsePages);
    params.SetValue(QStringLiteral("_RefreshTimer_"), reg->RefreshTimer);
    const QMetaObject* kind = nullptr;
    switch (reg->ContainerType) {
    case 1:
        kind = &TfrmMasterDetailContainer::staticMetaObject;
        break;
    case 2:
        kind = &TfrmComboContainer::staticMetaObject;
        break;
    case 3:
        kind = &TfrmPaginalContainer::staticMetaObject;
        break;
    case 4:
        kind = &TfrmDockContainer::staticMetaObject;
        break;
    // Any other type ends the opening without a message.
    default:
        return false;
    }
    return TkvFormContainer::CreateFormContainer(kind, AName, &params, AInnerParams);
}

void TkvFormsImpl::OpenContainerForRecord(const QString& AStatementFormat, const QString& AContainerName,
                                          const QVariant& AValue) {
    if (!HasDB()) return;
    // The value goes into the statement as a quoted literal; the user picks one of several rows.
    TfrmRecordList list(QApplication::activeWindow());
    list.LoadRecords(Format(AStatementFormat, {VarToQuotedSQL(AValue)}));
    // The dialog appears only for two or more rows. With one row or none exec is skipped, and the
    // selected key alone decides whether to go on.
    if (list.GetRecordCount() > 1 && list.exec() != QDialog::Accepted) return;
    const QString value = list.GetSelectedKey();
    if (value.isEmpty()) return;
    // The chosen key becomes the container's only group. The list is local, so it must outlive the
    // call that takes its address.
    const QStringList group{value};
    OpenContainerEx(AContainerName, &group, nullptr, {});
}

// ---- One registration

TkvFormRegInfo::TkvFormRegInfo(TkvFormsImpl* ARegistry, const QString& AFormName)
    : FormName(AFormName), m_registry(ARegistry) {}

// A single grid counts by its dataset builder, because its form class can fall back to
// TfrmSingleGrid. A viewer needs no class here, since that is looked up on opening.
bool TkvFormRegInfo::IsRegistered() {
    if (Kind == fkSingleGrid) return DataSetBuilder != nullptr;
    return FormClass != nullptr || Kind == fkViewer;
}

// Builds a fresh set for each opening, so neither the caller's parameters nor DefaultParams are
// changed. The form name is written last and thus replaces any value under that key.
std::unique_ptr<TkvParams> TkvFormRegInfo::BuildParams(TkvParams* ACallerParams) const {
    auto params = std::make_unique<TkvParams>();
    if (ACallerParams) params->Assign(ACallerParams);
    params->Assign(&DefaultParams);
    params->SetValue(QStringLiteral("_FormName_"), FormName);
    return params;
}

// A named viewer class that cannot be found is reported and gives null; the default TfrmViewer is
// used only if no name is set.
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

// A class registered for the form takes precedence over the general TfrmSingleGrid. The user has
// already been told when this returns null, so callers just stop.
TkvFormClass TkvFormRegInfo::ResolveSingleGridClass() {
    if (FormClass) return FormClass;
    TkvFormClass grid = m_registry->DefaultFormClass(QStringLiteral("TfrmSingleGrid"));
    if (!grid) ShowFormsMessage(NotAvailable(QStringLiteral("The single-grid form"), FormName));
    return grid;
}

bool TkvFormRegInfo::OpenForm(const QString& AModuleCode, TkvParams* AParams) {
    const QString moduleCode = AModuleCode.isEmpty() ? ModuleCode : AModuleCode;
    // The module is loaded before Kind is tested, so the checks below see whatever the load
    // registers.
    if (!moduleCode.isEmpty() && !m_registry->LoadModule(moduleCode)) return false;
    if (Kind == fkNone) {
        ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(FormName));
        return false;
    }
    if (Kind == fkEditForm) {
        ShowFormsMessage(QStringLiteral("You are not allowed to create form %1 directly.").arg(FormName));
        return false;
    }
    // SingleInstance forces reuse even when a new instance was asked for. Modal dialogs skip the
    // search and are created each time.
    if (Kind != fkModalForm && (SingleInstance || !m_registry->GetCreationInfo()->NewInstance))
        if (QWidget* open = m_registry->FindOpenForm(FormName))
            return m_registry->ShowReusedForm(open, AParams);

    if (Kind == fkModalForm) {
        // Every kind checks the user's right, dialogs included.
        if (!m_registry->HasAccess(FormName, false)) return false;
        QObject* object = FormClass->newInstance();
        std::unique_ptr<TkvModalForm> dialog(qobject_cast<TkvModalForm*>(object));
        // After a failed cast the unique_ptr is empty and does not own the object, so it is
        // deleted by hand.
        if (!dialog) {
            delete object;
            return false;
        }
        dialog->setObjectName(FormName);
        dialog->SetFormName(FormName);
        dialog->exec();
        // True means that the dialog was shown, whichever way the user closed it.
        return true;
    }

    std::unique_ptr<TkvParams> params = BuildParams(AParams);
    // Must run before the form is created, because for a single grid it also puts the dataset into
    // params.
    const TkvFormClass formClass = ResolveMDIClass(params.get());
    if (!formClass) return false;
    TkvMDIForm* form = nullptr;
    return TkvMDIForm::CreateMDIForm(formClass, form, params.get());
}

// Shared by OpenForm and DockIntoContainer. Viewers and single grids look up their class, the
// other kinds use the registered FormClass, and null makes both callers return false.
TkvFormClass TkvFormRegInfo::ResolveMDIClass(TkvParams* AParams) {
    if (Kind == fkViewer) return ResolveViewerClass();
    if (Kind != fkSingleGrid) return FormClass;
    const TkvFormClass formClass = ResolveSingleGridClass();
    // In the MDI area and inside a container alike, the form needs its dataset.
    if (formClass) PutSingleGridParams(AParams);
    return formClass;
}

void TkvFormRegInfo::PutSingleGridParams(TkvParams* AParams) {
    AParams->SetValue(QStringLiteral("_SingleGridDetailFieldName_"), DetailFieldName);
    // Without a builder the detail field name is still passed, but no dataset. A builder that
    // returns null throws instead, before any form is created.
    if (!DataSetBuilder) return;
    QObject* dataSet = DataSetBuilder->BuildDataSet(FormName);
    if (!dataSet)
        throw Exception(QStringLiteral("Type of Dataset must be %1!").arg(QStringLiteral("TkvDataSet")));
    AParams->SetObject(QStringLiteral("_SingleGridFormDataSet_"), dataSet);
}

// The docking counterpart of OpenForm, without module loading or a search for an open instance. A
// wrong or null container throws, whereas a kind that cannot be docked gives a message and false.
bool TkvFormRegInfo::DockIntoContainer(QWidget* AContainer, QWidget* AHost, TkvParams* AParams) {
    auto* container = qobject_cast<TkvFormContainer*>(AContainer);
    if (!container)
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
    if (!formClass) return false;
    return TkvMDIForm::CreateDockedMDIForm(formClass, container, AHost, params.get());
}

} // namespace kv
