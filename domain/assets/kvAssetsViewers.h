#pragma once
// The viewer classes of the machinery tree, registered with the form registry by the shell.
namespace kv {

class IkvForms;

void RegisterAssetsViewers(IkvForms* AForms);

} // namespace kv
