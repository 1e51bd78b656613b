#pragma once
// Where containers keep their layout text (the dock arrangement) per container id. Until the
// viewer's layout store exists the text lives in the user's settings file, section
// "ContainerLayout", key = container id; the layout store replaces both hooks.
#include <functional>
#include <QString>

namespace kv {

QString LoadContainerLayout(const QString& AContainerID);
void SaveContainerLayout(const QString& AContainerID, const QString& AText);

using TkvLayoutLoadHook = std::function<QString(const QString& AObjectID)>;
using TkvLayoutSaveHook = std::function<void(const QString& AObjectID, const QString& AText)>;
void SetContainerLayoutHooks(TkvLayoutLoadHook ALoad, TkvLayoutSaveHook ASave);

} // namespace kv
