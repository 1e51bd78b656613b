#pragma once
// Widget tests save each state they check as a PNG under build/screenshots/<folder>/,
// found from the test binary's folder, so a reviewer can look at what the user would see.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace kvtest {

inline void screenshot(QWidget& widget, const QString& folder, const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    dir.mkpath(QStringLiteral("screenshots/") + folder);
    QApplication::processEvents();
    widget.grab().save(dir.filePath(QStringLiteral("screenshots/%1/%2.png").arg(folder, name)));
}

} // namespace kvtest
