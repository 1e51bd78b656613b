#pragma once
// The record edit forms of the machinery tree and the catalogue trees, registered by name for the
// viewers' edit sheets; the assets' MDI forms; the classes of the assets' single grids.
#include <QMetaObject>
#include <QString>

namespace kv {

class IkvForms;

void RegisterAssetsEditors(IkvForms* AForms);
// The administrator's MDI forms of the plant's reference data.
void RegisterAssetsMDIForms(IkvForms* AForms);
// The class of a single-grid form of the assets ("frmProjectPath", "frmMeasureDefinition",
// "frmCatg2Cat"); nullptr for a form the single-grid base shows as it is.
const QMetaObject* AssetsSingleGridClass(const QString& AFormName);

} // namespace kv
