#pragma once
// The record edit forms of the machinery tree, registered by name for the viewers' edit sheets.
namespace kv {

class IkvForms;

void RegisterAssetsEditors(IkvForms* AForms);

} // namespace kv
