#pragma once
// The record edit forms of the machinery tree, registered by name for the viewers' edit sheets, and
// the classes of the assets' single grids.
#include <QMetaObject>
#include <QString>

namespace kv {

class IkvForms;

void RegisterAssetsEditors(IkvForms* AForms);
// The class of a single-grid form of the assets ("frmProjectPath", "frmMeasureDefinition"); nullptr
// for a form the single-grid base shows as it is.
const QMetaObject* AssetsSingleGridClass(const QString& AFormName);

} // namespace kv
