// Private folders in places every user can write to: made with mode 0700, taken over only
// when this user owns them, refused when anything else holds the path.
#include "platform/common/PrivateFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using kvp::EnsurePrivateFolder;

namespace {

mode_t Mode(const QString& APath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(APath).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

TEST(PrivateFolder, MadeOrTakenOverOnlyWhenItIsOurs) {
    QTemporaryDir base;
    const QString made = base.filePath(QStringLiteral("a/b/mine"));
    ASSERT_TRUE(EnsurePrivateFolder(made));
    EXPECT_EQ(Mode(made), 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(made)) << "a second call takes the same folder";

    // Ours, but left open to others: closed again.
    const QString open = base.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_TRUE(EnsurePrivateFolder(open));
    EXPECT_EQ(Mode(open), 0700u);

    // A link prepared in advance (to a folder of the attacker's choice) and a file are refused.
    const QString target = base.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkdir(target));
    const QString link = base.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(EnsurePrivateFolder(link));
    const QString file = base.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(EnsurePrivateFolder(file));
    EXPECT_FALSE(EnsurePrivateFolder(QString()));
}

TEST(PrivateFolder, AnotherUsersFolderIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user here";
    QTemporaryDir base;
    const QString theirs = base.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkdir(theirs));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    ::chmod(QFile::encodeName(theirs).constData(), 0700);
    EXPECT_FALSE(EnsurePrivateFolder(theirs));
}

TEST(PrivateFolder, UniqueFoldersArePrivateAndNew) {
    QTemporaryDir base;
    const QString one = kvp::MakeUniquePrivateFolder(base.path(), QStringLiteral("x-"));
    const QString two = kvp::MakeUniquePrivateFolder(base.path(), QStringLiteral("x-"));
    ASSERT_FALSE(one.isEmpty());
    EXPECT_NE(one, two);
    EXPECT_TRUE(QFileInfo(one).fileName().startsWith(QStringLiteral("x-")));
    EXPECT_EQ(Mode(one), 0700u);
}
