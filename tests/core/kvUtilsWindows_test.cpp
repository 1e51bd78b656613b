/*
 * Exercises the desktop helpers: deleting files by pattern, file type icons, the override cursor
 * stack, menu and tab sheet helpers, range checks and the domain logon rules. The file tests work
 * in temporary folders of their own. The domain logon decision is tested on hand-made facts first,
 * then on the real host, where only the form of the answers and their agreement can be checked.
 */
#include "core/ui/kvUtilsWindows.h"
#include "core/util/kvDomainInfo.h"
#include "core/util/kvFiles.h"
#include "core/util/kvWaitCursor.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

namespace {

using namespace kv;

// A failed assertion here leaves only this helper; the calling test is marked failed but runs on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Matching ignores case and includes hidden files, but a folder stays even when its name fits the
// pattern.
TEST(kvUtilsFiles, DeleteFilesRemovesMatchingFilesOnly) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    touch(dir.filePath("a.txt"));
    touch(dir.filePath("B.TXT"));
    touch(dir.filePath(".hidden.txt"));
    touch(dir.filePath("c.log"));
    ASSERT_TRUE(dir.mkdir("folder.txt"));

    EXPECT_TRUE(DeleteFiles(tmp.path(), QStringLiteral("*.txt")));
    EXPECT_FALSE(dir.exists("a.txt"));
    EXPECT_FALSE(dir.exists("B.TXT"));
    EXPECT_FALSE(dir.exists(".hidden.txt"));
    EXPECT_TRUE(dir.exists("c.log"));
    EXPECT_TRUE(dir.exists("folder.txt"));

    // Finding nothing to delete still counts as success, and a trailing slash on the folder is
    // accepted.
    EXPECT_TRUE(DeleteFiles(tmp.path() + QLatin1Char('/'), QStringLiteral("*.none")));
    touch(dir.filePath("noext"));
    // "*.*" stands for every file, as on Windows, so a name without a dot goes too.
    EXPECT_TRUE(DeleteFiles(tmp.path(), QStringLiteral("*.*")));
    EXPECT_FALSE(dir.exists("noext"));
    EXPECT_FALSE(dir.exists("c.log"));
    EXPECT_TRUE(dir.exists("folder.txt"));
}

TEST(kvUtilsFiles, DeleteFilesFailsWhenTheFolderCannotBeSearched) {
    QTemporaryDir tmp;
    EXPECT_FALSE(DeleteFiles(tmp.path() + QStringLiteral("/missing"), QStringLiteral("*")));
}

TEST(kvUtilsFiles, TempDirectoryAndIcons) {
    EXPECT_TRUE(GetTempDirectory().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(GetTempDirectory()).exists());
    // Both icons start filled, so the test can see that an unknown type clears them.
    QIcon small(QPixmap(4, 4));
    QIcon large(QPixmap(4, 4));
    GetFileTypeIcons(QStringLiteral(".no-such-type-kv"), &small, &large);
    EXPECT_TRUE(small.isNull());
    EXPECT_TRUE(large.isNull());
    GetFileTypeIcons(QStringLiteral(".txt"), nullptr, nullptr);
}

TEST(kvUtilsWindows, CursorStackRestoresInOrder) {
    // Returns -1 when no override cursor is set, a value no cursor shape has.
    const auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    ASSERT_EQ(shape(), -1);
    PushCursor(Qt::WaitCursor);
    EXPECT_EQ(shape(), Qt::WaitCursor);
    {
        // Pushes on construction and pops at the end of the block, uncovering the wait cursor
        // below.
        TkvWaitCursor busy(Qt::BusyCursor);
        EXPECT_EQ(shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(shape(), Qt::WaitCursor);
    PopCursor();
    EXPECT_EQ(shape(), -1);

    // An unpaired pop leaves another owner's override cursor alone.
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    PopCursor();
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    // Removes the test's own cursor, so that later tests start without one.
    QGuiApplication::restoreOverrideCursor();
}

TEST(kvUtilsWindows, InsertSysMenuItemClampsThePosition) {
    QMenu menu;
    menu.addAction(QStringLiteral("first"));
    menu.addAction(QStringLiteral("last"));
    // Starting from first, last: position 1 puts "middle" between them, 99 is cut to the end and
    // -3 to the front. The number after the position is stored as the action's data, and the text
    // "-" makes a separator that still carries it.
    InsertSysMenuItem(&menu, 1, 100, QStringLiteral("middle"));
    InsertSysMenuItem(&menu, 99, 101, QStringLiteral("-"));
    InsertSysMenuItem(&menu, -3, 102, QStringLiteral("top"));
    const QList<QAction*> a = menu.actions();
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a.at(0)->data().toInt(), 102);
    EXPECT_EQ(a.at(2)->text(), QStringLiteral("middle"));
    EXPECT_EQ(a.at(2)->data().toInt(), 100);
    EXPECT_TRUE(a.at(4)->isSeparator());
    EXPECT_EQ(a.at(4)->data().toInt(), 101);
    InsertSysMenuItem(nullptr, 0, 1, QStringLiteral("x"));
}

TEST(kvUtilsWindows, DockIntoTabSheetFillsTheSheet) {
    QWidget sheet;
    sheet.resize(200, 100);
    auto* control = new QWidget;
    DockIntoTabSheet(control, &sheet);
    EXPECT_EQ(control->parentWidget(), &sheet);
    // The control gets the full size although the sheet is never shown, so the layout must have no
    // margins and apply at once.
    EXPECT_EQ(control->size(), QSize(200, 100));
    ASSERT_NE(sheet.layout(), nullptr);
    EXPECT_GE(sheet.layout()->indexOf(control), 0);
    TrySetFocus(nullptr);
}

TEST(kvUtilsWindows, RangesRectsAndTags) {
    EXPECT_EQ(EnsureInRange(5, 0, 3), 3);
    EXPECT_EQ(EnsureInRange(-5, 0, 3), 0);
    EXPECT_EQ(EnsureInRange(2, 0, 3), 2);
    const QRect r(0, 0, 10, 10);
    EXPECT_TRUE(PointInRect(QPoint(0, 0), r));
    // The far edges count as inside, unlike in QRect::contains, where this rectangle ends at 9.
    EXPECT_TRUE(PointInRect(QPoint(10, 10), r));
    EXPECT_FALSE(PointInRect(QPoint(11, 5), r));
    EXPECT_FALSE(PointInRect(QPoint(5, -1), r));
    // Values that fit in 16 bits are taken as plain numbers, larger ones as pointers.
    EXPECT_FALSE(IsPointerValue(0xFFFF));
    EXPECT_TRUE(IsPointerValue(0x10000));
}

// A domain written in the account wins: "CORP\" is kept, and "@example.com" becomes EXAMPLE. A
// bare account takes the first label of the DNS domain in capitals, or the host name if it is
// local or the host is not joined. A domain logon also needs a DNS domain, and a prefix that
// differs from the host name ignoring case.
TEST(kvDomainInfo, DecidesDomainLogonFromTheFacts) {
    using Facts = TkvDomainInfo::Facts;
    struct Case {
        const char* name;
        Facts facts;
        const char* user;
        bool domainLogon;
    };
    const Case cases[] = {
        {"local account", {"HOST", "jdoe", true, "example.com", true}, "HOST\\jdoe", false},
        {"sssd qualified", {"HOST", "jdoe@example.com", false, "example.com", true}, "EXAMPLE\\jdoe", true},
        {"winbind", {"HOST", "CORP\\jdoe", false, "corp.example.com", true}, "CORP\\jdoe", true},
        {"directory account", {"HOST", "jdoe", false, "corp.example.com", true}, "CORP\\jdoe", true},
        {"not joined", {"HOST", "jdoe", false, "example.com", false}, "HOST\\jdoe", false},
        {"no dns domain", {"HOST", "jdoe@example.com", false, "", true}, "EXAMPLE\\jdoe", false},
        {"domain named like host", {"HOST", "host\\jdoe", false, "example.com", true}, "HOST\\jdoe", false},
        {"no account", {"HOST", "", true, "example.com", true}, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TkvDomainInfo::DomainUserName(c.facts), QString::fromLatin1(c.user)) << c.name;
        EXPECT_EQ(TkvDomainInfo::IsDomainLogon(c.facts), c.domainLogon) << c.name;
    }
}

TEST(kvDomainInfo, AnswersForThisHost) {
    EXPECT_TRUE(TkvDomainInfo::IsSupported());
    const QString user = TkvDomainInfo::GetDomainUserName();
    EXPECT_TRUE(user.contains(QLatin1Char('\\'))) << user.toStdString();
    const TkvDomainInfo::Facts facts = TkvDomainInfo::CurrentFacts();
    // The overload without arguments must decide from the same facts that CurrentFacts reports.
    EXPECT_EQ(TkvDomainInfo::IsDomainLogon(), TkvDomainInfo::IsDomainLogon(facts));
    EXPECT_EQ(TkvDomainInfo::GetDnsDomainName(), facts.dnsDomain);
}

} // namespace
