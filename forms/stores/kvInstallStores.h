#pragma once
// Makes the program's form stores available: every framework form keeps its layout (grids, trees,
// splitters, positions) in a form storage of the user's settings.
namespace kv {

void InstallFormStores();

} // namespace kv
