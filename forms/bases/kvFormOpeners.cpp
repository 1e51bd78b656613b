/*
 * Supplies the registry with three functions that make a form from its class: run as a modal
 * dialog, opened in the MDI area or docked into a container.
 */
#include "forms/bases/kvFormOpeners.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/registry/kvFormRegistry.h"

#include <memory>

namespace kv {

namespace {

bool RunModal(TkvFormClass AClass, const QString& AFormName) {
    QObject* object = AClass->newInstance();
    std::unique_ptr<TkvModalForm> dialog(qobject_cast<TkvModalForm*>(object));
    // An object of another class was not taken over by the smart pointer, so it is deleted here.
    if (!dialog) {
        delete object;
        return false;
    }
    dialog->setObjectName(AFormName);
    dialog->SetFormName(AFormName);
    dialog->exec();
    // True says that the dialog ran, not that the user accepted it.
    return true;
}

bool OpenMDI(TkvFormClass AClass, TkvParams* AParams, bool ANewInstance) {
    TkvMDIForm* form = nullptr;
    return TkvMDIForm::CreateMDIForm(AClass, form, AParams, ANewInstance);
}

bool Dock(TkvFormClass AClass, QWidget* AContainer, QWidget* AHost, TkvParams* AParams) {
    return TkvMDIForm::CreateDockedMDIForm(AClass, qobject_cast<TkvFormContainer*>(AContainer), AHost,
                                           AParams);
}

} // namespace

void InstallFormOpeners(TkvFormRegistry& ARegistry) {
    ARegistry.SetFormOpeners({RunModal, OpenMDI, Dock});
}

} // namespace kv
