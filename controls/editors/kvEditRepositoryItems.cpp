// The framework's editor kinds in the registry, under their properties class names and
// registered names.
#include "controls/editors/kvEditorRegistry.h"

namespace kv {

void RegisterFrameworkEditors(TkvEditorRegistry& ARegistry) {}

} // namespace kv
