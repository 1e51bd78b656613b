// Starting the notice program: only the one installed beside the program, directly with its
// argument list, without waiting for it.
#include "shell/notice/NoticeLauncher.h"
#include <csignal>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <sys/types.h>

namespace {

// Alive and not yet a zombie waiting for its parent (the detached program's parent may never
// reap it in a container).
bool Running(qint64 APid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() && line.at(end + 2) != 'Z' && line.at(end + 2) != 'X';
}

bool WaitFor(const std::function<bool()>& ADone, int AMs) {
    QDeadlineTimer deadline(AMs);
    while (!deadline.hasExpired()) {
        if (ADone()) return true;
        QThread::msleep(20);
    }
    return ADone();
}

void WriteProgram(const QString& APath, const QByteArray& AScript, bool AExecutable) {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AScript);
    f.close();
    f.setPermissions(AExecutable ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                                 : (QFile::ReadOwner | QFile::WriteOwner));
}

// The built program, run as the main program runs it, shows its box and waits for the user.
TEST(NoticeLauncher, StartsTheBuiltProgramWhichWaitsForTheUser) {
    for (const char* locale : {"1029", "1033", "abc"}) {
        SCOPED_TRACE(locale);
        qint64 pid = 0;
        ASSERT_TRUE(kv::StartNoticeProgramIn(QStringLiteral(KV_NOTICE_PROGRAM_DIR),
                                             {QString::fromLatin1(locale)}, &pid));
        ASSERT_GT(pid, 0);
        QThread::msleep(500);
        EXPECT_TRUE(Running(pid)) << "the notice program ended without the user";
        ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(WaitFor([&] { return !Running(pid); }, 5000));
    }
}

TEST(NoticeLauncher, PassesArgumentsUnreadByAnyShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    WriteProgram(kv::NoticeProgramPath(dir.path()),
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + out.toUtf8() + ".tmp\" && mv \"" + out.toUtf8() +
                     ".tmp\" \"" + out.toUtf8() + "\"\n",
                 true);
    const QStringList args{QStringLiteral("1029; touch pwned"), QStringLiteral("$(id)"),
                           QStringLiteral("a b")};
    ASSERT_TRUE(kv::StartNoticeProgramIn(dir.path(), args));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(out); }, 5000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), args.join(u'\n') + u'\n');
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST(NoticeLauncher, RefusesAMissingOrNonExecutableProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(kv::StartNoticeProgramIn(dir.path(), {QStringLiteral("1029")}));
    WriteProgram(kv::NoticeProgramPath(dir.path()), "#!/bin/sh\nexit 0\n", false);
    EXPECT_FALSE(kv::StartNoticeProgramIn(dir.path(), {QStringLiteral("1029")}));
    // The default place is the running program's folder: the test's, where none is installed.
    ASSERT_FALSE(QFile::exists(kv::NoticeProgramPath(QCoreApplication::applicationDirPath())));
    EXPECT_FALSE(kv::StartNoticeProgram({QStringLiteral("1029")}));
}

} // namespace
