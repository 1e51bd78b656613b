/*
 * Installs the form storage as the forms' layout store maker.
 */
#include "forms/stores/kvInstallStores.h"

#include "forms/stores/kvFormStorage.h"

namespace kv {

void InstallFormStores() {
    TkvFormStorage::Install();
}

} // namespace kv
