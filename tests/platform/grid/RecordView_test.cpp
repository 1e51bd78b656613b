// The record view driven as a user meets it: clicks, keys and the wheel on a
// shown view, checked against the dataset under it.
#include "PartsViewFixture.h"

#include "platform/data/FieldFormat.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/ViewLayout.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>

using namespace kvgrid;
using gridtest::screenshot;

namespace {

class PartsView : public gridtest::PartsViewFixture {
protected:
    QPoint cell(int row, const char* field) { return view->cellRect(row, col(field)).center(); }
    void click(int row, const char* field, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, cell(row, field));
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view.get(), Qt::Key(k), mods); }
    QString name(int viewRow) { return view->cellText(viewRow, col("Name")); }
    // Types `text` into a cell as a user does: click, F2, select all, type, Enter.
    void typeIntoCell(int row, const char* field, const char* text) {
        click(row, field);
        key(Qt::Key_F2);
        ASSERT_TRUE(view->activeEditor());
        QTest::keyClick(view->activeEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(view->activeEditor(), text);
        QTest::keyClick(view->activeEditor(), Qt::Key_Return);
        QApplication::processEvents(); // the delegate ends the edit from the event loop
    }
};

TEST_F(PartsView, TheFocusAndTheDataSetCursorFollowEachOther) {
    int hooks = 0;
    int recNoInHook = 0;
    view->onFocusedRecordChanged = [&] {
        ++hooks;
        recNoInHook = ds->recNo();
    };
    // View → dataset: a click and the arrow keys move the cursor before the hook runs.
    click(3, "Name");
    EXPECT_EQ(ds->recNo(), 4);
    EXPECT_EQ(recNoInHook, 4);
    key(Qt::Key_Down);
    EXPECT_EQ(ds->recNo(), 5);
    key(Qt::Key_Up, Qt::NoModifier);
    key(Qt::Key_Up);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(hooks, 4);
    // Dataset → view: Locate and Last move the focus, and the view scrolls to it.
    ASSERT_TRUE(ds->locate(QStringLiteral("Name"), QStringLiteral("Relay")));
    EXPECT_EQ(view->focusedRow(), 10);
    EXPECT_EQ(hooks, 5);
    view->resize(520, 120);
    ds->first();
    ds->last();
    EXPECT_EQ(view->focusedRow(), 11);
    EXPECT_GE(11, view->topRow());
    EXPECT_LT(11, view->topRow() + view->visibleRowCount());
    screenshot(*view, "platform/grid", "record_view_cursor_sync");
    // Tab walks the cells and wraps to the next row; it never leaves the view.
    ds->setRecNo(2);
    view->setFocusedColumn(view->visibleColumns().last());
    key(Qt::Key_Tab);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(view->focusedColumn(), view->visibleColumns().first());
    EXPECT_TRUE(view->hasFocus());
    key(Qt::Key_Backtab);
    EXPECT_EQ(ds->recNo(), 2);
}

TEST_F(PartsView, GridModeSortingGoesToTheServerHookWhichReopensSorted) {
    int hookCalls = 0;
    view->onSortingChanged = [&] {
        ++hookCalls;
        // The caller re-composes ORDER BY from the view's keys and reopens.
        QStringList keys;
        for (GridColumn* c : view->sortColumns())
            keys << c->fieldName() + (c->sortOrder() == SortOrder::Descending ? " DESC" : "");
        db.orderBy = keys.isEmpty() ? QStringLiteral("ID") : keys.join(QStringLiteral(", "));
        ds->close();
        ds->open();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->cellRect(0, col("Name")).center() - QPoint(0, view->rowHeight()));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(col("Name")->sortOrder(), SortOrder::Ascending);
    EXPECT_EQ(name(0), "Bearing"); // the server's order (case-folded), not a local one
    EXPECT_EQ(name(11), "valve");
    EXPECT_EQ(view->modelRow(0), 0); // the view itself did not reorder
    // A failed reopen: the handler removes the key without being called again.
    view->setSortOrder(col("Name"), SortOrder::None, false, false);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(view->sortColumns().isEmpty());
    screenshot(*view, "platform/grid", "record_view_server_sort");
}

TEST_F(PartsView, LoadedModeSortsLocallyAndKeepsTheCursorOnTheClickedRecord) {
    view->setGridMode(false);
    const QPoint header = view->cellRect(0, col("Qty")).center() - QPoint(0, view->rowHeight());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, header);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, header); // descending
    EXPECT_EQ(col("Qty")->sortOrder(), SortOrder::Descending);
    EXPECT_EQ(view->cellValue(0, col("Qty")).toDouble(), 18.0); // 12 * 1.5
    EXPECT_TRUE(view->cellValue(11, col("Qty")).isNull());      // nulls last when descending
    click(0, "Name");
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 12);
    // Shift+click adds a second key; the first stays.
    view->setSortOrder(col("Qty"), SortOrder::None, false);
    view->setSortOrder(col("FS__"), SortOrder::Descending);
    view->setSortOrder(col("Name"), SortOrder::Ascending, true);
    EXPECT_EQ(name(0), "Gear"); // FS__ = 1 rows: 4, 8, 12 → Seal, Gear, Hose by name
    EXPECT_EQ(name(1), "Hose");
    EXPECT_EQ(name(2), "Seal");
    screenshot(*view, "platform/grid", "record_view_local_sort");
}

TEST_F(PartsView, FooterSummariesMatchSqlOverTheSameRowsAndTheHookMayOverrideThem) {
    view->setGridMode(false);
    view->setShowFooter(true);
    col("Qty")->setSummaryKind(SummaryKind::Sum);
    col("Price")->setSummaryKind(SummaryKind::Average);
    col("ID")->setSummaryKind(SummaryKind::Count);
    col("Name")->setSummaryKind(SummaryKind::Max);
    const QList<SummaryItem> items = view->summaries();
    ASSERT_EQ(items.size(), 4);
    EXPECT_DOUBLE_EQ(items[0].value.toDouble(), db.scalar("SELECT COUNT(ID) FROM Part").toDouble());
    EXPECT_EQ(items[1].value.toString(), db.scalar("SELECT MAX(Name) FROM Part").toString());
    EXPECT_DOUBLE_EQ(items[2].value.toDouble(), db.scalar("SELECT SUM(Qty) FROM Part").toDouble());
    EXPECT_NEAR(items[3].value.toDouble(), db.scalar("SELECT AVG(Price) FROM Part").toDouble(), 1e-9);
    // The hit test finds the footer cells.
    const QRect qty = view->cellRect(0, col("Qty"));
    const QPoint footer(qty.center().x(), view->viewport()->height() - 5);
    EXPECT_EQ(view->hitTest(footer).code, HitCode::FooterCell);
    // Server totals: the after-summary hook writes its own value.
    view->onAfterSummary = [](QList<SummaryItem>& list) { list[2].value = 999.5; };
    view->recalculateSummaries();
    EXPECT_EQ(view->footerText(view->summaries()[2]), QLocale().toString(999.5, 'f', 2));
    screenshot(*view, "platform/grid", "record_view_footer");
}

TEST_F(PartsView, FooterDisplayFormatsFormatTheNumberAndKeepTheTextAroundIt) {
    kvdata::FieldTextFormats& formats = kvdata::fieldTextFormats();
    const QLocale kept = formats.locale;
    formats.locale = QLocale::c();
    view->setGridMode(false);
    view->setShowFooter(true);
    col("Qty")->setSummaryKind(SummaryKind::Sum);
    view->onAfterSummary = [](QList<SummaryItem>& list) { list[0].value = 1234.56; };
    const std::pair<const char*, const char*> cases[] = {
        {"0.0", "1234.6"},
        {"#,##0.00", "1,234.56"},
        {"Sum: ,0.00 pcs", "Sum: 1,234.56 pcs"},
        {"\"Total \"0", "Total 1235"},
        {"0.##", "1234.56"},
    };
    for (const auto& [pattern, expected] : cases) {
        col("Qty")->summaryDisplayFormat = QString::fromUtf8(pattern);
        view->recalculateSummaries();
        EXPECT_EQ(view->footerText(view->summaries()[0]), QString::fromUtf8(expected)) << pattern;
    }
    screenshot(*view, "platform/grid", "record_view_footer_format");
    // A count stays a plain count.
    col("Qty")->setSummaryKind(SummaryKind::Count);
    view->onAfterSummary = nullptr;
    view->recalculateSummaries();
    EXPECT_EQ(view->footerText(view->summaries()[0]),
              QString::number(view->summaries()[0].value.toLongLong()));
    formats.locale = kept;
}

// Ctrl+Home and Ctrl+End select the row they reach, as the arrows do (Shift extends to it); Ctrl
// over an arrow alone moves the focus and keeps the selection.
TEST_F(PartsView, CtrlHomeAndCtrlEndSelectTheRowTheyReach) {
    const struct {
        int from;
        int key;
        Qt::KeyboardModifiers mods;
        int focused;
        QList<int> selected;
    } cases[] = {
        {3, Qt::Key_End, Qt::ControlModifier, 11, {11}},
        {5, Qt::Key_Home, Qt::ControlModifier, 0, {0}},
        {9, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 11, {9, 10, 11}},
        {2, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 0, {2, 1, 0}},
        {4, Qt::Key_Down, Qt::ControlModifier, 5, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        click(c.from, "Name");
        key(c.key, c.mods);
        EXPECT_EQ(view->focusedRow(), c.focused);
        EXPECT_EQ(ds->recNo(), c.focused + 1);
        EXPECT_EQ(view->selectedRows(), c.selected);
    }
    click(3, "Name");
    key(Qt::Key_End, Qt::ControlModifier);
    screenshot(*view, "platform/grid", "record_view_ctrl_end");
}

TEST_F(PartsView, MultiSelectionKeepsTheUserOrderAndGotoSelectedRecordUsesBookmarks) {
    click(4, "Name");
    click(1, "Name", Qt::ControlModifier);
    click(7, "Name", Qt::ControlModifier);
    EXPECT_EQ(view->selectedRows(), (QList<int>{4, 1, 7}));
    EXPECT_EQ(view->selectedRowsInRowOrder(), (QList<int>{1, 4, 7}));
    // Ctrl+click again unselects.
    click(1, "Name", Qt::ControlModifier);
    EXPECT_EQ(view->selectedRows(), (QList<int>{4, 7}));
    // Grid mode: the second selected record becomes current through its bookmark.
    view->gotoSelectedRecord(1);
    EXPECT_EQ(ds->recNo(), 8);
    EXPECT_EQ(view->focusedRow(), 7);
    // Shift extends from the anchor (the last clicked row), in range order.
    click(2, "Name");
    click(5, "Name", Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRows(), (QList<int>{2, 3, 4, 5}));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRows(), (QList<int>{2, 3, 4}));
    screenshot(*view, "platform/grid", "record_view_multiselect");
    // A refresh keeps bookmarks of the same open valid; a reopen drops them.
    ds->close();
    ds->open();
    EXPECT_EQ(view->selectedCount(), 0);
}

TEST_F(PartsView, IncrementalSearchFindsByPrefixAndMovesTheSelectionAnchor) {
    view->setFocusedColumn(col("Name"));
    int guardCalls = 0;
    view->onSearchScrolled = [&] {
        ++guardCalls;
        return true;
    };
    QTest::keyClicks(view.get(), "se");
    EXPECT_EQ(name(view->focusedRow()), "Seal");
    EXPECT_EQ(view->searchText(), "se");
    EXPECT_EQ(ds->fieldByName("Name").asString(), "Seal");
    QTest::keyClick(view.get(), 'n'); // "Sensor"
    EXPECT_EQ(name(view->focusedRow()), "Sensor");
    EXPECT_EQ(guardCalls, 3);
    screenshot(*view, "platform/grid", "record_view_inc_search");
    // The anchor rule: Shift+Down extends from the found row.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRows(), (QList<int>{9, 10}));
    EXPECT_FALSE(view->isSearching());
    // No match keeps the text and the row.
    QTest::keyClicks(view.get(), "zz");
    EXPECT_EQ(view->focusedRow(), 10);
    // The guard may stop the search.
    view->onSearchScrolled = [] { return false; };
    ds->first();
    QTest::keyClick(view.get(), 'g');
    EXPECT_EQ(name(view->focusedRow()), "Gear");
    EXPECT_FALSE(view->isSearching());
    // The editing switch turns search off.
    view->setEditing(true);
    EXPECT_FALSE(view->incSearch);
}

TEST_F(PartsView, HitTestCodesTellHeaderEdgeCellAndIndicatorsApart) {
    const QRect c = view->cellRect(2, col("Code"));
    struct Case {
        QPoint pos;
        HitCode code;
        int row;
    } cases[] = {
        {c.center(), HitCode::Cell, 2},
        {QPoint(4, c.center().y()), HitCode::RowIndicator, 2},
        {QPoint(4, 4), HitCode::Indicator, -1},
        {QPoint(c.center().x(), 4), HitCode::ColumnHeader, -1},
        {QPoint(c.right() - 1, 4), HitCode::ColumnHeaderEdge, -1},
        {QPoint(c.center().x(), view->viewport()->height() - 2), HitCode::Nothing, -1}, // below the rows
    };
    for (const Case& k : cases) {
        const HitInfo hit = view->hitTest(k.pos);
        EXPECT_EQ(hit.code, k.code) << k.pos.x() << "," << k.pos.y();
        EXPECT_EQ(hit.row, k.row);
    }
    // Double click and mouse-up reach their hooks with the hit.
    HitInfo dbl, up;
    view->onDblClick = [&](const HitInfo& h) { dbl = h; };
    view->onMouseUp = [&](const HitInfo& h, Qt::MouseButton, Qt::KeyboardModifiers) { up = h; };
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, c.center());
    EXPECT_EQ(dbl.code, HitCode::Cell);
    EXPECT_EQ(dbl.column, col("Code"));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(4, c.center().y()));
    EXPECT_EQ(up.code, HitCode::RowIndicator);
}

TEST_F(PartsView, CellHintsShowOnlyCutOffText) {
    col("Name")->setWidth(30);
    const QRect cut = view->cellRect(2, col("Name")); // "Bearing" does not fit
    EXPECT_EQ(view->hintAt(cut.center()), "Bearing");
    EXPECT_EQ(view->hintAt(view->cellRect(2, col("ID")).center()), ""); // fits
    EXPECT_EQ(view->hintAt(QPoint(cut.center().x(), 4)), "");           // a header
    // The tooltip event shows it.
    QHelpEvent help(QEvent::ToolTip, cut.center(), view->viewport()->mapToGlobal(cut.center()));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Bearing");
    QToolTip::hideText();
}

TEST_F(PartsView, ContentStyleHookColoursRowsByTheirStyleColumn) {
    col("FS__")->setVisible(false);
    view->onContentStyle = [this](int modelRow, GridColumn*, CellStyle& style) {
        const QVariant fs = ds->withRecord(modelRow, [this] { return ds->fieldByName("FS__").value(); });
        if (!fs.isNull()) {
            style.color = QColor(Qt::yellow);
            style.bold = true;
        }
    };
    click(0, "Name");
    view->viewport()->repaint();
    const QImage image = view->viewport()->grab().toImage();
    const QPoint styled = view->cellRect(3, col("Code")).topLeft() + QPoint(2, 2); // ID 4: FS__ = 1
    const QPoint plain = view->cellRect(2, col("Code")).topLeft() + QPoint(2, 2);
    EXPECT_EQ(image.pixelColor(styled), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(plain), view->palette().base().color());
    screenshot(*view, "platform/grid", "record_view_content_style");
}

TEST_F(PartsView, CopyBestFitAndTheColumnChooser) {
    click(1, "Name");
    view->setFocusedColumn(col("Name"));
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "valve");
    click(3, "Name", Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("2\tP-98\tvalve\t"));
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 1);
    // Best fit measures the header and the rows.
    col("Name")->setWidth(20);
    view->bestFit(col("Name"));
    EXPECT_GE(col("Name")->width(), view->fontMetrics().horizontalAdvance("Bearing"));
    // The chooser offers columns not marked Hidden; ticking shows them.
    col("FS__")->setVisible(false);
    col("FS__")->setHidden(true);
    col("Price")->setVisible(false);
    view->showColumnChooser();
    auto* chooser = view->findChild<ColumnChooser*>();
    ASSERT_TRUE(chooser);
    QListWidget* list = chooser->list();
    EXPECT_EQ(list->count(), 5);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "Price") list->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(col("Price")->isVisible());
    screenshot(*chooser, "platform/grid", "column_chooser");
}

TEST_F(PartsView, InGridEditingWritesTheFieldAndABadValueGoesToTheErrorHook) {
    open(true);
    view->setEditing(true);
    typeIntoCell(2, "Qty", "7.25");
    EXPECT_FALSE(view->activeEditor());
    EXPECT_TRUE(ds->isEditing());
    key(Qt::Key_Down); // leaving the row posts it
    EXPECT_FALSE(ds->isEditing());
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Qty FROM Part WHERE ID = 3").toDouble(), 7.25);
    // A value the field cannot take: the error hook, the old value kept, the view usable.
    typeIntoCell(2, "Qty", "abc");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_DOUBLE_EQ(view->cellValue(2, col("Qty")).toDouble(), 7.25);
    key(Qt::Key_Escape);
    key(Qt::Key_Down);
    EXPECT_EQ(ds->recNo(), 4);
    screenshot(*view, "platform/grid", "record_view_editing");
    // A post the database refuses (a key that exists): the error hook, the row kept in
    // edit with the user's value, the focus where it was; Escape then gives the row back.
    typeIntoCell(4, "ID", "2");
    key(Qt::Key_Down);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(ds->isEditing());
    EXPECT_EQ(view->focusedRow(), 4);
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 2);
    key(Qt::Key_Escape);
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 5);
    key(Qt::Key_Down);
    EXPECT_EQ(ds->recNo(), 6);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Part WHERE ID = 5").toInt(), 1);
}

// A key typed on a cell whose editor takes no typing (a picture box, here a bare widget) comes back
// up to the view from the editor: it is dropped there, not sent into the editor again and again.
TEST_F(PartsView, ATypedKeyTheEditorDoesNotTakeEndsInTheView) {
    struct BareEditor : QStyledItemDelegate {
        QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                              const QModelIndex&) const override {
            auto* editor = new QWidget(parent);
            editor->setFocusPolicy(Qt::StrongFocus);
            return editor;
        }
        void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    } bare;
    open(true);
    col("Name")->delegate = &bare;
    view->setEditing(true);
    const QString before = name(1);
    click(1, "Name");
    key(Qt::Key_X);
    EXPECT_TRUE(view->activeEditor());
    key(Qt::Key_Escape);
    key(Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), 2) << "the view goes on taking keys";
    EXPECT_EQ(name(1), before);
    col("Name")->delegate = nullptr;
}

// An edit ended with Enter leaves the focus in the view: it never passes through another widget of
// the window (a neighbouring grid would take that for the user entering it). The editor comes last
// in the window's focus chain, so the focus would wrap round to the neighbour made first.
TEST_F(PartsView, AnEditEndedWithEnterKeepsTheFocusInTheView) {
    open(true);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* neighbour = new QLineEdit(&window);
    layout->addWidget(neighbour);
    view->setParent(&window);
    layout->addWidget(view.get());
    window.resize(760, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setEditing(true);
    view->setFocus();
    QApplication::processEvents();
    int neighbourFocused = 0;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
        if (now == neighbour) ++neighbourFocused;
    });
    typeIntoCell(1, "Name", "Hex bolt");
    EXPECT_EQ(name(1), QStringLiteral("Hex bolt"));
    EXPECT_EQ(neighbourFocused, 0);
    EXPECT_TRUE(view->hasFocus());
    key(Qt::Key_Escape);
    view->setParent(nullptr); // the fixture frees the view
}

TEST_F(PartsView, LayoutRoundTripsAndANewerVersionIsRefused) {
    col("Name")->setWidth(150);
    col("Price")->setVisible(false);
    view->moveColumn(view->columnIndex(col("Name")), 0);
    view->setSortOrder(col("Qty"), SortOrder::Descending, false, false);
    view->setSortOrder(col("Code"), SortOrder::Ascending, true, false);
    const QByteArray blob = ViewLayout::capture(*view).toCbor();

    open();
    bool ok = false;
    ViewLayout::fromCbor(blob, &ok).apply(*view);
    ASSERT_TRUE(ok);
    EXPECT_EQ(view->column(0), col("Name"));
    EXPECT_EQ(col("Name")->width(), 150);
    EXPECT_FALSE(col("Price")->isVisible());
    EXPECT_EQ(view->sortColumns(), (QList<GridColumn*>{col("Qty"), col("Code")}));

    ViewLayout newer;
    newer.version = ViewLayout::kVersion + 1;
    ViewLayout::fromCbor(newer.toCbor(), &ok);
    EXPECT_FALSE(ok);
    ViewLayout::fromCbor("garbage", &ok);
    EXPECT_FALSE(ok);
}

TEST_F(PartsView, ExportWritesEveryRecordAsTextAndEscapedHtml) {
    col("FS__")->setVisible(false);
    const QString text = exportView(*view, ExportFormat::Text);
    EXPECT_EQ(text.count('\n'), 13);
    EXPECT_TRUE(text.startsWith("ID Code"));
    db.orderBy = "ID";
    const QString html = exportView(*view, ExportFormat::Html);
    EXPECT_EQ(html.count("<tr>"), 13);
    EXPECT_TRUE(html.contains("<td>Bearing</td>"));
    EXPECT_FALSE(html.contains("FS__"));
}

TEST(RecordViewEdges, WithoutDataOrWithAClosedDataSetItTakesInputAndDoesNothing) {
    RecordView view;
    view.resize(300, 150);
    view.show();
    view.setFocus();
    for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_A, Qt::Key_Return, Qt::Key_Tab})
        QTest::keyClick(&view, Qt::Key(key), key == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 5));
    view.selectAll();
    view.bestFitAll();
    EXPECT_EQ(view.focusedRow(), -1);
    EXPECT_EQ(view.hitTest(QPoint(50, 50)).code, HitCode::Nothing);
    // A closed dataset under the view: the same.
    kvdata::DataSet ds;
    ds.setProvider(gridtest::bigProvider(10));
    kvdata::DataSetModel model(&ds);
    view.setModel(&model);
    view.createAllColumns(); // no fields while closed
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.rowCount(), 0);
    ds.open();
    view.createAllColumns();
    EXPECT_EQ(view.rowCount(), 10);
    EXPECT_EQ(view.focusedRow(), 0);
    ds.close();
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(view.focusedRow(), -1);
    view.viewport()->repaint();
}

// --- grid mode over large and failing tables -----------------------------------

TEST(RecordViewGridMode, AMillionRowTableIsReadOnlyAsFarAsTheViewScrolls) {
    auto provider = gridtest::bigProvider(1000000);
    kvdata::DataSet ds;
    ds.setProvider(provider);
    ds.open();
    kvdata::DataSetModel model(&ds);
    RecordView view;
    view.setModel(&model);
    view.createAllColumns();
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    EXPECT_LE(provider->rowsRead, 512);
    view.setFocus();
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_GT(ds.recNo(), 40 * (view.visibleRowCount() - 1));
    EXPECT_LE(provider->rowsRead, ds.recNo() + 512);
    // The wheel scrolls and fetches further.
    const int before = int(provider->rowsRead);
    for (int i = 0; i < 200; ++i) {
        QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    }
    EXPECT_GT(provider->rowsRead, before);
    EXPECT_LT(provider->rowsRead, 20000);
    gridtest::screenshot(view, "platform/grid", "record_view_million_rows");
}

TEST(RecordViewGridMode, AFailingFetchGoesToTheErrorHookAndTheViewStaysUsable) {
    auto provider = std::make_shared<gridtest::FailingProvider>(300);
    kvdata::DataSet ds;
    ds.setProvider(provider);
    ds.open();
    kvdata::DataSetModel model(&ds);
    QStringList errors;
    model.onError = [&](const std::exception& e) { errors << e.what(); };
    RecordView view;
    view.setModel(&model);
    view.createAllColumns();
    view.resize(300, 200);
    view.show();
    view.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), "The connection was lost.");
    // Still usable: keys move the cursor over what was read.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(ds.recNo(), 2);
    provider->failing = false;
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ds.recNo(), 600);
    EXPECT_EQ(view.focusedRow(), 599);
    gridtest::screenshot(view, "platform/grid", "record_view_failed_fetch");
}

} // namespace
