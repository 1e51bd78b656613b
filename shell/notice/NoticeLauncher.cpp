#include "shell/notice/NoticeLauncher.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kv {

QString NoticeProgramPath(const QString& AFolder) {
    return QDir(AFolder).absoluteFilePath(QStringLiteral(KV_NOTICE_PROGRAM_NAME));
}

bool StartNoticeProgram(const QStringList& AArguments, qint64* APid) {
    return StartNoticeProgramIn(QCoreApplication::applicationDirPath(), AArguments, APid);
}

bool StartNoticeProgramIn(const QString& AFolder, const QStringList& AArguments, qint64* APid) {
    const QFileInfo program(NoticeProgramPath(AFolder));
    if (!program.isFile() || !program.isExecutable()) return false;
    return QProcess::startDetached(program.absoluteFilePath(), AArguments, QString(), APid);
}

} // namespace kv
