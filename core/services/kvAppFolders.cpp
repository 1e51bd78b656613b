#include "core/services/kvAppFolders.h"

#include "core/util/kvUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {

QString AppSubPath(const QString& AName) {
    return QLatin1String(kvAppFolderName) + QLatin1Char('/') + AName;
}

} // namespace

QString DefaultIniDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           AppSubPath(QStringLiteral("Ini/"));
}

QString DefaultGlobalIniFile() {
    const QString found = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                 AppSubPath(QStringLiteral("global.ini")));
    if (!found.isEmpty()) return found;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           AppSubPath(QStringLiteral("global.ini"));
}

QString FindSettingsTemplate(const QString& AIniDir, const QString& AName) {
    const QString local = AIniDir + AName;
    if (QFileInfo::exists(local)) return local;
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation, AppSubPath(AName));
}

QString UserSettingsBaseName(const QString& ALoginName) {
    const QString name = ToFileName(ALoginName);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
    // Room for "_dv.ini" within the 255 bytes a file name may have.
    if (name.toUtf8().size() > 240) return QString();
    for (QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127) return QString();
    return name;
}

} // namespace kv
