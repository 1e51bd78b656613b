/*
 * Opens, runs and closes a window that hosts several registered forms. CreateFormContainer drives
 * the opening in a fixed order: name, parameters, call context, one entry per registered inner
 * form, then the kind's own building and first showing. Each later step reads what an earlier one
 * stored, so the order matters. The entries in m_innerForms are then the shared state: lookups,
 * activation, the close question and the teardown walk them. If the window was opened as a call
 * from another form, the captured call is put back into the forms system's creation info just
 * around the creation or activation of the inner form it aims at.
 */
#include "forms/containers/kvFormContainer.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvLayoutSeam.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/registry/kvFormsStatements.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv {

QString TkvIFInfo::FormName() const {
    return Registration ? Registration->GetFormName() : QString();
}

TkvFormContainer::TkvFormContainer(QWidget* AParent) : TkvAdvancedForm(AParent) {
    // Paired with UnregisterOpenForm in the destructor, so a container that fails to open is also
    // taken off the list when it is deleted.
    if (IkvFormsSys* forms = FormsSys()) forms->RegisterOpenForm(this);
    // Clicking into an inner form makes it the active one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        // Deleting a form can move the focus, so the handler stays quiet during destruction. Focus
        // outside this container leaves the active form as it was.
        if (m_destroying || !ANow || !isAncestorOf(ANow)) return;
        for (const auto& entry : m_innerForms)
            if (entry->Form && entry->Form->isAncestorOf(ANow) && entry->Form != m_activeForm) {
                // Goes through the virtual method, so a kind that overrides SetActiveForm also
                // learns of a change made by a click.
                SetActiveForm(entry->Form);
                return;
            }
    });
}

TkvFormContainer::~TkvFormContainer() {
    // Must come before the deletions below, because the focus handler is still connected and would
    // otherwise walk the entries while their forms are going.
    m_destroying = true;
    m_activeForm = nullptr;
    // The forms go in reverse order and while this object is still a whole container, not later as
    // child widgets of the base. Form is a QPointer, so one already deleted by closeEvent reads as
    // null and is skipped.
    for (auto it = m_innerForms.rbegin(); it != m_innerForms.rend(); ++it)
        if ((*it)->Form) delete (*it)->Form.data();
    // Ends the link that CaptureCallContext made with SetCalledForm.
    if (m_caller) m_caller->ReleaseCalledForm(this);
    if (IkvFormsSys* forms = FormsSys()) forms->UnregisterOpenForm(this);
}

QString TkvFormContainer::GetSettingsSection() const {
    // Until ApplyName has run, m_name is empty and the section is derived from the object name.
    return m_name.isEmpty() ? SettingsSectionOfName(objectName()) : m_name;
}

// m_name keeps the plain name, under which the inner forms are looked up, while the object name is
// the one InstanceName gives this instance. The number -1 marks a container not yet named.
void TkvFormContainer::ApplyName(const QString& AName, bool ANewInstance) {
    if (m_instanceNumber != -1) return; // a container is named once
    m_name = AName;
    setObjectName(InstanceName(AName, this, m_instanceNumber, ANewInstance));
}

// Takes over the call waiting in the shared creation info. The parameters must already be
// assigned, because the target form's name comes from cp_ActiveInnerForm; an empty target means
// the master.
void TkvFormContainer::CaptureCallContext() {
    IkvFormsSys* forms = FormsSys();
    if (!forms) return;
    TkvFormCreationInfo* info = forms->GetCreationInfo();
    m_inCall = info->InCall;
    if (!info->InCall) return;
    m_contextView = info->ContextView;
    m_targetFormName = m_params.GetValue(QStringLiteral("cp_ActiveInnerForm")).toString();
    m_fieldName = info->FieldName;
    m_caller = info->Caller;
    if (m_caller) m_caller->SetCalledForm(this);
    // The context now lives in this container. Left in the shared info, it would be picked up by
    // the next form created, whether or not the call was meant for it.
    info->ResetCall();
}

// Gives each registered inner form its parameters and must run after ApplyName, since the
// registrations are looked up by section. A bag whose FormName matches goes to that form; the
// others share the first non-empty bag without a name. With bags "A" and an unnamed one, and forms
// A, B and C, A gets its own and B and C share m_commonParams.
void TkvFormContainer::DistributeInnerParams(const QList<TkvParams*>& AInnerParams) {
    m_commonParams.reset();
    bool commonSought = false;
    IkvFormsSys* forms = FormsSys();
    const int count = forms ? forms->GetInnerFormCount(GetSettingsSection()) : 0;
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<TkvIFInfo>();
        entry->Registration = forms->GetInnerFormInfo(GetSettingsSection(), i);
        const QString formName = entry->FormName();
        for (TkvParams* bag : AInnerParams) {
            if (bag && bag->FormName.compare(formName, Qt::CaseInsensitive) == 0) {
                entry->OwnParams = std::make_unique<TkvParams>();
                entry->OwnParams->Assign(bag);
                break;
            }
        }
        if (!entry->OwnParams) {
            if (!m_commonParams && !commonSought) {
                // Remembers a search that found nothing as well, so the bags are not gone through
                // again for each further form.
                commonSought = true;
                for (TkvParams* bag : AInnerParams) {
                    if (bag && !bag->IsEmpty() && bag->FormName.isEmpty()) {
                        m_commonParams = std::make_unique<TkvParams>();
                        m_commonParams->Assign(bag);
                        break;
                    }
                }
            }
            // Stays null if there is no unnamed bag; GetParams then returns null for this entry.
            // The pointer is borrowed from m_commonParams, which has to live as long as the
            // entries.
            entry->SharedParams = m_commonParams.get();
        }
        m_innerForms.push_back(std::move(entry));
    }
}

bool TkvFormContainer::CreateFormContainer(TkvFormClass AClass, const QString& AName, TkvParams* AParams,
                                           const QList<TkvParams*>& AInnerParams, bool ANewInstance) {
    TkvWaitCursor wait;
    TkvFormContainer* form = nullptr;
    bool result = false;
    try {
        // newInstance needs a Q_INVOKABLE constructor and gives null without one. That null, like
        // a null class, fails the cast below and ends in the same message as a wrong class.
        QObject* object = AClass ? AClass->newInstance() : nullptr;
        form = qobject_cast<TkvFormContainer*>(object);
        if (!form) {
            // The cleanup at the end knows only form, which is null here, so the foreign object
            // has to be freed on the spot.
            delete object;
            throw Exception(QStringLiteral("Form %1 must be class of %2 !")
                                .arg(AName, QStringLiteral("TkvFormContainer")));
        }
        // Id and caption; a container without a caption in this language keeps its id.
        if (HasDB()) {
            std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
                Format(formsql::ContainerCaption, {HasApp() ? App()->GetLangID() : 0, VarToQuotedSQL(AName)}),
                false, true));
            ds->open();
            if (!ds->eof()) {
                form->m_containerID = ds->fieldByName(QStringLiteral("cnsID")).asString();
                form->m_caption = ds->fieldByName(QStringLiteral("lntShortText")).asString();
            }
        }
        form->ApplyName(AName, ANewInstance);
        if (AParams) form->m_params.Assign(AParams);
        // IsGroupIncluded reads this when forms are admitted, so it has to be set before
        // BuildContainer.
        form->m_includedGroups = form->m_params.GetValue(QStringLiteral("_SysIncludedGroups_"));
        form->CaptureCallContext();
        form->DistributeInnerParams(AInnerParams);
        if (form->BuildContainer()) {
            if (form->ShowCurrentForm(false)) {
                QString caption = form->m_caption;
                if (form->m_caller) {
                    // A called container is titled after its caller: with caller caption "Orders"
                    // and own caption "Lines" the title is "Orders - Lines". A context view takes
                    // its own part from the _FormCaption_ parameter. The instance number is added
                    // only without a caller, as in "Orders (2)".
                    const QString own =
                        form->m_contextView
                            ? form->m_params.GetValue(QStringLiteral("_FormCaption_")).toString()
                            : form->m_caption;
                    caption = form->m_caller->GetCallerCaption() + QStringLiteral(" - ") + own;
                } else if (form->m_instanceNumber > 0) {
                    caption += QStringLiteral(" (%1)").arg(form->m_instanceNumber);
                }
                form->setWindowTitle(caption);
                ShowAsMdiChild(form);
                result = true;
            }
        }
    } catch (const Exception& e) {
        ShowFormsMessage(e.message());
        result = false;
    }
    if (!result && form) delete form; // never shown: freed at once, its inner forms with it
    return result;
}

TkvIFInfo* TkvFormContainer::GetInnerInfo(int AIndex) const {
    return AIndex >= 0 && AIndex < GetInnerFormCount() ? m_innerForms[size_t(AIndex)].get() : nullptr;
}

TkvIFInfo* TkvFormContainer::FindInnerInfo(const QString& AFormName) const {
    for (const auto& entry : m_innerForms)
        if (entry->FormName().compare(AFormName, Qt::CaseInsensitive) == 0) return entry.get();
    return nullptr;
}

void TkvFormContainer::SetInnerForm(const QString& AFormName, TkvMDIForm* AForm) {
    if (TkvIFInfo* entry = FindInnerInfo(AFormName)) entry->Form = AForm;
}

// Index of the entry named in cp_ActiveInnerForm, or -1 if no target was given or no entry bears
// that name.
int TkvFormContainer::GetStartIndex() const {
    const QVariant target = m_params.GetValue(QStringLiteral("cp_ActiveInnerForm"));
    if (VarIsClear(target)) return -1;
    for (int i = 0; i < GetInnerFormCount(); ++i)
        if (m_innerForms[size_t(i)]->FormName().compare(target.toString(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A value that is not a list means no restriction, so every group is in. An empty list is a
// restriction and lets no group in.
bool TkvFormContainer::IsGroupIncluded(const QString& AGroup) const {
    if (m_includedGroups.typeId() != QMetaType::QStringList &&
        m_includedGroups.typeId() != QMetaType::QVariantList)
        return true;
    for (const QVariant& group : m_includedGroups.toList())
        if (group.toString().compare(AGroup, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TkvFormContainer::IsInnerFormAllowed(IkvInnerFormRegInfo* ARegistration) const {
    if (!ARegistration || !IsGroupIncluded(ARegistration->GetGroup())) return false;
    auto* inner = dynamic_cast<TkvInnerFormRegInfo*>(ARegistration);
    // A form with a module code counts as creatable before its class is registered, because
    // CreateInnerForm loads the module first.
    const bool canCreate =
        (inner && !inner->ModuleCode.isEmpty()) ||
        (ARegistration->GetFormRegInfo() && ARegistration->GetFormRegInfo()->IsRegistered());
    if (!canCreate) return false;
    IkvForms* forms = Forms();
    return !forms || forms->HasAccess(ARegistration->GetFormName(), true);
}

// Hands the captured call to one inner form: the named target, or the master if no target was
// named. For other forms the shared info is left alone, so they open as ordinary forms.
void TkvFormContainer::PrepareCreationInfo(IkvInnerFormRegInfo* ARegistration) {
    IkvFormsSys* forms = FormsSys();
    if (!forms || !m_inCall || !ARegistration) return;
    const bool aimed = m_targetFormName.isEmpty()
                           ? ARegistration->IsMaster()
                           : m_targetFormName.compare(ARegistration->GetFormName(), Qt::CaseInsensitive) == 0;
    if (!aimed) return;
    TkvFormCreationInfo* info = forms->GetCreationInfo();
    info->InCall = true;
    info->ContextView = m_contextView;
    info->Caller = m_caller;
    info->FieldName = m_fieldName;
}

void TkvFormContainer::ResetCreationInfo() {
    if (IkvFormsSys* forms = FormsSys()) forms->GetCreationInfo()->ResetCall();
}

bool TkvFormContainer::CreateInnerForm(TkvIFInfo* AEntry) {
    if (!AEntry || !AEntry->Registration) return false;
    auto* inner = dynamic_cast<TkvInnerFormRegInfo*>(AEntry->Registration);
    // The module has to be loaded before the form's registration is asked for below, since loading
    // it may be what makes the form creatable.
    if (TkvFormRegistry* registry = TkvFormRegistry::Instance();
        registry && inner && !inner->ModuleCode.isEmpty())
        registry->LoadModule(inner->ModuleCode);
    PrepareCreationInfo(AEntry->Registration);
    bool result = false;
    {
        // Clears the call even if docking throws, so it cannot leak into a form created later.
        kvp::ScopeExit resetInfo([&] { ResetCreationInfo(); });
        IkvFormRegInfo* reg = AEntry->Registration->GetFormRegInfo();
        result = reg && reg->DockIntoContainer(this, AEntry->Host, AEntry->GetParams());
    }
    return result;
}

bool TkvFormContainer::ActivateInnerForm(TkvIFInfo* AEntry, bool AKeepPosition) {
    if (!AEntry || !AEntry->Form) return false;
    PrepareCreationInfo(AEntry->Registration);
    const bool result = AEntry->Form->ReinitializeAndShow(AEntry->GetParams(), AKeepPosition);
    ResetCreationInfo();
    // The form becomes the active one even if reinitializing it failed; the caller learns of the
    // failure from the result.
    SetActiveForm(AEntry->Form);
    return result;
}

void TkvFormContainer::SetActiveForm(TkvMDIForm* AForm) {
    m_activeForm = AForm;
}

void TkvFormContainer::Notify(const QString& AEvent, QObject* AParam) {
    if (m_activeForm) m_activeForm->Notify(AEvent, AParam);
    TkvAdvancedForm::Notify(AEvent, AParam);
}

QWidget* TkvFormContainer::GetTopForm() {
    // If the active form was itself opened from a control, the question is passed on to it;
    // otherwise the container is the top.
    if (m_activeForm && m_activeForm->GetCallingControl()) return m_activeForm->GetTopForm();
    return this;
}

// Stops at the first inner form that was opened from a control or does not pass its check for
// unsaved changes; the forms after it are not asked.
bool TkvFormContainer::CloseQuery() {
    for (const auto& entry : m_innerForms)
        if (entry->Form && (entry->Form->GetCallingControl() || !entry->Form->CheckUnsavedChanges(true)))
            return false;
    return TkvAdvancedForm::CloseQuery();
}

void TkvFormContainer::closeEvent(QCloseEvent* AEvent) {
    TkvAdvancedForm::closeEvent(AEvent);
    // The base may refuse the close, and then the inner forms must stay alive.
    if (!AEvent->isAccepted()) return;
    TkvFormRegistry* registry = TkvFormRegistry::Instance();
    // Brackets the deletions, so that the main form is updated once for all of them.
    if (registry) registry->BeginMainFormUpdate();
    m_activeForm = nullptr;
    for (auto it = m_innerForms.rbegin(); it != m_innerForms.rend(); ++it)
        if ((*it)->Form) delete (*it)->Form.data();
    if (registry) registry->EndMainFormUpdate();
}

void TkvFormContainer::LoadPlacement() {
    // The base placement comes first, so the stored arrangement is applied to a window that
    // already has its size.
    TkvAdvancedForm::LoadPlacement();
    if (m_containerID.isEmpty()) return;
    const QString text = LoadContainerLayout(m_containerID);
    if (!text.isEmpty()) ApplyLayoutText(text);
}

void TkvFormContainer::SaveLayout() {
    if (m_containerID.isEmpty()) return;
    SaveContainerLayout(m_containerID, LayoutText());
}

} // namespace kv
