#include "platform/common/PrivateFolder.h"

#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvp {

bool EnsurePrivateFolder(const QString& APath) {
    if (APath.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(QDir::cleanPath(APath));
    const QString parent = QFileInfo(QDir::cleanPath(APath)).path();
    if (!QDir().mkpath(parent)) return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    // Whoever made the path first owns it: it is ours only when we own it and it is no link.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

QString MakeUniquePrivateFolder(const QString& ABase, const QString& APrefix) {
    if (!QDir().mkpath(ABase)) return QString();
    QByteArray pattern = QFile::encodeName(QDir::cleanPath(ABase) + u'/' + APrefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return QString(); // mkdtemp makes it with mode 0700
    return QFile::decodeName(pattern);
}

} // namespace kvp
