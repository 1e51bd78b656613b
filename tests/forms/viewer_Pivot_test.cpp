// A pivot-grid viewer: built from its structure row with a field per column of its statement,
// summing the statement's rows, and its fields' places, grouping and options kept by the layout
// store over a closing; a stored layout naming a field the statement lost opens without it.
#include "controls/pivot/kvDBPivotGrid.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/stores/kvInstallStores.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace kv;
using namespace kvtest;
using F = TkvPivotGridField;

namespace {

// Works on the eight Docs rows of the base fixture and takes a pivot viewer through opening,
// changing, saving, closing and opening again, so that what the second viewer shows can only have
// come through the layout store.
class ViewerPivot : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        InstallFormStores();
        // The base fixture inserts all eight documents with kind A. This moves 6, 7 and 8 to B,
        // which leaves five A and three B, the counts checked below.
        Exec(QStringLiteral("UPDATE Docs SET docKind='B' WHERE docID>5"));
    }
    void TearDown() override {
        ViewerFixture::TearDown();
        // The maker is set by a free function and so is not tied to this fixture object; it is
        // cleared after the base teardown so that it does not carry over into the next test.
        SetFormLayoutStoreMaker(nullptr);
    }
    // The level name goes into the object names: DocPivot gives the grid pvgDocPivot, and its
    // docName field pvgDocPivotdocName.
    void AddPivotViewer(const QString& ACommand) {
        const QString form = AddForm(QStringLiteral("vwDocPivot"), 3);
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("DocPivot"), 5,
                 AddStatement(ACommand, QStringLiteral("docID")));
    }
    void Close(TkvViewer* AViewer) {
        AViewer->CloseForm();
        // The form can still be listed as open when CloseForm returns, so the event loop runs for
        // up to 50 waits of 10 ms until it is gone. Opening the same name sooner could find the
        // old form instead of a new one.
        for (int i = 0; i < 50 && forms->FindOpenForm(QStringLiteral("vwDocPivot")); ++i)
            QTest::qWait(10);
        ASSERT_EQ(nullptr, forms->FindOpenForm(QStringLiteral("vwDocPivot")));
    }
    // Reads the text as displayed, from the cell view's model, so a check covers the computed
    // summary and not just the field settings. Row and column count from 0.
    static QString Cell(TkvDBPivotGrid* APivot, int ARow, int AColumn) {
        QAbstractItemModel* model = APivot->CellView()->model();
        return model->data(model->index(ARow, AColumn), Qt::DisplayRole).toString();
    }
};

TEST_F(ViewerPivot, OpensSumsAndKeepsItsLayout) {
    AddPivotViewer(QStringLiteral("SELECT docID,docName,docKind FROM Docs ORDER BY docID"));
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocPivot"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        TkvDBPivotGrid* pivot = viewer->PivotGrid();
        ASSERT_NE(pivot, nullptr);
        EXPECT_EQ(viewer->LevelControl(), pivot);
        EXPECT_EQ(pivot->objectName(), QStringLiteral("pvgDocPivot"));
        ASSERT_EQ(pivot->FieldCount(), 3);
        EXPECT_EQ(pivot->Field(1)->objectName(), QStringLiteral("pvgDocPivotdocName"));
        // The settings up to EndUpdate belong together, and the cells are read only after it.
        pivot->BeginUpdate();
        pivot->FieldByName(QStringLiteral("docKind"))->Area = F::faRow;
        F* id = pivot->FieldByName(QStringLiteral("docID"));
        id->Area = F::faData;
        // Counting, not summing, makes the figures easy to check: kind A shows 5 documents, where
        // the sum of its keys 1 to 5 would be 15.
        id->SummaryType = F::stCount;
        pivot->OptionsView()->RowGrandTotals = false;
        pivot->EndUpdate();
        // Kinds A (documents 1 to 5) and B (6 to 8), without the grand total line.
        ASSERT_EQ(pivot->CellView()->model()->rowCount(), 2);
        EXPECT_EQ(Cell(pivot, 0, 0), QStringLiteral("5"));
        EXPECT_EQ(Cell(pivot, 1, 0), QStringLiteral("3"));
        Screenshot(viewer, QStringLiteral("pivot_viewer"));
        // Document 1 unticked in the names' filter: kind A counts four.
        QTest::mouseClick(pivot->FieldHeader(pivot->FieldByName(QStringLiteral("docName"))), Qt::LeftButton);
        ASSERT_NE(pivot->FilterPopup(), nullptr);
        QListWidget* names = pivot->FilterPopup()->Values();
        ASSERT_EQ(names->item(1)->text(), QStringLiteral("Document 1"));
        // The values start at item 1, as the check above shows. Home therefore goes to item 0,
        // Down to Document 1, and Space takes its tick away.
        QTest::keyClick(names, Qt::Key_Home);
        QTest::keyClick(names, Qt::Key_Down);
        QTest::keyClick(names, Qt::Key_Space);
        QTest::mouseClick(pivot->FilterPopup()->OkButton(), Qt::LeftButton);
        EXPECT_EQ(Cell(pivot, 0, 0), QStringLiteral("4"));
        // The layout is saved while the filter is in force, so the filter has to come back
        // together with the areas and options.
        viewer->SaveLayout();
        Close(viewer);
    }
    // This is a new viewer with a newly built grid; nothing below sets a field, so each value
    // checked was restored.
    TkvViewer* viewer = Open(QStringLiteral("vwDocPivot"));
    ASSERT_NE(viewer, nullptr);
    TkvDBPivotGrid* pivot = viewer->PivotGrid();
    ASSERT_NE(pivot, nullptr);
    QTest::qWait(20);
    EXPECT_EQ(pivot->FieldByName(QStringLiteral("docKind"))->Area, F::faRow);
    EXPECT_EQ(pivot->FieldByName(QStringLiteral("docID"))->SummaryType, F::stCount);
    EXPECT_FALSE(pivot->OptionsView()->RowGrandTotals);
    ASSERT_EQ(pivot->CellView()->model()->rowCount(), 2);
    EXPECT_EQ(Cell(pivot, 0, 0), QStringLiteral("4")) << "the names' filter kept";
    EXPECT_EQ(Cell(pivot, 1, 0), QStringLiteral("3"));
    // The filter keeps the values that are left out, not the seven still ticked.
    EXPECT_EQ(pivot->FieldByName(QStringLiteral("docName"))->FilterValues(), QStringList{"Document 1"});
    Screenshot(viewer, QStringLiteral("pivot_viewer_restored"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The saved layout names docName twice: as a row field of its own, and as the field whose count
// orders docKind. Both have to be dropped without keeping the form from opening.
TEST_F(ViewerPivot, ALayoutNamingALostFieldOpensWithoutIt) {
    AddPivotViewer(QStringLiteral("SELECT docID,docName,docKind FROM Docs ORDER BY docID"));
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocPivot"));
        ASSERT_NE(viewer, nullptr);
        TkvDBPivotGrid* pivot = viewer->PivotGrid();
        pivot->FieldByName(QStringLiteral("docName"))->Area = F::faRow;
        pivot->FieldByName(QStringLiteral("docKind"))->Area = F::faRow;
        pivot->FieldByName(QStringLiteral("docKind"))
            ->SetSortBySummaryInfo(QStringLiteral("docName;stCount"));
        viewer->SaveLayout();
        Close(viewer);
    }
    // The statement no longer returns docName.
    Exec(QStringLiteral("UPDATE _SqlCommands SET sqcCommand='SELECT docID,docKind FROM Docs'"));
    // The field count of 2 shows that the changed statement was read, so the stored layout now
    // meets a grid without docName.
    TkvViewer* viewer = Open(QStringLiteral("vwDocPivot"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvDBPivotGrid* pivot = viewer->PivotGrid();
    ASSERT_EQ(pivot->FieldCount(), 2);
    QTest::qWait(20);
    EXPECT_EQ(pivot->FieldByName(QStringLiteral("docKind"))->Area, F::faRow);
    // The sort reference went with the lost field, while docKind's own place in the rows was kept.
    EXPECT_EQ(pivot->FieldByName(QStringLiteral("docKind"))->SortBySummaryField, nullptr);
    // Kinds A and B and the grand total.
    EXPECT_EQ(pivot->CellView()->model()->rowCount(), 3);
}

} // namespace
