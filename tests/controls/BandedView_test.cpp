// The banded and card views on a live dataset, driven by mouse and keys: nested and fixed
// bands, records of several lines, cards, and their stored layouts (with bad ones).
#include "controls/base/kvPropertyPath.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridBandedViews.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/ViewLayout.h"
#include <QLineEdit>

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCborMap>
#include <QCborValue>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;

namespace {

void screenshot(QWidget& widget, const QString& name) {
    kvtest::screenshot(widget, QStringLiteral("controls"), name);
}

// Parts: ID, Code, Name, Qty, Price, Store, Note over 40 rows.
std::shared_ptr<kvdata::VectorRowProvider> partRows() {
    auto p = std::make_shared<kvdata::VectorRowProvider>();
    p->columns = {kvdata::makeColumn("ID", "int", 0, "Part", true),
                  kvdata::makeColumn("Code", "varchar", 10),
                  kvdata::makeColumn("Name", "varchar", 30),
                  kvdata::makeColumn("Qty", "int"),
                  kvdata::makeColumn("Price", "float"),
                  kvdata::makeColumn("Store", "varchar", 10),
                  kvdata::makeColumn("Note", "varchar", 40)};
    for (int i = 0; i < 40; ++i)
        p->rows.append({i + 1, QStringLiteral("P-%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                        QStringLiteral("Part %1").arg(i + 1), (i * 7) % 50, 1.5 * (i + 1),
                        QStringLiteral("S%1").arg(i % 3), QStringLiteral("note %1").arg(i + 1)});
    return p;
}

template <class View> class OnForm : public ::testing::Test {
protected:
    void SetUp() override {
        rows = partRows();
        ds.setProvider(rows);
        ds.setKeyFields("ID");
        ds.open();
        source.setDataSet(&ds);
        form.setObjectName("frmParts");
        auto* layout = new QVBoxLayout(&form);
        grid = new TkvGrid(&form);
        grid->setObjectName("grdParts");
        layout->addWidget(grid);
        view = new View;
        view->setObjectName("grdPartsView");
        grid->GetLevels()->SetGridView(view);
        view->SetDataSource(&source);
        view->setGridMode(false);
    }
    void show(int w = 520, int h = 320) {
        form.resize(w, h);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    kvgrid::GridColumn* col(const char* field) { return view->columnByFieldName(field); }
    void place(const char* field, int band, int colIndex, int row = 0, int lines = 1) {
        col(field)->setBandPosition({band, colIndex, row, lines});
    }
    void click(int row, const char* field, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->cellRect(row, col(field)).center());
    }
    std::shared_ptr<kvdata::VectorRowProvider> rows;
    kvdata::DataSet ds;
    kvdata::DataSource source;
    QWidget form;
    TkvGrid* grid = nullptr;
    View* view = nullptr;
};

using BandedView = OnForm<TkvGridDBBandedTableView>;
using CardView = OnForm<TkvGridDBCardView>;

// Bands: 0 "Part" fixed left; 1 "Stock" with children 2 "Amount" and 3 "Where"; 4 "Text" fixed right.
void buildBands(TkvGridDBBandedTableView* view) {
    const char* captions[] = {"Part", "Stock", "Amount", "Where", "Text"};
    for (const char* c : captions)
        view->GetBands().Add()->setCaption(QLatin1String(c));
    view->GetBands().Items(0)->setFixedKind(kvgrid::BandFixedKind::Left);
    view->GetBands().Items(2)->setParentBand(1);
    view->GetBands().Items(2)->setColIndex(0);
    view->GetBands().Items(3)->setParentBand(1);
    view->GetBands().Items(3)->setColIndex(1);
    view->GetBands().Items(4)->setFixedKind(kvgrid::BandFixedKind::Right);
}

TEST_F(BandedView, NestedAndFixedBandsPlaceColumnsAndFixedOnesStayWhileTheRestScrolls) {
    view->CreateAllItems();
    buildBands(view);
    place("ID", 0, 0);
    place("Code", 0, 1);
    place("Qty", 2, 0);
    place("Price", 2, 1);
    place("Name", 3, 0);
    place("Store", 3, 1);
    place("Note", 4, 0);
    for (const char* f : {"Qty", "Price", "Name", "Store"})
        col(f)->setWidth(150);
    show(700, 300);
    EXPECT_EQ(view->GetBands().Items(2)->objectName(), "grdPartsView_Band_2");

    // One record line; the nested bands sit one header line below their parent.
    EXPECT_EQ(view->cellRect(0, col("Qty")).height(), view->cellRect(0, col("ID")).height());
    EXPECT_EQ(view->cellRect(0, col("Qty")).top(), view->cellRect(0, col("Note")).top());
    // Child bands side by side in their order, the fixed bands at the edges.
    const int idX = view->cellRect(0, col("ID")).left();
    const int noteRight = view->cellRect(0, col("Note")).right();
    EXPECT_LT(view->cellRect(0, col("Code")).left(), view->cellRect(0, col("Qty")).left());
    EXPECT_LT(view->cellRect(0, col("Price")).right(), view->cellRect(0, col("Name")).left());
    EXPECT_EQ(noteRight, view->viewport()->width() - 1);
    screenshot(form, "banded_nested_fixed");

    // Scrolling sideways moves the middle bands only.
    const int qtyX = view->cellRect(0, col("Qty")).left();
    view->horizontalScrollBar()->setValue(120);
    EXPECT_EQ(view->cellRect(0, col("ID")).left(), idX);
    EXPECT_EQ(view->cellRect(0, col("Note")).right(), noteRight);
    EXPECT_EQ(view->cellRect(0, col("Qty")).left(), qtyX - 120);
    screenshot(form, "banded_scrolled");

    // A click on a column of a nested band focuses its record and column; one covered by a
    // fixed band is not hit through it.
    click(3, "Name");
    EXPECT_EQ(view->focusedRow(), 3);
    EXPECT_EQ(view->focusedColumn(), col("Name"));
    EXPECT_EQ(ds.recNo(), 4);
    // Store has scrolled under the fixed right band: a click there is on the fixed band's column.
    ASSERT_GT(view->cellRect(5, col("Store")).right(), view->cellRect(5, col("Note")).left());
    const QPoint covered(view->cellRect(5, col("Note")).left() + 5,
                         view->cellRect(5, col("Note")).center().y());
    EXPECT_EQ(view->hitTest(covered).column, col("Note"));

    // A hidden parent band hides its children's columns; showing it again brings them back.
    view->GetBands().Items(1)->setVisible(false);
    EXPECT_TRUE(view->cellRect(0, col("Qty")).isNull());
    EXPECT_FALSE(view->cellRect(0, col("ID")).isNull());
    view->GetBands().Items(1)->setVisible(true);
    EXPECT_FALSE(view->cellRect(0, col("Qty")).isNull());
}

TEST_F(BandedView, ABandDraggedByItsHeaderMovesAmongItsSiblingsWithItsColumns) {
    view->CreateAllItems();
    buildBands(view);
    // Two more bands at the top beside "Stock" so that the scrolling part has three.
    view->GetBands().Add()->setCaption("Extra");
    view->GetBands().Items(5)->setColIndex(2);
    place("ID", 0, 0);
    place("Qty", 2, 0);
    place("Name", 3, 0);
    place("Store", 5, 0);
    place("Note", 4, 0);
    for (const char* f : {"Code", "Price"})
        col(f)->setVisible(false);
    show(760, 300);
    QSignalSpy changed(view, &kvgrid::RecordView::columnsChanged);
    // The header of a band: its centre, found through the hit test across the band strip.
    auto headerOf = [&](int band) {
        for (int y = 2; y < 40; y += 4)
            for (int x = 0; x < view->viewport()->width(); x += 4) {
                const kvgrid::HitInfo hit = view->hitTest(QPoint(x, y));
                if (hit.code == kvgrid::HitCode::BandHeader && hit.band == band) {
                    int right = x;
                    while (view->hitTest(QPoint(right + 1, y)).band == band)
                        ++right;
                    return QRect(QPoint(x, y), QPoint(right, y + 1));
                }
            }
        return QRect();
    };
    auto drag = [&](int band, const QPoint& to, const char* shot = nullptr) {
        const QPoint from = headerOf(band).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), from + QPoint(10, 0));
        QTest::mouseMove(view->viewport(), to);
        if (shot) screenshot(form, shot);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
    };
    auto left = [&](const char* field) { return view->cellRect(0, col(field)).left(); };
    ASSERT_LT(left("Qty"), left("Store")); // Stock, then Extra
    // "Stock" (with its nested bands and their columns) dropped on the right half of "Extra".
    const QRect extra = headerOf(5);
    drag(1, QPoint(extra.right() - 5, extra.center().y()), "banded_band_dragging");
    EXPECT_LT(left("Store"), left("Qty"));
    EXPECT_LT(left("Qty"), left("Name")); // the nested bands keep their own order
    EXPECT_EQ(view->GetBands().Items(5)->colIndex(), 0);
    EXPECT_EQ(view->GetBands().Items(1)->colIndex(), 1);
    EXPECT_EQ(changed.count(), 1);
    screenshot(form, "banded_band_dragged");
    // A nested band moves inside its parent: "Where" before "Amount".
    const QRect amount = headerOf(2);
    drag(3, QPoint(amount.left() + 5, amount.center().y()));
    EXPECT_LT(left("Name"), left("Qty"));
    EXPECT_EQ(changed.count(), 2);
    // Drops that are no move: onto a band of another parent or side, onto a column header, a
    // click without moving, and with moving switched off.
    const struct {
        int band;
        QPoint to;
    } stays[] = {
        {2, headerOf(5).center()},                    // a nested band onto a top band
        {0, headerOf(5).center()},                    // the fixed left band into the middle
        {5, view->cellRect(0, col("Note")).center()}, // onto a record
        {5, headerOf(5).center()},                    // onto itself
    };
    for (const auto& s : stays) {
        drag(s.band, s.to);
        EXPECT_EQ(changed.count(), 2) << s.band;
    }
    view->allowBandMoving = false;
    drag(5, QPoint(headerOf(1).right() - 5, headerOf(1).center().y()));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_LT(left("Store"), left("Name"));
}

TEST_F(BandedView, RecordsOfSeveralLinesFollowRowIndexAndLineCount) {
    view->CreateAllItems();
    view->GetBands().Add()->setCaption("Part");
    view->GetBands().Add()->setCaption("Text");
    struct Case {
        const char* field;
        int band, colIndex, row, lines;
        int line, height; // expected: first line inside the record, lines high
    };
    // Row 0: ID, Code; row 1: Name (two lines, so Qty beside it is two lines high too); band 1:
    // Note over three lines, Store under nothing else.
    const Case cases[] = {{"ID", 0, 0, 0, 1, 0, 1},   {"Code", 0, 1, 0, 1, 0, 1},  {"Name", 0, 0, 1, 2, 1, 2},
                          {"Qty", 0, 1, 1, 1, 1, 2},  {"Price", 0, 0, 2, 1, 3, 1}, {"Note", 1, 0, 0, 3, 0, 3},
                          {"Store", 1, 0, 1, 1, 3, 1}};
    for (const Case& c : cases)
        place(c.field, c.band, c.colIndex, c.row, c.lines);
    show(520, 360);
    const int line = view->cellRect(0, col("ID")).height();
    EXPECT_EQ(view->rowHeight(), 4 * line);
    const int top = view->cellRect(0, col("ID")).top();
    for (const Case& c : cases) {
        const QRect r = view->cellRect(0, col(c.field));
        EXPECT_EQ(r.top() - top, c.line * line) << c.field;
        EXPECT_EQ(r.height(), c.height * line) << c.field;
    }
    // The last column of a shorter row takes the rest of the band's width.
    EXPECT_EQ(view->cellRect(0, col("Price")).right(), view->cellRect(0, col("Qty")).right());
    screenshot(form, "banded_multirow");

    // A click on the second record's lower line focuses that record and column; Down goes on
    // record by record.
    click(1, "Price");
    EXPECT_EQ(view->focusedRow(), 1);
    EXPECT_EQ(view->focusedColumn(), col("Price"));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), 2);
    EXPECT_EQ(ds.recNo(), 3);
    // A click on a header of the lower header line sorts by that column (loaded mode: locally).
    const QRect nameCell = view->cellRect(0, col("Name"));
    int headerY = -1;
    for (int y = 0; y < top && headerY < 0; ++y) {
        const kvgrid::HitInfo hit = view->hitTest(QPoint(nameCell.center().x() - 10, y));
        if (hit.code == kvgrid::HitCode::ColumnHeader && hit.column == col("Name")) headerY = y + 2;
    }
    ASSERT_GT(headerY, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(nameCell.center().x() - 10, headerY));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(nameCell.center().x() - 10, headerY));
    EXPECT_EQ(col("Name")->sortOrder(), kvgrid::SortOrder::Descending);
    EXPECT_EQ(view->cellText(0, col("Name")), "Part 9");
}

TEST_F(BandedView, LayoutsKeepBandsAndPlacesAndReportWhatTheyNameButTheViewLacks) {
    view->CreateAllItems();
    buildBands(view);
    place("Qty", 2, 1, 1, 2);
    place("Note", 4, 0);
    view->GetBands().Items(3)->setCaption("Where it is");
    show();
    const QByteArray saved = kvgrid::ViewLayout::capture(*view).toCbor();

    // Another view of the same fields, with one band only, takes the stored bands and places.
    TkvGridDBBandedTableView other;
    other.SetDataSource(&source);
    other.CreateAllItems();
    other.GetBands().Add();
    bool ok = false;
    QStringList problems;
    kvgrid::ViewLayout::fromCbor(saved, &ok).apply(other, nullptr, &problems);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    ASSERT_EQ(other.bandCount(), 5);
    EXPECT_EQ(other.band(3)->caption(), "Where it is");
    EXPECT_EQ(other.band(3)->parentBand(), 1);
    EXPECT_EQ(other.band(4)->fixedKind(), kvgrid::BandFixedKind::Right);
    EXPECT_EQ(other.columnByFieldName("Qty")->bandPosition(), (kvgrid::BandPosition{2, 1, 1, 2}));

    // A version-1 layout (no bands) still loads: the view keeps its bands, columns their places.
    kvgrid::ViewLayout v1 = kvgrid::ViewLayout::fromCbor(saved, &ok);
    v1.version = 1;
    v1.columns[0].width = 77;
    QCborMap map = QCborValue::fromCbor(v1.toCbor()).toMap();
    EXPECT_FALSE(map.contains(QStringLiteral("bands")));
    problems.clear();
    kvgrid::ViewLayout::fromCbor(v1.toCbor(), &ok).apply(other, nullptr, &problems);
    EXPECT_TRUE(ok);
    EXPECT_EQ(other.bandCount(), 5);
    EXPECT_EQ(other.column(0)->width(), 77);
    EXPECT_TRUE(problems.isEmpty());

    // Bad input: a field and bands that do not exist, a banded level without bands. Each is
    // named; everything else is applied.
    struct Bad {
        const char* what;
        std::function<void(kvgrid::ViewLayout&)> spoil;
        const char* problem;
    };
    const Bad bad[] = {
        {"missing field", [](kvgrid::ViewLayout& l) { l.columns[1].fieldName = "Gone"; },
         "\"Gone\" does not exist"},
        {"column in a missing band", [](kvgrid::ViewLayout& l) { l.columns[3].band.bandIndex = 9; },
         "placed in band 10, which does not exist"},
        {"band under a missing band", [](kvgrid::ViewLayout& l) { l.bands[2].parentBand = 7; },
         "band 3 is placed in band 8"},
        {"no bands", [](kvgrid::ViewLayout& l) { l.bands.clear(); }, "had no band"},
    };
    for (const Bad& b : bad) {
        kvgrid::ViewLayout layout = kvgrid::ViewLayout::fromCbor(saved, &ok);
        b.spoil(layout);
        layout.columns.last().width = 91;
        TkvGridDBBandedTableView target;
        target.SetDataSource(&source);
        target.CreateAllItems();
        problems.clear();
        kvgrid::ViewLayout::fromCbor(layout.toCbor(), &ok).apply(target, nullptr, &problems);
        ASSERT_EQ(problems.size(), 1) << b.what;
        EXPECT_TRUE(problems[0].contains(QLatin1String(b.problem)))
            << b.what << ": " << problems[0].toStdString();
        EXPECT_GE(target.bandCount(), 1) << b.what;
        EXPECT_EQ(target.columnByFieldName(layout.columns.last().fieldName)->width(), 91) << b.what;
    }
}

TEST_F(BandedView, TheCustomizationFormOpensOnItsColumnsAndItsBandsPageShowsAndHidesBands) {
    view->CreateAllItems();
    buildBands(view);
    place("Qty", 2, 0);
    show();
    view->showColumnChooser();
    auto* chooser = view->findChild<kvgrid::ColumnChooser*>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->pages()->currentWidget(), chooser->list());
    ASSERT_EQ(chooser->bandList()->count(), 5);
    QTabBar* tabs = chooser->pages()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(chooser->pages()->currentWidget(), chooser->bandList());
    // Space on a band's entry hides it (and the columns in it) at once; again shows it.
    QListWidget* bands = chooser->bandList();
    bands->setFocus();
    bands->setCurrentRow(2);
    QTest::keyClick(bands, Qt::Key_Space);
    EXPECT_FALSE(view->band(2)->isVisible());
    EXPECT_TRUE(view->cellRect(0, col("Qty")).isNull());
    screenshot(*chooser, "banded_customization_bands");
    QTest::keyClick(bands, Qt::Key_Space);
    EXPECT_TRUE(view->band(2)->isVisible());
    EXPECT_FALSE(view->cellRect(0, col("Qty")).isNull());
}

TEST_F(CardView, CardsFlowAndMouseAndKeysMoveTheRecord) {
    view->CreateAllItems();
    col("Note")->setVisible(false);
    show(560, 330);
    // Cards of one width side by side: two fit in 560 pixels at 200 plus gaps.
    const QRect first = view->cellRect(0, col("ID"));
    const QRect second = view->cellRect(1, col("ID"));
    const QRect third = view->cellRect(2, col("ID"));
    EXPECT_EQ(first.top(), second.top());
    EXPECT_GT(second.left(), first.right());
    EXPECT_EQ(third.left(), first.left());
    EXPECT_GT(third.top(), first.bottom());
    // Rows of a card, one per visible item, top to bottom.
    EXPECT_LT(view->cellRect(0, col("Code")).top(), view->cellRect(0, col("Store")).top());
    EXPECT_TRUE(view->cellRect(0, col("Note")).isNull());
    screenshot(form, "card_view");

    // A click on a card's row focuses the record and the row; Down goes to the next card.
    click(3, "Qty");
    EXPECT_EQ(view->focusedRow(), 3);
    EXPECT_EQ(view->focusedColumn(), col("Qty"));
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(view->hitTest(view->cellRect(3, col("Qty")).center()).code, kvgrid::HitCode::Cell);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(ds.recNo(), 5);
    // Far down, the focused card is scrolled into sight.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), 24);
    const QRect focused = view->cellRect(24, col("ID"));
    EXPECT_FALSE(focused.isNull());
    EXPECT_TRUE(view->viewport()->rect().contains(focused.center()));
    screenshot(form, "card_scrolled");

    // The card width is an option: narrower cards, more per line.
    view->setCardWidth(120);
    EXPECT_EQ(view->cellRect(view->topRow() + 2, col("ID")).top(),
              view->cellRect(view->topRow(), col("ID")).top());
}

TEST_F(CardView, VerticalCardsFlowDownThenRightAndTheViewScrollsSideways) {
    view->CreateAllItems();
    for (const char* f : {"Price", "Store", "Note"})
        col(f)->setVisible(false);
    show(560, 330);
    ASSERT_TRUE(WritePropertyPathText(view, "LayoutDirection", "ldVertical"));
    QApplication::processEvents();
    EXPECT_EQ(ReadPropertyPathText(view, "LayoutDirection"), "ldVertical");
    // Cards down a column first: the second under the first, then the next column.
    const int perColumn = view->visibleRowCount() / 2;
    ASSERT_GE(perColumn, 2);
    const QRect first = view->cellRect(0, col("ID"));
    const QRect second = view->cellRect(1, col("ID"));
    const QRect nextColumn = view->cellRect(perColumn, col("ID"));
    EXPECT_EQ(second.left(), first.left());
    EXPECT_GT(second.top(), first.bottom());
    EXPECT_EQ(nextColumn.top(), first.top());
    EXPECT_GT(nextColumn.left(), first.right());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    screenshot(form, "card_vertical");
    // Clicks hit the card under the mouse; Down past the columns in sight scrolls sideways.
    click(perColumn + 1, "Qty");
    EXPECT_EQ(view->focusedRow(), perColumn + 1);
    EXPECT_EQ(view->focusedColumn(), col("Qty"));
    EXPECT_EQ(ds.recNo(), perColumn + 2);
    for (int i = 0; i < 3 * perColumn; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    const int row = 4 * perColumn + 1;
    EXPECT_EQ(view->focusedRow(), row);
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->cellRect(row, col("ID")).center()));
    EXPECT_EQ(view->hitTest(view->cellRect(row, col("Qty")).center()).row, row);
    screenshot(form, "card_vertical_scrolled");
    // Back to horizontal: the rows flow across again and scroll down.
    view->SetLayoutDirection(TkvGridDBCardView::ldHorizontal);
    EXPECT_EQ(view->cellRect(view->topRow() + 1, col("ID")).top(),
              view->cellRect(view->topRow(), col("ID")).top());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

TEST_F(CardView, ACardValueIsEditedInPlace) {
    view->CreateAllItems();
    show(560, 330);
    // Built to edit in place, as a form that allows in-grid editing builds it (no form here).
    view->setEditing(true);
    view->setFocus();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(1, col("Name")).center());
    ASSERT_TRUE(view->activeEditor());
    EXPECT_TRUE(view->cellRect(1, col("Name")).contains(view->activeEditor()->geometry().center()));
    auto* editor = qobject_cast<TkvMaskEdit*>(view->activeEditor());
    ASSERT_TRUE(editor);
    QTest::keyClick(editor->LineEdit(), Qt::Key_End);
    QTest::keyClick(editor->LineEdit(), Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(editor->LineEdit(), "Renamed");
    QTest::keyClick(editor->LineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view->cellText(1, col("Name")), "Renamed");
    EXPECT_EQ(ds.withRecord(1, [&] { return ds.fieldByName("Name").asString(); }), "Renamed");
}

} // namespace
