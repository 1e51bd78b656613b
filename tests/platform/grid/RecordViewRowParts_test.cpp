// The table's row parts as a user meets them: the navigator's buttons, the preview under each
// record, merged cells and the new-item row, driven by clicks and keys on a shown view and
// checked against the dataset and the SQL table under it.
#include "PartsViewFixture.h"

#include "platform/grid/GridNavigator.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/ViewLayout.h"

#include <gtest/gtest.h>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace kvgrid;
using gridtest::screenshot;

namespace {

class RowPartsView : public gridtest::PartsViewFixture {
protected:
    RowPartsView() { viewSize = QSize{560, 260}; }
    void click(const QPoint& at) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); }
    void press(GridNavigator::Button which) {
        QToolButton* b = view->navigator()->button(which);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    bool enabled(GridNavigator::Button which) { return view->navigator()->button(which)->isEnabled(); }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view.get(), Qt::Key(k), mods); }
    // The new-item row lies between the header and the first record.
    QPoint newItemRow(const char* field) {
        const QRect first = view->cellRect(view->topRow(), col(field));
        return QPoint(first.center().x(), first.top() - first.height() / 2);
    }
    void typeIntoEditor(const char* text) {
        ASSERT_TRUE(view->activeEditor());
        QTest::keyClick(view->activeEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(view->activeEditor(), text);
        QTest::keyClick(view->activeEditor(), Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(RowPartsView, NavigatorButtonsMoveThroughTheRecordsAndEnableByPosition) {
    view->resize(560, 170); // a page of a few records, so that page steps stay inside the list
    view->setShowNavigator(true);
    QApplication::processEvents();
    GridNavigator* nav = view->navigator();
    ASSERT_TRUE(nav->isVisible());
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(nav->button(GridNavigator::SaveBookmark)->isVisible()); // offered when switched on
    view->setFocusedRow(0);
    QApplication::processEvents();
    EXPECT_FALSE(enabled(GridNavigator::First));
    EXPECT_FALSE(enabled(GridNavigator::Prior));
    EXPECT_TRUE(enabled(GridNavigator::Next));
    // A read-only dataset offers no editing step.
    for (auto b : {GridNavigator::Insert, GridNavigator::Delete, GridNavigator::Edit, GridNavigator::Post})
        EXPECT_FALSE(enabled(b)) << b;
    screenshot(*view, "platform/grid", "navigator_first");

    const int page = view->visibleRowCount();
    ASSERT_LT(page, 9);
    struct Step {
        GridNavigator::Button button;
        int expectedRow;
    };
    const Step steps[] = {
        {GridNavigator::Next, 1},         {GridNavigator::Next, 2},  {GridNavigator::NextPage, 2 + page},
        {GridNavigator::Prior, 1 + page}, {GridNavigator::Last, 11}, {GridNavigator::PriorPage, 11 - page},
        {GridNavigator::First, 0},
    };
    for (const Step& s : steps) {
        press(s.button);
        EXPECT_EQ(view->focusedRow(), s.expectedRow) << s.button;
        EXPECT_EQ(ds->recNo(), s.expectedRow + 1) << s.button; // the dataset's cursor came along
    }
    press(GridNavigator::Last);
    EXPECT_FALSE(enabled(GridNavigator::Next));
    EXPECT_FALSE(enabled(GridNavigator::Last));
    EXPECT_TRUE(enabled(GridNavigator::First));

    // A saved bookmark brings the cursor back from elsewhere.
    nav->setButtonVisible(GridNavigator::SaveBookmark, true);
    nav->setButtonVisible(GridNavigator::GotoBookmark, true);
    EXPECT_FALSE(enabled(GridNavigator::GotoBookmark));
    view->setFocusedRow(4);
    press(GridNavigator::SaveBookmark);
    press(GridNavigator::First);
    press(GridNavigator::GotoBookmark);
    EXPECT_EQ(view->focusedRow(), 4);
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 5);
    screenshot(*view, "platform/grid", "navigator_bookmarks");
}

TEST_F(RowPartsView, NavigatorEditingButtonsFollowTheDataSetAndDeleteAsksFirst) {
    open(true);
    view->setShowNavigator(true);
    view->setFocusedRow(2);
    QApplication::processEvents();
    EXPECT_FALSE(enabled(GridNavigator::Post));
    press(GridNavigator::Edit);
    EXPECT_TRUE(ds->isEditing());
    EXPECT_TRUE(enabled(GridNavigator::Post));
    EXPECT_TRUE(enabled(GridNavigator::Cancel));
    EXPECT_FALSE(enabled(GridNavigator::Edit));
    ds->fieldByName("Name").setValue(QStringLiteral("Pressure pump"));
    press(GridNavigator::Post);
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(db.scalar("SELECT Name FROM Part WHERE ID = 3").toString(), "Pressure pump");

    press(GridNavigator::Insert);
    EXPECT_TRUE(ds->isInserting());
    press(GridNavigator::Cancel);
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(view->rowCount(), 12);

    // Delete asks; a "no" keeps the record, a "yes" deletes the focused one.
    int asked = 0;
    bool answer = false;
    view->navigator()->onConfirmDelete = [&] {
        ++asked;
        return answer;
    };
    view->setFocusedRow(5);
    press(GridNavigator::Delete);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Part").toInt(), 12);
    answer = true;
    press(GridNavigator::Delete);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Part").toInt(), 11);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Part WHERE ID = 6").toInt(), 0);
    EXPECT_EQ(view->rowCount(), 11);
    // Without the confirmation the delete runs at once.
    view->navigator()->confirmDelete = false;
    press(GridNavigator::Delete);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Part").toInt(), 10);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    screenshot(*view, "platform/grid", "navigator_editing");
}

TEST_F(RowPartsView, PreviewShowsTheColumnsTextUnderEachRecordInItsLines) {
    const int cellHeight = view->cellRect(0, col("Name")).height();
    const int plainStep = view->cellRect(1, col("Name")).top() - view->cellRect(0, col("Name")).top();
    view->setPreviewColumn(col("Name"));
    view->setPreviewLineCount(2);
    view->setPreviewVisible(true);
    QApplication::processEvents();
    const QRect first = view->cellRect(0, col("Name"));
    const QRect second = view->cellRect(1, col("Name"));
    // Cells keep their height; the records grow by the preview's two lines.
    EXPECT_EQ(first.height(), cellHeight);
    EXPECT_EQ(second.top() - first.top(), plainStep + 2 * view->fontMetrics().lineSpacing() + 4);
    // A click in a record's preview focuses that record; the cell above it stays a cell.
    const QPoint inPreview(first.center().x(), first.bottom() + 6);
    EXPECT_EQ(view->hitTest(inPreview).code, HitCode::Preview);
    EXPECT_EQ(view->hitTest(first.center()).code, HitCode::Cell);
    click(QPoint(first.center().x(), second.bottom() + 6));
    EXPECT_EQ(view->focusedRow(), 1);
    EXPECT_EQ(ds->recNo(), 2);
    // Fewer records fit now; the keys step by records all the same.
    key(Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), 2);
    screenshot(*view, "platform/grid", "preview_rows");
    // Hidden again (or without a column, or in another layout) the rows are plain.
    view->setPreviewVisible(false);
    EXPECT_EQ(view->cellRect(1, col("Name")).top() - view->cellRect(0, col("Name")).top(), plainStep);
    view->setPreviewVisible(true);
    view->setPreviewColumn(nullptr);
    EXPECT_FALSE(view->showsPreview());
}

// The colour at a point of the view as painted.
QColor pixel(RecordView& view, const QPoint& at) {
    return view.viewport()->grab().toImage().pixelColor(at);
}

TEST_F(RowPartsView, MergedCellsJoinNeighbouringEqualTextsOnlyInMergingColumns) {
    // FS__ is empty in IDs 1-3, 5-7 and 9-11: runs of three equal (empty) texts between the marks.
    // The focused record's frame would cover the lines looked at: the focus stays lower down.
    view->setFocusedRow(8);
    view->moveColumn(view->columnIndex(col("FS__")), 1);
    col("FS__")->setCellMerging(true);
    QApplication::processEvents();
    struct Case {
        const char* field;
        int row;   // the grid line under this record ...
        bool line; // ... is drawn
    };
    const Case cases[] = {
        {"FS__", 0, false},                    // inside a run
        {"FS__", 1, false}, {"FS__", 2, true}, // the run ends before ID 4
        {"FS__", 3, true},                     // ID 4 stands alone
        {"Name", 0, true},                     // a column that does not merge
        {"Name", 1, true},
    };
    const QImage image = view->viewport()->grab().toImage();
    for (const Case& c : cases) {
        const QRect r = view->cellRect(c.row, col(c.field));
        const QColor at = image.pixelColor(QPoint(r.center().x(), r.bottom()));
        EXPECT_EQ(at == colors::gridLine, c.line) << c.field << " " << c.row;
    }
    screenshot(*view, "platform/grid", "merging_cells");
    // Switched off, every record has its own cell again.
    col("FS__")->setCellMerging(false);
    const QRect r = view->cellRect(0, col("FS__"));
    EXPECT_EQ(pixel(*view, QPoint(r.center().x(), r.bottom())), colors::gridLine);
}

TEST_F(RowPartsView, TheNewItemRowAppendsARecordThatPostsOrCancels) {
    open(true);
    // Built to edit in place with the row shown, as a form that allows in-grid editing builds it
    // (no form here); the user's part is the clicks and keys below.
    view->setEditing(true);
    view->setShowNewItemRow(true);
    QApplication::processEvents();
    EXPECT_EQ(view->hitTest(newItemRow("Name")).code, HitCode::NewItemRow);
    EXPECT_EQ(view->hitTest(newItemRow("Name")).column, col("Name"));
    screenshot(*view, "platform/grid", "newitemrow_shown");
    // A click under "ID" appends a record and edits its ID there.
    click(newItemRow("ID"));
    EXPECT_TRUE(ds->isInserting());
    EXPECT_EQ(view->rowCount(), 13);
    EXPECT_EQ(view->focusedRow(), 12);
    EXPECT_EQ(view->focusedColumn(), col("ID"));
    typeIntoEditor("13");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(12, col("Name")).center());
    key(Qt::Key_F2);
    typeIntoEditor("Flange");
    screenshot(*view, "platform/grid", "newitemrow_editing");
    key(Qt::Key_Up); // leaving the record posts it
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(db.scalar("SELECT Name FROM Part WHERE ID = 13").toString(), "Flange");

    // Escape leaves the editor, a second one drops the new record.
    click(newItemRow("Name"));
    EXPECT_TRUE(ds->isInserting());
    ASSERT_TRUE(view->activeEditor());
    QTest::keyClick(view->activeEditor(), Qt::Key_Escape);
    QApplication::processEvents();
    key(Qt::Key_Escape);
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(view->rowCount(), 13);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Part").toInt(), 13);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // On a read-only dataset the row takes the click and adds nothing.
    open(false);
    view->setShowNewItemRow(true);
    QApplication::processEvents();
    click(newItemRow("Name"));
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(view->rowCount(), 13);
}

// A view with every row part set otherwise than a new view has it.
void setRowParts(RecordView& view) {
    view.setShowNewItemRow(true);
    view.setPreviewColumn(view.columnByFieldName(QStringLiteral("Name")));
    view.setPreviewLineCount(2);
    view.setPreviewVisible(true);
    view.columnByFieldName(QStringLiteral("Code"))->setCellMerging(true);
    view.setShowNavigator(true);
    view.navigator()->setButtonVisible(GridNavigator::SaveBookmark, true);
    view.navigator()->setButtonVisible(GridNavigator::Refresh, false);
    view.navigator()->setOffset(8);
    view.navigator()->confirmDelete = false;
}

void expectRowParts(RecordView& view, bool set, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(view.showNewItemRow(), set);
    EXPECT_EQ(view.previewColumn(), set ? view.columnByFieldName(QStringLiteral("Name")) : nullptr);
    EXPECT_EQ(view.previewLineCount(), set ? 2 : 3);
    EXPECT_EQ(view.isPreviewVisible(), set);
    EXPECT_EQ(view.columnByFieldName(QStringLiteral("Code"))->cellMerging(), set);
    EXPECT_EQ(view.showNavigator(), set);
    EXPECT_EQ(view.navigatorMade(), set);
    if (!view.navigatorMade()) return;
    EXPECT_TRUE(view.navigator()->isButtonVisible(GridNavigator::SaveBookmark));
    EXPECT_FALSE(view.navigator()->isButtonVisible(GridNavigator::Refresh));
    EXPECT_TRUE(view.navigator()->isButtonVisible(GridNavigator::Next));
    EXPECT_EQ(view.navigator()->offset(), 8);
    EXPECT_FALSE(view.navigator()->confirmDelete);
}

TEST_F(RowPartsView, LayoutsKeepTheRowPartsAndOlderLayoutsLeaveTheViewsOwn) {
    setRowParts(*view);
    const QByteArray blob = ViewLayout::capture(*view).toCbor();
    EXPECT_EQ(ViewLayout::fromCbor(blob).version, ViewLayout::kVersion);

    // Restored on a new view.
    open();
    expectRowParts(*view, false, "a new view");
    bool ok = false;
    QStringList problems;
    ViewLayout::fromCbor(blob, &ok).apply(*view, nullptr, &problems);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('|').toStdString();
    expectRowParts(*view, true, "restored");
    QApplication::processEvents();
    EXPECT_TRUE(view->navigator()->isVisible());
    screenshot(*view, "platform/grid", "rowparts_restored");

    // A layout of the same view with everything off turns it all off again.
    open();
    const QByteArray plain = ViewLayout::capture(*view).toCbor();
    open();
    setRowParts(*view);
    ViewLayout::fromCbor(plain).apply(*view);
    EXPECT_FALSE(view->showNewItemRow());
    EXPECT_FALSE(view->isPreviewVisible());
    EXPECT_FALSE(view->showNavigator());
    EXPECT_FALSE(col("Code")->cellMerging());

    // Layouts written before the row parts were kept (every version) leave the view's own.
    for (int version = 1; version <= ViewLayout::kVersion; ++version) {
        QCborMap map = QCborValue::fromCbor(blob).toMap();
        map[QStringLiteral("version")] = version;
        map.remove(QStringLiteral("rowParts"));
        QCborArray columns;
        for (const QCborValue& c : map.value(QStringLiteral("columns")).toArray()) {
            QCborMap m = c.toMap();
            m.remove(QStringLiteral("cellMerging"));
            columns.append(m);
        }
        map[QStringLiteral("columns")] = columns;
        open();
        setRowParts(*view);
        const ViewLayout old = ViewLayout::fromCbor(QCborValue(map).toCbor(), &ok);
        ASSERT_TRUE(ok) << version;
        EXPECT_FALSE(old.rowParts.has_value()) << version;
        old.apply(*view);
        expectRowParts(*view, true, QStringLiteral("version %1").arg(version).toUtf8().constData());
    }

    // A preview field the view lacks is named; the rest is applied.
    ViewLayout gone = ViewLayout::fromCbor(blob);
    gone.rowParts->previewField = QStringLiteral("Weight");
    open();
    problems.clear();
    gone.apply(*view, nullptr, &problems);
    EXPECT_EQ(problems, QStringList({"the preview field \"Weight\" does not exist"}));
    EXPECT_EQ(view->previewColumn(), nullptr);
    EXPECT_TRUE(view->showNewItemRow());
    EXPECT_TRUE(view->showNavigator());
}

// Two bands; "Name" under "Code" in the first, so that a record takes two lines.
void bandParts(RecordView& view) {
    view.setLayout(RecordView::Layout::Banded);
    view.addBand()->setCaption(QStringLiteral("Part"));
    view.addBand()->setCaption(QStringLiteral("Stock"));
    view.columnByFieldName(QStringLiteral("ID"))->setBandPosition({0, 0, 0, 1});
    view.columnByFieldName(QStringLiteral("Code"))->setBandPosition({0, 1, 0, 1});
    view.columnByFieldName(QStringLiteral("Name"))->setBandPosition({0, 1, 1, 1});
    view.columnByFieldName(QStringLiteral("Qty"))->setBandPosition({1, 0, 0, 1});
    view.columnByFieldName(QStringLiteral("Price"))->setBandPosition({1, 1, 0, 1});
    view.columnByFieldName(QStringLiteral("FS__"))->setVisible(false);
}

TEST_F(RowPartsView, BandedRecordsShowThePreviewUnderTheirLines) {
    bandParts(*view);
    QApplication::processEvents();
    const QRect code = view->cellRect(0, col("Code"));
    const QRect name = view->cellRect(0, col("Name"));
    ASSERT_EQ(name.top(), code.bottom() + 1); // the record's second line
    const int plainStep = view->cellRect(1, col("Code")).top() - code.top();
    view->setPreviewColumn(col("Name"));
    view->setPreviewLineCount(2);
    view->setPreviewVisible(true);
    QApplication::processEvents();
    const QRect first = view->cellRect(0, col("Name"));
    const QRect second = view->cellRect(1, col("Code"));
    EXPECT_EQ(first.height(), name.height());
    EXPECT_EQ(second.top() - view->cellRect(0, col("Code")).top(),
              plainStep + 2 * view->fontMetrics().lineSpacing() + 4);
    // Under the record's last line is its preview; a click there focuses the record.
    const QPoint inPreview(first.center().x(), first.bottom() + 6);
    EXPECT_EQ(view->hitTest(inPreview).code, HitCode::Preview);
    EXPECT_EQ(view->hitTest(inPreview).row, 0);
    EXPECT_EQ(view->hitTest(first.center()).code, HitCode::Cell);
    click(QPoint(first.center().x(), view->cellRect(1, col("Name")).bottom() + 6));
    EXPECT_EQ(view->focusedRow(), 1);
    EXPECT_EQ(ds->recNo(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), 2);
    screenshot(*view, "platform/grid", "banded_preview");
}

TEST_F(RowPartsView, BandedNewItemRowTakesTheRecordsShapeAndAppends) {
    open(true);
    bandParts(*view);
    // Built to edit in place with the row shown, as a form that allows in-grid editing builds it.
    view->setEditing(true);
    view->setShowNewItemRow(true);
    QApplication::processEvents();
    // The row stands between the headers and the first record, one record high: each column
    // is hit where it sits in a record.
    const int recordHeight = 2 * view->cellRect(0, col("Code")).height();
    for (const char* field : {"ID", "Code", "Name", "Qty"}) {
        const QPoint at = view->cellRect(0, col(field)).center() - QPoint(0, recordHeight);
        EXPECT_EQ(view->hitTest(at).code, HitCode::NewItemRow) << field;
        EXPECT_EQ(view->hitTest(at).column, col(field)) << field;
    }
    screenshot(*view, "platform/grid", "banded_newitemrow");
    // A click on the row's second line under "Name" appends a record and edits its Name.
    click(view->cellRect(0, col("Name")).center() - QPoint(0, recordHeight));
    EXPECT_TRUE(ds->isInserting());
    EXPECT_EQ(view->focusedRow(), 12);
    EXPECT_EQ(view->focusedColumn(), col("Name"));
    typeIntoEditor("Flange");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(12, col("ID")).center());
    key(Qt::Key_F2);
    typeIntoEditor("13");
    screenshot(*view, "platform/grid", "banded_newitemrow_editing");
    key(Qt::Key_Up); // leaving the record posts it
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(db.scalar("SELECT Name FROM Part WHERE ID = 13").toString(), "Flange");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Cards have neither row.
    view->setLayout(RecordView::Layout::Cards);
    view->setPreviewColumn(col("Name"));
    view->setPreviewVisible(true);
    EXPECT_FALSE(view->showsPreview());
    const QRect card = view->cellRect(0, col("ID"));
    EXPECT_NE(view->hitTest(QPoint(card.center().x(), 4)).code, HitCode::NewItemRow);
}

} // namespace
