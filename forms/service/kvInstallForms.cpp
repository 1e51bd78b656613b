/*
 * Publishes a forms service on the application socket, then attaches the stores, the single grid,
 * the viewer and the area to it.
 */
#include "forms/service/kvInstallForms.h"

#include "forms/dialogs/kvInstallDialogs.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/stores/kvInstallStores.h"
#include "forms/viewer/kvViewer.h"

namespace kv {

TkvFormsImpl* InstallForms(QMdiArea* AArea) {
    if (Forms()) return nullptr;
    auto* forms = new TkvFormsImpl;
    AppSocket()->RegisterForms(forms);
    // Unless the socket now returns this very object, nothing is installed.
    if (Forms() != forms) {
        delete forms;
        return nullptr;
    }
    InstallFormStores();
    InstallSingleGrid(*forms);
    InstallViewer(forms);
    forms->SetMdiArea(AArea);
    return forms;
}

} // namespace kv
