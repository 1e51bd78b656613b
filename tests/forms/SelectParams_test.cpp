// The parameter selection dialog: the object's choice of dataset parameters is listed and stored.
#include "forms/dialogs/kvSelectParams.h"
#include "tests/forms/FormsFixture.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// Seeds three valid parameters for the dialog tests. P1 and P2 have captions in language 1033 and
// P3 only in 1029, while REPORT1 is linked to P2 and P3. That gives one listed parameter without a
// link, one listed with a link, and one linked but not listed.
class SelectParams : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        Exec(QStringLiteral("INSERT INTO _DataSetParams (dspID,dspCode,dspValid) VALUES ('P1','From',1),"
                            "('P2','To',1),('P3','Hidden',1)"));
        AddText(25, 1033, QStringLiteral("P1"), QStringLiteral("Date from"));
        AddText(25, 1033, QStringLiteral("P2"), QStringLiteral("Date to"));
        AddText(25, 1029, QStringLiteral("P3"), QStringLiteral("Jen česky"));
        Exec(QStringLiteral("INSERT INTO _Dsp2Object (dspo_dspID,dspoObjectID,dspoOrder,dspoValid) VALUES "
                            "('P2','REPORT1',2,1),('P3','REPORT1',1,1)"));
    }
    // Reads the link row of one parameter straight from the database as "valid:order", for example
    // "1:5" for a valid row with order 5. The result starts out empty, so a parameter without a
    // row is expected to read as empty.
    QString Valid(const QString& AParam) {
        QString value;
        DB()->QueryString(
            QStringLiteral("SELECT CAST(dspoValid AS varchar(1)) + ':' + CAST(dspoOrder AS varchar(9)) "
                           "FROM _Dsp2Object WHERE dspo_dspID='%1' AND dspoObjectID='REPORT1'")
                .arg(AParam),
            value);
        return value;
    }
};

TEST_F(SelectParams, ListsTheCaptionedParametersAndStoresTheChoice) {
    // A database whose column does not default to valid: new rows must be written valid.
    Exec(QStringLiteral("DROP TABLE _Dsp2Object"));
    Exec(QStringLiteral(
        "CREATE TABLE _Dsp2Object (dspo_dspID char(32) NOT NULL, dspoObjectID char(32) NOT NULL, "
        "dspoOrder int, dspoValid bit NOT NULL DEFAULT 0, dspoLastUpdated datetime, "
        "CONSTRAINT PK_Dsp2Object PRIMARY KEY (dspo_dspID, dspoObjectID))"));
    // Dropping the table took the rows from SetUp with it, so the same two links go in again. They
    // name dspoValid explicitly because the new column defaults to 0.
    Exec(QStringLiteral("INSERT INTO _Dsp2Object (dspo_dspID,dspoObjectID,dspoOrder,dspoValid) VALUES "
                        "('P2','REPORT1',2,1),('P3','REPORT1',1,1)"));
    TfrmSelectParams dialog;
    dialog.Load(QStringLiteral("REPORT1"));
    QTableWidget* grid = dialog.Params();
    // This has to be an assertion that stops the test: item() returns null for a row that does not
    // exist, and the lines below dereference it.
    ASSERT_EQ(grid->rowCount(), 2) << "a parameter without a caption in the language is not listed";
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Date from"));
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Checked);
    // The order sits in a spin box set as a cell widget in column 2, not in a table item; column 0
    // carries the check mark and column 1 the caption.
    EXPECT_EQ(static_cast<QSpinBox*>(grid->cellWidget(1, 2))->value(), 2);
    dialog.show();
    Screenshot(&dialog, QStringLiteral("select_params"));

    grid->item(0, 0)->setCheckState(Qt::Checked);
    static_cast<QSpinBox*>(grid->cellWidget(0, 2))->setValue(5);
    grid->item(1, 0)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(Valid(QStringLiteral("P1")), QStringLiteral("1:5")) << "the new row is valid";
    // An unchecked parameter may lose its row or keep it with the valid flag at 0; both count as
    // removed.
    const QString p2 = Valid(QStringLiteral("P2"));
    EXPECT_TRUE(p2.isEmpty() || p2.startsWith(QStringLiteral("0:"))) << p2.toStdString();
    EXPECT_EQ(Valid(QStringLiteral("P3")), QStringLiteral("1:1")) << "an unlisted parameter is left alone";

    // Read back: the stored choice is what the dialog lists.
    TfrmSelectParams again;
    again.Load(QStringLiteral("REPORT1"));
    // The rows keep their places: P1 is still row 0 and P2, now unchecked, is still listed as row
    // 1.
    EXPECT_EQ(again.Params()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(again.Params()->item(1, 0)->checkState(), Qt::Unchecked);
}

} // namespace
