#pragma once
// Starts the disconnection notice program, which is installed in the main program's own
// folder. It is started directly with its argument list (no shell reads the arguments) and
// runs on its own: the caller does not wait for it.
#include <QString>
#include <QStringList>

namespace kv {

// The notice program's path in AFolder.
QString NoticeProgramPath(const QString& AFolder);

// Starts the notice program found beside the running program. False when it is missing, not
// executable or cannot be started; APid, when given, receives its process id.
bool StartNoticeProgram(const QStringList& AArguments, qint64* APid = nullptr);
// The same with the program looked up in AFolder.
bool StartNoticeProgramIn(const QString& AFolder, const QStringList& AArguments, qint64* APid = nullptr);

} // namespace kv
