// The settings dialog with the kiosk page: values read from and saved into the dated
// application parameters, also when no row is valid today.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvDatedParams.h"
#include "forms/tools/kvKioskConfigPage.h"
#include "forms/tools/kvPlantConfigPage.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

// Drives the settings dialog as a user would and checks the result in the _Params table. The
// fixture registers the kiosk page before a dialog is built, so the dialog's tree gets a node for
// it, and clears the registered pages again before the base fixture goes down. A test prepares
// rows with SQL, opens the dialog, clicks a node to show its page, edits and presses OK. It then
// reads the values back through Today, which asks for group 0 at midnight of the current day, so a
// row saved today must already be valid at that time. One test skips the dialog and calls the
// parameter functions directly.
class Settings : public kvtest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        TfrmConfig::RegisterConfigPage([](QWidget* AParent) { return new TfrmKTPThinConfig(AParent); });
    }
    void TearDown() override {
        TfrmConfig::ClearRegisteredPages();
        FormsFixture::TearDown();
    }
    QVariant Today(int ACode) {
        return params::ReadParam(DB(), 0, ACode, QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
};

TEST_F(Settings, KioskPageSavesItsValuesOnOk) {
    Exec(QStringLiteral("UPDATE _Params SET paramValNum=3 WHERE paramGroup=0 AND paramCode=7732"));
    // No row is valid today for the note flag: saving inserts one dated today.
    Exec(QStringLiteral("DELETE FROM _Params WHERE paramGroup=0 AND paramCode=7733"));
    TfrmConfig dialog(mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
    // One node is there without registration and the fixture's page adds the second, so index 1 is
    // the kiosk page.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    Screenshot(&dialog, QStringLiteral("tools_settings_default"));
    const QRect node = tree->visualItemRect(tree->topLevelItem(1));
    // visualItemRect answers in viewport coordinates, so the click has to go to the viewport and
    // not to the tree itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node.center());
    auto* page = dialog.findChild<TfrmKTPThinConfig*>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_EQ(page->edFormPathType->currentText(), QStringLiteral("3"));
    EXPECT_EQ(page->edGridPathType->currentText(), QStringLiteral("5")); // unset: the default on first show
    EXPECT_FALSE(page->edNoteInPath->isChecked());

    page->edFormPathType->setFocus();
    // One step down in the list moves the stored 3 to 4, the value expected after OK.
    QTest::keyClick(page->edFormPathType, Qt::Key_Down);
    // The click lands near the left edge, on the check mark, because the middle of a wide check
    // box can lie outside the part that reacts.
    QTest::mouseClick(page->edNoteInPath, Qt::LeftButton, {}, QPoint(6, page->edNoteInPath->height() / 2));
    EXPECT_TRUE(page->edNoteInPath->isChecked());
    EXPECT_TRUE(dialog.ApplyEnabled());
    Screenshot(&dialog, QStringLiteral("tools_settings_kiosk"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);

    EXPECT_EQ(Today(TfrmKTPThinConfig::kFormPathType).toInt(), 4);
    // This field was never touched: the default it showed, 5, is written on OK as well.
    EXPECT_EQ(Today(TfrmKTPThinConfig::kGridPathType).toInt(), 5);
    EXPECT_TRUE(Today(TfrmKTPThinConfig::kNoteInPath).toBool());
    // All rows of this code were deleted above, so a count of 1 proves that saving inserted
    // exactly one row.
    EXPECT_EQ(DB()->QueryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM _Params WHERE paramGroup=0 AND paramCode=7733")),
              1);
}

TEST_F(Settings, WritingAParameterWithoutARowValidThenInsertsOne) {
    const QDateTime day(QDate(2030, 5, 1), QTime(10, 0));
    Exec(QStringLiteral("DELETE FROM _Params WHERE paramGroup=7 AND paramCode=1"));
    // The quote inside the text checks that the value reaches the database and comes back
    // unchanged.
    ASSERT_TRUE(params::WriteParam(DB(), 7, 1, day, QStringLiteral("x'y"), params::ParamType::Text));
    EXPECT_EQ(params::ReadParam(DB(), 7, 1, day).toString(), QStringLiteral("x'y"));
    // The inserted row starts on the day of writing, so the day before has no value and the result
    // is an invalid QVariant.
    EXPECT_FALSE(params::ReadParam(DB(), 7, 1, day.addDays(-1)).isValid());
    // Three days later the row of 1 May is still the valid one. The write changes it in place and
    // adds no row from 4 May, which is why the read at 1 May now gives "z".
    ASSERT_TRUE(params::WriteParam(DB(), 7, 1, day.addDays(3), QStringLiteral("z"), params::ParamType::Text));
    EXPECT_EQ(params::ReadParam(DB(), 7, 1, day).toString(), QStringLiteral("z")); // the same row, changed
}

// The machinery page: a blank separator is shown as "<space>" and stored as one blank; a stored
// type outside the choices takes its default on first show and is written on OK.
TEST_F(Settings, MachineryPageMapsBlanksAndMendsTypes) {
    // Added to the kiosk page from SetUp and before the dialog is built, so this page becomes the
    // third node, index 2.
    TfrmConfig::RegisterConfigPage([](QWidget* AParent) { return new TfrmKTPConfig(AParent); });
    Exec(QStringLiteral("UPDATE _Params SET paramValText=' ' WHERE paramGroup=0 AND paramCode=7706"));
    // 3 is not among the choices of this type, so the page must show 5 instead.
    Exec(QStringLiteral("UPDATE _Params SET paramValNum=3 WHERE paramGroup=0 AND paramCode=7712"));
    TfrmConfig dialog(mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(2)).center());
    auto* page = dialog.findChild<TfrmKTPConfig*>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_EQ(page->edSep[1]->currentText(), TfrmKTPConfig::SpaceText());
    EXPECT_EQ(page->edSep[0]->currentText(), QStringLiteral("\\"));
    EXPECT_EQ(page->edType[1]->currentText(), QStringLiteral("5"));
    EXPECT_TRUE(page->edKeepRoot->isChecked());
    Screenshot(&dialog, QStringLiteral("tools_settings_machinery"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    // The blank itself is stored, not the "<space>" text that the combo box showed for it.
    EXPECT_EQ(Today(7706).toString(), QStringLiteral(" "));
    // Nobody edited the type: showing the page replaced 3 by 5, and OK wrote it.
    EXPECT_EQ(Today(7712).toInt(), 5);
    EXPECT_EQ(Today(7705).toString(), QStringLiteral("\\"));
}

} // namespace
