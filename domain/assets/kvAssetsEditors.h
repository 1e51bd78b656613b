#pragma once
// The record edit forms of the machinery tree and the catalogue trees, registered by name for the viewers'
// edit sheets.
#include "core/interfaces/kvInterfaceBase.h"

class QString;

namespace kv {

class IkvForms;

void RegisterAssetsEditors(IkvForms* AForms);
// The administrator's MDI forms of the plant's reference data.
void RegisterAssetsMDIForms(IkvForms* AForms);
// The class of a registered single-grid form of the assets; nullptr: the plain single-grid form.
TkvFormClass AssetsSingleGridClass(const QString& AFormName);

} // namespace kv
