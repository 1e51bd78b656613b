#pragma once
// The four container kinds of _Containers.cnsType as the registry's entries, and the tracking
// of the active container in the MDI area.
namespace kv {

class TkvFormRegistry;

void InstallContainerKinds(TkvFormRegistry& ARegistry);

} // namespace kv
