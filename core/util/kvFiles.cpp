// File and file-type routines.
#include "core/util/kvFiles.h"

#include "core/util/kvStrings.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMimeDatabase>

namespace kv {

bool DeleteFiles(const QString& dir, const QString& mask) {
    const QDir folder(IncludeTrailingChar(dir, QLatin1Char('/')));
    if (!folder.exists()) return false; // the search itself fails: not the "nothing matched" case
    // "*.*" matches every file, also those without an extension.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    bool allDeleted = true;
    const QStringList names =
        folder.entryList({filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        allDeleted = QFile::remove(folder.filePath(name)) && allDeleted;
    return allDeleted;
}

QString GetTempDirectory() {
    return IncludeTrailingChar(QDir::tempPath(), QLatin1Char('/'));
}

void GetFileTypeIcons(const QString& key, QIcon* smallIcon, QIcon* largeIcon) {
    if (smallIcon) *smallIcon = QIcon();
    if (largeIcon) *largeIcon = QIcon();
    const QString suffix = key.startsWith(QLatin1Char('.')) ? key.mid(1) : key;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + suffix);
    if (types.isEmpty()) return;
    const QMimeType& type = types.constFirst();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) return;
    if (smallIcon) *smallIcon = icon;
    if (largeIcon) *largeIcon = icon;
}

} // namespace kv
