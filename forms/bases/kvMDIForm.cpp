/*
 * Creates MDI forms, free or docked, and carries the drill-down between a calling form and the
 * form it called. A new form reads its caller from the shared creation info in its constructor;
 * the create functions then name it, copy its parameters, load its layout, initialize it and show
 * it. While a call runs, the caller holds a calling control, is disabled and refuses to close. The
 * called form hands a value back through ReturnValue, and closing or destroying it releases the
 * caller, which is enabled and brought to the front again.
 */
#include "forms/bases/kvMDIForm.h"
#include "core/util/kvWaitCursor.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvNotifications.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace kv {

namespace {

// Throws instead of returning null, so the create functions have one error path. The inherits test
// is what makes the static_cast at the end valid.
TkvMDIForm* NewForm(TkvFormClass AClass) {
    if (!AClass || !AClass->inherits(&TkvMDIForm::staticMetaObject))
        throw Exception(QStringLiteral("Form %1 have to be class of %2 !")
                            .arg(AClass ? QString::fromLatin1(AClass->className()) : QString(),
                                 QStringLiteral("TkvMDIForm")));
    QObject* object = AClass->newInstance();
    if (!object) throw Exception(QStringLiteral("Class %1 cannot be created.").arg(AClass->className()));
    return static_cast<TkvMDIForm*>(object);
}

} // namespace

QWidget* FrameworkFormOf(QWidget* AWidget) {
    for (QWidget* w = AWidget; w; w = w->parentWidget())
        if (qobject_cast<TkvAdvancedForm*>(w)) return w;
    return nullptr;
}

TkvMDIForm::TkvMDIForm(QWidget* AParent) : TkvAdvancedForm(AParent) {
    // newInstance() passes no arguments, so the link to the caller comes from the creation info,
    // which must be filled in before the form is constructed.
    ReadCallerLink();
    if (IkvFormsSys* forms = FormsSys()) forms->RegisterOpenForm(this);
}

TkvMDIForm::~TkvMDIForm() {
    ReleaseCaller();
    if (IkvFormsSys* forms = FormsSys()) forms->UnregisterOpenForm(this);
}

void TkvMDIForm::ReadCallerLink() {
    IkvFormsSys* forms = FormsSys();
    if (!forms) return;
    TkvFormCreationInfo* info = forms->GetCreationInfo();
    m_called = info->InCall;
    m_contextView = info->ContextView;
    if (info->InCall) {
        m_caller = info->Caller;
        m_callerWidget = dynamic_cast<QWidget*>(info->Caller);
        m_returnField = info->FieldName;
    }
}

// Runs on an accepted close and again from the destructor. m_caller is cleared before the calls
// back, so the second run does nothing. Setting the calling control to null comes last because it
// enables and raises the caller.
void TkvMDIForm::ReleaseCaller() {
    if (!m_caller || !m_callerWidget) return;
    IkvCallerForm* caller = m_caller;
    m_caller = nullptr;
    caller->ReleaseCalledForm(this);
    caller->SetCallingControl(nullptr);
}

// A docked Items becomes Items_IF and gets no instance number. A free one stays Items, or becomes
// Items_1 when another open form has that name. The settings section drops both endings, so these
// forms share one section.
void TkvMDIForm::ApplyName(const QString& AFormName, bool ADocked, bool ANewInstance) {
    m_formName = AFormName;
    if (ADocked) {
        setObjectName(AFormName + QStringLiteral("_IF"));
        return;
    }
    setObjectName(InstanceName(AFormName, this, m_instanceNumber, ANewInstance));
}

bool TkvMDIForm::CreateMDIForm(TkvFormClass AClass, TkvMDIForm*& AForm, TkvParams* AParams,
                               bool ANewInstance) {
    AForm = nullptr;
    const QString formName = AParams ? AParams->GetValue(QStringLiteral("_FormName_")).toString() : QString();
    IkvForms* forms = Forms();
    // Without the right to the form the opening ends here, before anything is created; this
    // function shows no message of its own.
    if (forms && !forms->HasAccess(formName, false)) return false;
    TkvWaitCursor wait;
    TkvMDIForm* form = nullptr;
    try {
        form = NewForm(AClass);
        form->ApplyName(formName, false, ANewInstance);
        if (IkvFormsSys* sys = FormsSys())
            if (IkvFormRegInfo* reg = sys->GetFormRegInfo(formName)) form->m_viewID = reg->GetViewID();
        form->m_params = std::make_unique<TkvParams>();
        form->m_params->Assign(AParams);
        // Needs m_params filled. It also comes before Initialize, so the layout store and the
        // loaded layout are there when the descendant's code runs.
        form->ApplyCreationParams();
        form->Initialize(form->m_params.get());
        QString caption = forms ? forms->GetFormCaption(formName) : formName;
        if (form->m_instanceNumber > 0) caption += QStringLiteral(" (%1)").arg(form->m_instanceNumber);
        // The number is added first, then the caller's caption goes in front: a caller Orders and
        // a second Items window give "Orders - Items (1)".
        if (form->m_caller) caption = form->m_caller->GetCallerCaption() + QStringLiteral(" - ") + caption;
        form->setWindowTitle(caption);
        if (forms) forms->LocalizeForm(form, formName, 0, QString());
        ShowAsMdiChild(form);
        if (form->m_caller) form->m_caller->SetCalledForm(form);
    } catch (const Exception& e) {
        if (form) {
            // With m_caller null, the destructor's ReleaseCaller returns at once.
            form->m_caller = nullptr; // the caller is told by the registry's clean-up
            delete form;
        }
        // A form that ends its own creation (the silent abort) has said why, or needs not.
        if (!dynamic_cast<const kvp::Abort*>(&e)) ShowFormsMessage(e.message());
        return false;
    }
    AForm = form;
    return true;
}

bool TkvMDIForm::CreateDockedMDIForm(TkvFormClass AClass, TkvFormContainer* AContainer, QWidget* AHost,
                                     TkvParams* AParams) {
    const QString formName = AParams ? AParams->GetValue(QStringLiteral("_FormName_")).toString() : QString();
    TkvMDIForm* form = nullptr;
    try {
        form = NewForm(AClass);
        form->m_container = AContainer;
        form->ApplyName(formName, true);
        if (IkvFormsSys* sys = FormsSys())
            if (IkvFormRegInfo* reg = sys->GetFormRegInfo(formName)) form->m_viewID = reg->GetViewID();
        form->m_params = std::make_unique<TkvParams>();
        form->m_params->Assign(AParams);
        form->ApplyCreationParams();
        // The form is placed in its host before Initialize, while a free form gets its MDI window
        // only afterwards. A host without a layout is given one without margins, so the form fills
        // it.
        if (AHost) {
            if (!AHost->layout()) {
                auto* layout = new QVBoxLayout(AHost);
                layout->setContentsMargins(0, 0, 0, 0);
            }
            AHost->layout()->addWidget(form);
        }
        form->Initialize(form->m_params.get());
        if (IkvForms* forms = Forms()) forms->LocalizeForm(form, formName, 0, QString());
        if (AContainer) AContainer->SetInnerForm(formName, form);
        // The caller is given the container rather than the inner form, since the container is the
        // window that stands for the call.
        if (form->m_caller)
            form->m_caller->SetCalledForm(AContainer ? static_cast<QWidget*>(AContainer) : form);
        form->show();
    } catch (const Exception& e) {
        if (form) {
            form->m_caller = nullptr;
            delete form;
        }
        if (!dynamic_cast<const kvp::Abort*>(&e)) ShowFormsMessage(e.message());
        return false;
    }
    return true;
}

// The context filter values are read before the views and the layout are loaded, and the store is
// made before both loads.
void TkvMDIForm::ApplyCreationParams() {
    if (m_contextView) {
        m_contextDefaultFilter = m_params->GetValue(QStringLiteral("CtxDefaultFilter"));
        m_contextFilterText = m_params->GetValue(QStringLiteral("CtxFilterText")).toString();
    }
    m_storage = MakeFormLayoutStore(this);
    LoadContextViews();
    LoadLayout();
}

// Without parameters the form is only shown again, with its present content.
bool TkvMDIForm::ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) {
    if (AParams) {
        m_params->Assign(AParams);
        Initialize(AParams);
    }
    show();
    return true;
}

void TkvMDIForm::Notify(const QString& AEvent, QObject* AParam) {
    // New parameters initialize the open form again. The event still goes on to the base, which
    // emits notified() for it too.
    if (AEvent == kvnCallInitialization) {
        if (auto* params = dynamic_cast<TkvParams*>(AParam)) {
            m_params->Assign(params);
            Initialize(params);
        }
    }
    TkvAdvancedForm::Notify(AEvent, AParam);
}

void TkvMDIForm::CloseForm() {
    if (m_container) {
        // A docked form closes with the whole window of its container. The close can still be
        // refused by CloseQuery.
        m_container->FrameWindow()->close();
        return;
    }
    FrameWindow()->close();
}

bool TkvMDIForm::CloseQuery() {
    // A form that waits for a form it called stays open.
    if (m_callingControl) return false;
    return CheckUnsavedChanges(true);
}

void TkvMDIForm::closeEvent(QCloseEvent* AEvent) {
    TkvAdvancedForm::closeEvent(AEvent);
    // A refused close must keep the link, because the form stays open and can still return a
    // value.
    if (AEvent->isAccepted()) ReleaseCaller();
}

// A control marks the start of a call and disables the form, or its whole container when docked;
// null ends the call and enables it.
void TkvMDIForm::SetCallingControl(QWidget* AControl) {
    const bool wasCalling = m_callingControl != nullptr;
    m_callingControl = AControl;
    QWidget* target = m_container ? static_cast<QWidget*>(m_container.data()) : this;
    target->setEnabled(AControl == nullptr);
    // Only the end of a running call brings the window to the front, so passing null to a form
    // that is not calling does not take the focus.
    if (wasCalling && !AControl) {
        QWidget* frame = m_container ? m_container->FrameWindow() : FrameWindow();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        frame->raise();
        frame->activateWindow();
    }
}

// False means that the value was refused and the called form should stay open. When there is
// nothing to fill, such as no calling control or no key field, the result is true and the called
// form may close.
bool TkvMDIForm::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    QWidget* control = m_callingControl;
    if (!HasTools() || !control || !ASource) return true;
    // The list is read again first, so that a record just added in the called form can be found by
    // the locate below.
    Tools()->RequeryLookup(control);
    kvdata::Field* key = Tools()->GetLookupKeyField(control, false);
    if (!key) return true;
    const QVariant value = ASource->GetFieldValue(AFieldName);
    kvdata::DataSet* list = Tools()->GetLookupDataSet(control);
    if (!list) return true;
    if (ACheck) {
        kvdata::Field* listKey = Tools()->GetLookupKeyField(control, true);
        // A list without a key field refuses the value as well, since it cannot be checked.
        if (!listKey || !list->locate(listKey->fieldName(), value)) {
            ShowFormsMessage(
                QStringLiteral("Selected record is not allowed to be related to current field."));
            return false;
        }
    }
    kvdata::DataSet* target = key->dataSet();
    // The field's dataset must be in an edit state before the value is set; an insert or edit
    // already under way is left as it is.
    if (target && target->isActive() && !target->isEditingOrInserting()) target->edit();
    key->setValue(value);
    return true;
}

QString TkvMDIForm::GetCallerCaption() {
    if (m_container) return m_container->windowTitle();
    return windowTitle();
}

void TkvMDIForm::SetCalledForm(QWidget* AForm) {
    // The first called form is kept until it is released; a later one does not replace it.
    if (!m_calledForm) m_calledForm = AForm;
}

void TkvMDIForm::ReleaseCalledForm(QWidget* AForm) {
    if (m_calledForm == AForm) m_calledForm = nullptr;
}

// Follows the chain of calls to its end: if A called B and B called C, asking A gives C. A called
// widget outside the chain interface is passed over, and this form is the answer.
QWidget* TkvMDIForm::GetTopForm() {
    if (m_calledForm)
        if (auto* chain = dynamic_cast<IkvFormChain*>(m_calledForm.data())) return chain->GetTopForm();
    return this;
}

void TkvMDIForm::ReturnValueToCaller() {
    // Unsaved changes are settled first, so a user who cancels there neither returns a value nor
    // closes the form.
    if (!CheckUnsavedChanges(true)) return;
    if (m_caller && m_callerWidget && !m_returnField.isEmpty()) {
        QString field = m_returnField;
        IkvAbstractData* data = CreateAbstractData(GetToolBarDataSet(), field);
        if (data) {
            bool accepted = false;
            {
                TkvWaitCursor wait;
                accepted = m_caller->ReturnValue(data, field, true);
            }
            // The caller refused the record, so the form stays open for another choice. Without a
            // caller or a return field the method simply closes the form.
            if (!accepted) return;
        }
    }
    CloseForm();
}

void TkvMDIForm::UpdateReturnValueAction() {
    IkvToolBar* bar = ActiveToolBar();
    IkvAction* action = bar ? bar->GetReturnValueAction() : nullptr;
    if (!action) return;
    // A caller that has gone takes no value any more.
    if (!m_caller || !m_callerWidget || m_contextView) {
        action->SetVisible(false);
        action->SetEnabled(false);
        return;
    }
    // The record handed back: the bar's dataset; a tree whose bar binds none offers the form's
    // own record view.
    bool hasRecord = false;
    if (kvdata::DataSet* ds = GetToolBarDataSet()) {
        hasRecord = ds->isActive() && !ds->isEmpty();
    } else if (IkvAbstractData* data = GetAbstractData()) {
        hasRecord = !data->IsEmpty();
    }
    action->SetVisible(true);
    // The action stays visible but disabled while the list is empty or the call named no field to
    // return.
    action->SetEnabled(!m_returnField.isEmpty() && hasRecord);
}

QWidget* TkvMDIForm::PreviewGrid(QWidget* AGrid) {
    return PreviewGridControl(AGrid);
}

void TkvMDIForm::ExportLayout() {
    if (m_storage) m_storage->ExportToFile();
}

void TkvMDIForm::ImportLayout() {
    // The layout is applied to the open form only when the import succeeded.
    if (m_storage && m_storage->ImportFromFile()) LoadLayout();
}

} // namespace kv
