/*
 * Gives a docked edit form its name, its stored layout and its link to the viewer around it. The
 * name, taken from the component or the class, is the key for both the localized texts and the
 * form id of the layout. Initialize makes the layout store, so the layout calls have no store to
 * work on before it has run. Drill-down calls keep no state here: they go to the host, which is
 * looked up anew each time.
 */
#include "forms/bases/kvEditForm.h"

#include "controls/base/kvComponents.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSource.h"

#include <QRegularExpression>

namespace kv {

TkvEditForm::TkvEditForm(QWidget* AHost) : QWidget(AHost) {
    SetComponentOwner(this);
}

void TkvEditForm::WatchEditState(kvdata::DataSource* ASource) {
    if (ASource) connect(ASource, &kvdata::DataSource::stateChanged, this, &TkvEditForm::EditStateChanged);
}

// Takes the nearest framework form above. When that one is not a TkvMDIForm the result is null and
// the search goes no further, so the calls below test it.
TkvMDIForm* TkvEditForm::Host() const {
    return qobject_cast<TkvMDIForm*>(parentWidget() ? FrameworkFormOf(parentWidget()) : nullptr);
}

QString TkvEditForm::GetFormName() const {
    // Without a component name, a class kv::TkvItemEdit gives kvItemEdit. A component named
    // ItemEdit_2 gives ItemEdit, so numbered instances share their texts and layouts.
    if (objectName().isEmpty())
        return QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1).mid(1);
    QString name = objectName();
    static const QRegularExpression instance(QStringLiteral("_\\d+$"));
    name.remove(instance);
    return name;
}

bool TkvEditForm::Initialize() {
    m_storage = MakeFormLayoutStore(this);
    if (!SkipLocalization())
        if (IkvForms* forms = Forms()) forms->LocalizeForm(this, GetFormName(), 0, QString());
    return true;
}

QString TkvEditForm::LayoutObjectID() const {
    IkvForms* forms = Forms();
    return forms ? forms->GetFormID(GetFormName()) : QString();
}

void TkvEditForm::LoadLayout() {
    const QString id = LayoutObjectID();
    if (!id.isEmpty() && m_storage) m_storage->LoadStore(id, 0, QString());
}

void TkvEditForm::SaveLayout() {
    const QString id = LayoutObjectID();
    // A missing form id is told to the user only when saving; loading and deleting then do
    // nothing.
    if (id.isEmpty()) {
        ShowFormsMessage(
            QStringLiteral("Current form hasn't record in the database. Settings cannot be saved."));
        return;
    }
    if (m_storage) m_storage->SaveStore(id, 0, QString());
}

void TkvEditForm::DeleteLayout() {
    const QString id = LayoutObjectID();
    if (!id.isEmpty() && m_storage) m_storage->DeleteStore(id, 0, QString());
}

void TkvEditForm::Notify(const QString& AEvent, QObject* AParam) {
    bool handled = false;
    HandleNotify(AEvent, AParam, handled);
}

QWidget* TkvEditForm::GetCallingControl() {
    TkvMDIForm* host = Host();
    return host ? host->GetCallingControl() : nullptr;
}

void TkvEditForm::SetCallingControl(QWidget* AControl) {
    if (TkvMDIForm* host = Host()) host->SetCallingControl(AControl);
}

bool TkvEditForm::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    TkvMDIForm* host = Host();
    if (!host) return false;
    QWidget* control = host->GetCallingControl();
    LookupStateChanged(control, true);
    // The destructor reports false for the same control once the host has answered, and also when
    // the host throws.
    struct CloseUp {
        TkvEditForm* form;
        QWidget* control;
        ~CloseUp() { form->LookupStateChanged(control, false); }
    } closeUp{this, control};
    return host->ReturnValue(ASource, AFieldName, ACheck);
}

QString TkvEditForm::GetCallerCaption() {
    TkvMDIForm* host = Host();
    return host ? host->GetCallerCaption() : windowTitle();
}

void TkvEditForm::SetCalledForm(QWidget* AForm) {
    if (TkvMDIForm* host = Host()) host->SetCalledForm(AForm);
}

void TkvEditForm::ReleaseCalledForm(QWidget* AForm) {
    if (TkvMDIForm* host = Host()) host->ReleaseCalledForm(AForm);
}

} // namespace kv
