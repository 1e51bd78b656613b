/*
 * Works out the paths of the temporary folder, the settings folder, the global file, the templates
 * and a user's settings files. Only UserTempDir creates anything on disk and keeps state between
 * calls; the others compute a path or look for an existing file. Folder results end in "/", and
 * FindSettingsTemplate relies on that when it appends a name.
 */
#include "core/services/kvAppFolders.h"

#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "platform/common/Exception.h"
#include "platform/common/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <unistd.h>

namespace kv {

namespace {

QString AppSubPath(const QString& AName) {
    return QLatin1String(kvAppFolderName) + QLatin1Char('/') + AName;
}

} // namespace

QString UserTempDir(const QString& ABase) {
    // Cleaning drops a trailing slash, so "/tmp/" and "/tmp" give the same path and share one
    // entry in ownFolders.
    const QString base = QDir::cleanPath(ABase);
    const QString prefix = QStringLiteral("VeltranoTmp-") + QString::number(::getuid());
    if (kvp::EnsurePrivateFolder(base + u'/' + prefix)) return base + u'/' + prefix + u'/';
    // Someone else holds the name (made in advance, or a link): this run makes a folder of its own.
    static QHash<QString, QString> ownFolders;
    // Remembered per base for the life of the process, so that later calls return the same folder
    // instead of making a new one each time.
    QString& own = ownFolders[base];
    // Checked again on every call: a remembered folder that no longer passes is replaced by a new
    // one.
    if (own.isEmpty() || !kvp::EnsurePrivateFolder(own))
        own = kvp::MakeUniquePrivateFolder(base, prefix + u'-');
    if (own.isEmpty())
        throw kvp::Exception(QStringLiteral("No private temporary folder can be made in \"%1\".").arg(base));
    return own + u'/';
}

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
