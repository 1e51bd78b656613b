/*
 * Gives the form registry its context-help callback and its default single-grid class; the class
 * goes in as a meta-object, so no form is created here.
 */
#include "forms/dialogs/kvInstallDialogs.h"

#include "forms/dialogs/kvHelpForm.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormRegistry.h"

namespace kv {

void InstallContextHelp(TkvFormRegistry& ARegistry) {
    ARegistry.SetContextHelp(
        [](bool AFromKeyboard, const QPoint& AClickedAt) { ShowContextHelp(AFromKeyboard, AClickedAt); });
}

void InstallSingleGrid(TkvFormRegistry& ARegistry) {
    ARegistry.SetDefaultFormClass(QStringLiteral("TfrmSingleGrid"), &TfrmSingleGrid::staticMetaObject);
}

} // namespace kv
