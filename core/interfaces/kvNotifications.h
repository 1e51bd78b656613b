#pragma once
// Names of the notifications (IkvActionNotify.Notify) and of the module broadcasts
// (IkvAppSys.BroadcastModuleEvent). Notification names begin with "can_"; they are compared as
// they stand, broadcast names ignoring case.
#include <QString>

namespace kv {

// Notifications.
inline const QString kvnMainFrmCreated = QStringLiteral("can_MainFrmCreated");
inline const QString kvnLocalizePluginRequest = QStringLiteral("can_LocalizePluginRequest");
inline const QString kvnCallInitialization = QStringLiteral("can_CallInitialization");
inline const QString kvnBeforeLocalize = QStringLiteral("can_BeforeLocalize");
inline const QString kvnAfterLocalize = QStringLiteral("can_AfterLocalize");
inline const QString kvnContainerActivate = QStringLiteral("can_ContainerActivate");
inline const QString kvnContainerDeactivate = QStringLiteral("can_ContainerDeactivate");
inline const QString kvnBeforePopup = QStringLiteral("can_BeforePopup");
inline const QString kvnLangTextLog = QStringLiteral("can_LangTextLog");
// The plant's configuration page saved its parameters: modules read what they keep of them again.
inline const QString kvnPlantConfigSaved = QStringLiteral("can_PlantConfigSaved");

// Module broadcasts.
inline const QString kvbLoadPlugins = QStringLiteral("_LoadPlugins_");
inline const QString kvbMainFrmCreated = QStringLiteral("_MainFrmCreated_");
inline const QString kvbDestroy = QStringLiteral("_Destroy_");
inline const QString kvbLoadConfigPkg = QStringLiteral("_LoadConfigPkg_");
inline const QString kvbLoadPkg = QStringLiteral("_LoadPkg_");

} // namespace kv
