// The machinery tree's map command as a user meets it: offered only on a node with both
// coordinates, run from its tool-bar command, and the address the desktop opens.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "domain/assets/kvProdLineViewer.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

using namespace assetstest;

namespace assetstest {

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& AUrl) { Opened << AUrl; }
};

} // namespace assetstest

namespace {

class ProdLineMap : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        AssetsFixture::TearDown();
    }
    UrlCatcher catcher;
};

TEST_F(ProdLineMap, TheMapShowsANodeWithBothCoordinates) {
    shelltest::ExecSqlite(
        db, QStringLiteral("UPDATE CatItemRole SET cirGeoLatitude=49.5,cirGeoLongitude=16.25 WHERE "
                           "cirCode='L001-M001'"));
    shelltest::ExecSqlite(
        db, QStringLiteral("UPDATE CatItemRole SET cirGeoLatitude=50.1 WHERE cirCode='L001-M002'"));
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    const QString map = QStringLiteral("actShowGeolocation");
    EXPECT_TRUE(shelltest::CommandShown(viewer, map));
    struct Case {
        const char* What;
        int Row; // the top node focused by the arrow keys
        bool Enabled;
        const char* Url; // nullptr: nothing opened
    };
    const Case cases[] = {
        {"both coordinates", 0, true, "https://maps.google.com/maps?t=k&q=49.5,16.25"},
        {"the latitude only", 1, false, nullptr},
    };
    kv::TkvTreeList* tree = viewer->TreeList();
    tree->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        catcher.Opened.clear();
        QTest::keyClick(tree, Qt::Key_Home);
        for (int i = 0; i < c.Row; ++i)
            QTest::keyClick(tree, Qt::Key_Down);
        QTest::qWait(30); // the bar follows the focused node while the program is idle
        EXPECT_EQ(shelltest::CommandEnabled(viewer, map), c.Enabled);
        // A disabled command does nothing when clicked.
        ASSERT_NO_FATAL_FAILURE(shelltest::ClickCommand(viewer, map, shelltest::TClickWhen::EvenDisabled));
        EXPECT_EQ(catcher.Opened, c.Url ? QList<QUrl>{QUrl(QString::fromLatin1(c.Url))} : QList<QUrl>());
    }
    // Another map service from the settings.
    kv::Tools()->WriteIniValue(QStringLiteral("ProdLineMap"), QStringLiteral("Address"),
                               QStringLiteral("https://maps.example.org/"), QString());
    QTest::keyClick(tree, Qt::Key_Home);
    catcher.Opened.clear();
    QTest::qWait(30);
    ASSERT_NO_FATAL_FAILURE(shelltest::ClickCommand(viewer, map));
    EXPECT_EQ(catcher.Opened,
              QList<QUrl>{QUrl(QStringLiteral("https://maps.example.org/maps?t=k&q=49.5,16.25"))});
    kv::Tools()->WriteIniValue(QStringLiteral("ProdLineMap"), QStringLiteral("Address"), QString(),
                               QString());
    Shot(main.get(), QStringLiteral("ProdLineViewer_map_command"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

#include "ProdLineMap_test.moc"
