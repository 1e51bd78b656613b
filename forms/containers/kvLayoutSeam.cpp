/*
 * Loads and stores a layout text by container id, through a hook if one is set and otherwise in
 * the user's settings file. Without an application, tools or a settings file, loading gives an
 * empty text and saving does nothing.
 */
#include "forms/containers/kvLayoutSeam.h"

#include "core/interfaces/kvCore_Interfaces.h"

namespace kv {

namespace {
TkvLayoutLoadHook g_load;
TkvLayoutSaveHook g_save;
const QString kSection = QStringLiteral("ContainerLayout");
} // namespace

QString LoadContainerLayout(const QString& AContainerID) {
    if (g_load) return g_load(AContainerID);
    if (!HasApp() || !HasTools() || App()->GetUserIniFile().isEmpty()) return QString();
    return Tools()->ReadIniValue(kSection, AContainerID, QString(), App()->GetUserIniFile()).toString();
}

void SaveContainerLayout(const QString& AContainerID, const QString& AText) {
    if (g_save) {
        g_save(AContainerID, AText);
        return;
    }
    if (!HasApp() || !HasTools() || App()->GetUserIniFile().isEmpty()) return;
    Tools()->WriteIniValue(kSection, AContainerID, AText, App()->GetUserIniFile());
}

// Each hook is tested on its own, so passing an empty one brings back the settings file for that
// direction.
void SetContainerLayoutHooks(TkvLayoutLoadHook ALoad, TkvLayoutSaveHook ASave) {
    g_load = std::move(ALoad);
    g_save = std::move(ASave);
}

} // namespace kv
