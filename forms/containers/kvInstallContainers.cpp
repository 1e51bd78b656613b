/*
 * Connects the container classes to the registry, which opens them by number, and reports to a
 * container when it becomes or stops being the active window.
 */
#include "forms/containers/kvInstallContainers.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/registry/kvFormRegistry.h"

#include <QPointer>

namespace kv {

namespace {

TkvContainerOpener KindOf(const QMetaObject* AKind) {
    // Captures a pointer to a static meta-object, which lives as long as the program, so the
    // opener may be kept for any time.
    return [AKind](const QString& AName, TkvParams* AParams, const QList<TkvParams*>& AInnerParams,
                   bool ANewInstance) {
        return TkvFormContainer::CreateFormContainer(AKind, AName, AParams, AInnerParams, ANewInstance);
    };
}

} // namespace

void InstallContainerKinds(TkvFormRegistry& ARegistry) {
    ARegistry.SetContainerKind(1, KindOf(&TfrmMasterDetailContainer::staticMetaObject));
    ARegistry.SetContainerKind(2, KindOf(&TfrmComboContainer::staticMetaObject));
    ARegistry.SetContainerKind(3, KindOf(&TfrmPaginalContainer::staticMetaObject));
    ARegistry.SetContainerKind(4, KindOf(&TfrmDockContainer::staticMetaObject));
    // Tells the container that was active that it no longer is, and a newly active one that it is.
    ARegistry.SetActiveFormTracker([tracked = QPointer<TkvFormContainer>()](QWidget* AForm) mutable {
        if (AForm == tracked.data()) return;
        if (tracked) tracked->ContainerActivated(false);
        // A form that is not a container gives null here, so the old container is told it is
        // inactive and nothing is activated.
        tracked = qobject_cast<TkvFormContainer*>(AForm);
        if (tracked) tracked->ContainerActivated(true);
    });
}

} // namespace kv
