#pragma once
// What the dialogs give the registry: the help form behind F1 and the title bar's help button,
// and the single-grid form as the class of single-grid registrations without one.
namespace kv {

class TkvFormRegistry;

void InstallContextHelp(TkvFormRegistry& ARegistry);
void InstallSingleGrid(TkvFormRegistry& ARegistry);

} // namespace kv
