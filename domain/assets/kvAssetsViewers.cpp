/*
 * Hands the viewer classes of the assets to the form registry as meta-objects, without creating a
 * viewer.
 */
#include "domain/assets/kvAssetsViewers.h"

#include "core/interfaces/kvFormInterfaces.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCatItemViewer.h"
#include "domain/assets/kvCatSourceViewer.h"
#include "domain/assets/kvCirLogViewer.h"
#include "domain/assets/kvProdLineTableViewer.h"
#include "domain/assets/kvProdLineViewer.h"
#include "domain/assets/kvResourceViewer.h"

namespace kv {

// No name is passed along, unlike with the edit forms, so the meta-object is all the registry gets
// to tell the classes apart. It has to run before a viewer is looked up there; a null registry is
// skipped.
void RegisterAssetsViewers(IkvForms* AForms) {
    if (!AForms) return;
    AForms->RegisterViewerClass(&TfrmProdLineViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmCatGroupViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmSubjectsTreeViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmCatLocationsViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmCatSourceViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmProdLineTableViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmCirLogViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmResourceViewer::staticMetaObject);
    AForms->RegisterViewerClass(&TfrmCatItemViewer::staticMetaObject);
}

} // namespace kv
