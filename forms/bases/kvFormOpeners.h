#pragma once
// How the registry makes the forms of the bases: a modal dialog run to its end, an MDI form in
// the MDI area and an MDI form docked into a container.
namespace kv {

class TkvFormRegistry;

void InstallFormOpeners(TkvFormRegistry& ARegistry);

} // namespace kv
