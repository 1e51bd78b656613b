// File and file-type routines.
#include "core/util/kvFiles.h"

#include "core/util/kvStrings.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMimeDatabase>

namespace kv {

bool DeleteFiles(const QString& ADir, const QString& AMask) {
    const QDir folder(IncludeTrailingChar(ADir, QLatin1Char('/')));
    if (!folder.exists()) return false; // the search itself fails: not the "nothing matched" case
    // "*.*" matches every file, also those without an extension.
    const QString filter = AMask == QLatin1String("*.*") ? QStringLiteral("*") : AMask;
    bool allDeleted = true;
    // The names are collected before the first deletion, so removing files does not disturb the
    // listing. Hidden files are included.
    const QStringList names =
        folder.entryList({filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The removal stands before the && so that it still runs after an earlier failure; the other
    // way round, one failure would leave the remaining files untouched.
    for (const QString& name : names)
        allDeleted = QFile::remove(folder.filePath(name)) && allDeleted;
    return allDeleted;
}

QString GetTempDirectory() {
    return IncludeTrailingChar(QDir::tempPath(), QLatin1Char('/'));
}

void GetFileTypeIcons(const QString& AKey, QIcon* ASmallIcon, QIcon* ALargeIcon) {
    if (ASmallIcon) *ASmallIcon = QIcon();
    if (ALargeIcon) *ALargeIcon = QIcon();
    // ".pdf" and "pdf" both end up as the made-up name "file.pdf", which is matched by its
    // pattern; no such file has to exist.
    const QString suffix = AKey.startsWith(QLatin1Char('.')) ? AKey.mid(1) : AKey;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + suffix);
    if (types.isEmpty()) return;
    const QMimeType& type = types.constFirst();
    QIcon icon = QIcon::fromTheme(type.iconName());
    // The theme may lack an icon for the exact type, so the icon of its general kind is tried
    // next.
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) return;
    if (ASmallIcon) *ASmallIcon = icon;
    if (ALargeIcon) *ALargeIcon = icon;
}

} // namespace kv
