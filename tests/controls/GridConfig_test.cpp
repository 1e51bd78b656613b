// The grid configuration dialog on a live banded view and a card view: every page writes into
// the view at once, driven by clicks and keys on the dialog's editors.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridBandedViews.h"
#include "controls/grid/kvGridConfig.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kv;

namespace {

// Files the pictures of these tests under the controls group, so the callers give only a name.
void screenshot(QWidget& widget, const QString& name) {
    kvtest::screenshot(widget, QStringLiteral("controls"), name);
}

// The columns are filled so that an order can be told from a value: ID and Price rise with the row
// while the number in Code falls, from P-12 to P-1. ID is the key.
std::shared_ptr<kvdata::VectorRowProvider> partRows() {
    auto p = std::make_shared<kvdata::VectorRowProvider>();
    p->columns = {kvdata::makeColumn("ID", "int", 0, "Part", true),
                  kvdata::makeColumn("Code", "varchar", 10),
                  kvdata::makeColumn("Name", "varchar", 30),
                  kvdata::makeColumn("Qty", "int"),
                  kvdata::makeColumn("Price", "float"),
                  kvdata::makeColumn("Store", "varchar", 10),
                  kvdata::makeColumn("Note", "varchar", 40)};
    // Qty repeats the cycle 0, 2, 4, 1, 3 and Store goes round S0, S1, S2, so both have
    // duplicates. Price runs from 1.5 to 18 without any.
    for (int i = 0; i < 12; ++i)
        p->rows.append({i + 1, QStringLiteral("P-%1").arg(12 - i), QStringLiteral("Part %1").arg(i + 1),
                        (i * 7) % 5, 1.5 * (i + 1), QStringLiteral("S%1").arg(i % 3),
                        QStringLiteral("note %1").arg(i + 1)});
    return p;
}

// A grid whose root shows a banded view of parts and whose one detail level shows them as cards.
class GridConfig : public ::testing::Test {
protected:
    // Builds the chain from rows to views before anything is shown: the data set is opened first,
    // then each view is placed on its level, bound to the source and given its columns. Both views
    // read the same source.
    void SetUp() override {
        rows = partRows();
        ds.setProvider(rows);
        ds.setKeyFields("ID");
        ds.open();
        source.setDataSet(&ds);
        auto* layout = new QVBoxLayout(&form);
        grid = new TkvGrid(&form);
        layout->addWidget(grid);
        banded = new TkvGridDBBandedTableView;
        banded->setObjectName("grdPartsView");
        grid->GetLevels()->SetGridView(banded);
        grid->GetLevels()->SetCaption("Parts");
        banded->SetDataSource(&source);
        // With grid mode off the view holds the loaded rows itself and can sort them at once,
        // which the sorting checks rely on.
        banded->setGridMode(false);
        banded->GetBands().Add()->setCaption("Part");
        banded->CreateAllItems();
        cards = new TkvGridDBCardView;
        // This is the first level added below the root, so it is item 0 of the levels.
        TkvGridLevel* detail = grid->GetLevels()->Add();
        detail->SetCaption("Cards");
        detail->SetGridView(cards);
        cards->SetDataSource(&source);
        cards->setGridMode(false);
        cards->CreateAllItems();
        form.resize(640, 300);
        form.show();
        // The form is made active explicitly, since the tests send keys and set the focus, and
        // focus is only given in an active window.
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    // Opens the dialog without Execute, so it does not block and the test can drive it directly.
    // The option sets decide which pages and rows are offered and are therefore given before show.
    // Data options are empty unless a test passes them, while the others take the defaults of the
    // configuration component.
    void open(TkvCustomGridTableView* AView, TkvGridConfigDataOptions AData = {}) {
        TkvGridConfig defaults;
        dialog = std::make_unique<TfrmGridConfigForm>();
        dialog->SetGrid(grid);
        dialog->SetView(AView);
        dialog->SetBandOptions(defaults.BandOptions);
        dialog->SetColumnOptions(defaults.ColumnOptions);
        dialog->SetDataOptions(AData);
        dialog->SetOtherOptions(defaults.OtherOptions);
        dialog->SetBehaviorOptions(defaults.BehaviorOptions);
        dialog->SetNavigatorOptions(defaults.NavigatorOptions);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QApplication::processEvents();
    }
    // Events are processed twice, so that work posted while the first round runs, such as
    // refilling a page after an edit, is done before the test reads the result.
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QTabWidget* pages() { return dialog->findChild<QTabWidget*>("ConfigGrid"); }
    // Changes the page by clicking its tab, as a user would. An unknown caption is recorded as a
    // failure but does not end the test.
    void page(const QString& ACaption) {
        QTabWidget* p = pages();
        for (int i = 0; i < p->count(); ++i)
            if (p->tabText(i) == ACaption) {
                QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no page " << ACaption.toStdString();
    }
    // A page that is not offered may still exist with its tab hidden, so finding the caption is
    // not enough. The answer is also false when there is no such tab at all.
    bool pageShown(const QString& ACaption) {
        QTabWidget* p = pages();
        for (int i = 0; i < p->count(); ++i)
            if (p->tabText(i) == ACaption) return p->isTabVisible(i);
        return false;
    }
    QTableWidget* columnsView() { return dialog->findChild<QTableWidget*>("ConfigGridColumnsView"); }
    QTableWidget* bandView() { return dialog->findChild<QTableWidget*>("ConfigGridBandView"); }
    // Finds a column by its header text, so the tests do not depend on the order of the columns.
    // It gives -1 when no header matches.
    static int columnOf(QTableWidget* ATable, const QString& ACaption) {
        for (int c = 0; c < ATable->columnCount(); ++c)
            if (ATable->horizontalHeaderItem(c)->text() == ACaption) return c;
        return -1;
    }
    // The record of the item with this caption on the columns page.
    int recordOf(const QString& ACaption) {
        QTableWidget* t = columnsView();
        for (int r = 0; r < t->rowCount(); ++r) {
            // The caption in column 1 is either an editor or a plain item, so both are tried. The
            // match is on the caption shown, which means that a renamed item must be looked up by
            // its new name.
            auto* edit = qobject_cast<QLineEdit*>(t->cellWidget(r, 1));
            if ((edit ? edit->text() : t->item(r, 1)->text()) == ACaption) return r;
        }
        return -1;
    }
    // Looks the editor up again on every call. A page is filled anew from the view after an edit,
    // so an editor pointer kept from before may no longer be the one shown. The result is null
    // when the cell has no editor or one of another type.
    template <class T> T* cell(QTableWidget* ATable, int ARow, const QString& AColumn) {
        return qobject_cast<T*>(ATable->cellWidget(ARow, columnOf(ATable, AColumn)));
    }
    // Picks a list entry as a user does with the keys of a closed drop-down list.
    void choose(QComboBox* ACombo, const QString& AText) {
        ASSERT_TRUE(ACombo);
        const int target = ACombo->findText(AText);
        ASSERT_GE(target, 0) << AText.toStdString();
        ACombo->setFocus();
        // One key press moves one entry, so the entries passed on the way become current too. The
        // check above guarantees that the target exists, without which this loop would not end.
        while (ACombo->currentIndex() != target)
            QTest::keyClick(ACombo, ACombo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        settle();
    }
    void chooseInColumn(const QString& AItem, const QString& AColumn, const QString& AText) {
        // The row is looked up at the moment of the choice, because an earlier edit can have
        // changed the order of the records.
        const int r = recordOf(AItem);
        ASSERT_GE(r, 0) << AItem.toStdString();
        choose(cell<QComboBox>(columnsView(), r, AColumn), AText);
    }
    // The field names in order of sort priority, the first being the main key.
    QStringList sortKeys(TkvCustomGridTableView* AView) {
        QStringList keys;
        for (kvgrid::GridColumn* c : AView->sortColumns())
            keys << c->fieldName();
        return keys;
    }
    kvgrid::GridColumn* col(const char* AField) { return banded->columnByFieldName(AField); }

    // Members are destroyed in reverse order. The rows, the data set and the source come first
    // here so that they outlive the form and the views on it.
    std::shared_ptr<kvdata::VectorRowProvider> rows;
    kvdata::DataSet ds;
    kvdata::DataSource source;
    QWidget form;
    TkvGrid* grid = nullptr;
    TkvGridDBBandedTableView* banded = nullptr;
    TkvGridDBCardView* cards = nullptr;
    // Declared last and so destroyed first, while the grid and the views it configures still
    // exist.
    std::unique_ptr<TfrmGridConfigForm> dialog;
};

TEST_F(GridConfig, TheColumnsPageWritesThroughAndFollowsTheSortOrderRule) {
    // The access has to be taken away before the dialog opens. The provider has seven columns, so
    // six records remain on the page.
    banded->GetColumnByFieldName("Note")->SetAccess(0); // hidden by rights
    banded->GetBands().Add()->setCaption("More");
    // Gives the view one sort key to start from, which the first step of the sort order rule
    // builds on.
    banded->setSortOrder(col("Code"), kvgrid::SortOrder::Ascending);
    open(banded);
    page("Columns");
    // Items hidden by rights are not offered; the others follow the band, place, row order.
    EXPECT_EQ(recordOf("Note"), -1);
    EXPECT_EQ(columnsView()->rowCount(), 6);
    EXPECT_FALSE(columnsView()->isColumnHidden(columnOf(columnsView(), "Band")));

    // Visible and caption write into the view as soon as they are edited.
    QCheckBox* visible = cell<QCheckBox>(columnsView(), recordOf("Store"), "Visible");
    // The editor can be wider than its check mark, so the click goes 8 pixels in from the left,
    // where the mark is, and not to the middle.
    QTest::mouseClick(visible, Qt::LeftButton, {}, QPoint(8, visible->height() / 2));
    settle();
    EXPECT_FALSE(col("Store")->isVisible());
    auto* caption = cell<QLineEdit>(columnsView(), recordOf("Name"), "Column");
    caption->setFocus();
    // Selecting the old text makes the typed one replace it instead of being added to it. Return
    // then ends the edit, which is what writes the caption.
    caption->selectAll();
    QTest::keyClicks(caption, "Part name");
    QTest::keyClick(caption, Qt::Key_Return);
    settle();
    EXPECT_EQ(col("Name")->caption(), "Part name");
    // The page was filled again from the view: the record reads the new state.
    EXPECT_FALSE(cell<QCheckBox>(columnsView(), recordOf("Store"), "Visible")->isChecked());

    // The sort order rule: an unsorted item chosen at a place joins there, a sorted one moves,
    // the empty entry takes it out.
    struct Step {
        // The order is the text of the list entry, counted from 1, and the empty text stands for
        // not sorted.
        const char* item;
        const char* order;
        QStringList keys;
    };
    // Each step starts from the result of the one before. Qty joins after Code at place 2, then
    // moves before it at place 1. Price chosen at 1 pushes both back, and taking Qty out closes
    // the gap to Price, Code.
    const Step steps[] = {{"Qty", "2", {"Code", "Qty"}},
                          {"Qty", "1", {"Qty", "Code"}},
                          {"Price", "1", {"Price", "Qty", "Code"}},
                          {"Qty", "", {"Price", "Code"}}};
    for (const Step& s : steps) {
        chooseInColumn(s.item, "Order", s.order);
        EXPECT_EQ(sortKeys(banded), s.keys) << s.item << " -> " << s.order;
    }
    chooseInColumn("Price", "Sort", "Desc");
    // Price is the main key by now, so its direction decides the first row. Its highest value, 18,
    // belongs to ID 12.
    EXPECT_EQ(col("Price")->sortOrder(), kvgrid::SortOrder::Descending);
    EXPECT_EQ(banded->cellText(0, col("ID")), "12"); // loaded mode sorts at once

    // Band places: another band, and a row one above the largest starts a new row.
    const int lineHeight = banded->rowHeight();
    // Bands and rows are numbered from 1 in the dialog and from 0 in the view, so entry 2 becomes
    // index 1.
    chooseInColumn("Qty", "Band", "2");
    EXPECT_EQ(col("Qty")->bandPosition().bandIndex, 1);
    chooseInColumn("Price", "Row", "2");
    EXPECT_EQ(col("Price")->bandPosition().rowIndex, 1);
    // A second row in one band makes every record two lines high. The line height was measured
    // before the move, while all columns still shared one row.
    EXPECT_EQ(banded->rowHeight(), 2 * lineHeight);
    screenshot(*dialog, "gridconfig_columns");
    screenshot(form, "gridconfig_columns_view");
}

TEST_F(GridConfig, TheBandsPageAddsNamesNestsAndDeletesBands) {
    open(banded);
    page("Bands");
    auto* add = dialog->findChild<QPushButton*>("btnAddBand");
    auto* del = dialog->findChild<QPushButton*>("btnDeleteBand");
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(del->isEnabled()); // one band only

    // Two clicks add two bands after the existing one, which makes three, enough to nest one and
    // still delete one.
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(banded->bandCount(), 3);
    ASSERT_EQ(bandView()->rowCount(), 3);
    auto* caption = cell<QLineEdit>(bandView(), 1, "Caption");
    caption->setFocus();
    // The keys go into the caption of the second band, and Return ends the edit. The dialog has
    // push buttons as well, so the count below is checked again to see that none of them took the
    // key.
    QTest::keyClicks(caption, "Stock");
    QTest::keyClick(caption, Qt::Key_Return);
    settle();
    EXPECT_EQ(banded->band(1)->caption(), "Stock");
    EXPECT_EQ(banded->bandCount(), 3); // Enter ended the edit and pressed no button
    choose(cell<QComboBox>(bandView(), 0, "Fixed Kind"), "Left");
    EXPECT_EQ(banded->band(0)->fixedKind(), kvgrid::BandFixedKind::Left);
    // Band 3 nests under band 2 ("Band" is the parent's number, 0 for none).
    choose(cell<QComboBox>(bandView(), 2, "Band"), "2");
    // The number 2 names the second band, index 1, as the parent.
    EXPECT_EQ(banded->band(2)->parentBand(), 1);
    // Puts Qty into the nested band, index 2, so that the deletion below has a column whose band
    // number must change.
    banded->columnByFieldName("Qty")->setBandPosition({2, 0, 0, 1});
    screenshot(*dialog, "gridconfig_bands");
    screenshot(form, "gridconfig_bands_view");

    // Deleting down to one band moves every column into it; then no band can be deleted.
    bandView()->setFocus();
    // The delete button works on the current row, so the row is clicked first and checked to be
    // the current one.
    QTest::mouseClick(bandView()->viewport(), Qt::LeftButton, {},
                      bandView()->visualRect(bandView()->model()->index(1, 0)).center());
    EXPECT_EQ(bandView()->currentRow(), 1);
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(del->isVisible());
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(banded->bandCount(), 2);
    EXPECT_EQ(banded->band(1)->parentBand(), -1); // the nested band moved up to the top with its parent gone
    // Deleting index 1 shifts the nested band from 2 to 1, and Qty has to follow its band. Had the
    // number stayed at 2, the column would point past the last band.
    EXPECT_EQ(banded->columnByFieldName("Qty")->bandPosition().bandIndex, 1);
    QTest::mouseClick(bandView()->viewport(), Qt::LeftButton, {},
                      bandView()->visualRect(bandView()->model()->index(1, 0)).center());
    // Row 1 is now the band that held Qty, so this deletes a band with a column in it.
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(banded->bandCount(), 1);
    // No column may be left with the number of a deleted band: all of them, Qty included, are in
    // the one band that remains.
    for (int i = 0; i < banded->columnCount(); ++i)
        EXPECT_EQ(banded->column(i)->bandPosition().bandIndex, 0);
    EXPECT_FALSE(del->isEnabled());
    // The buttons belong to the bands page.
    page("Columns");
    EXPECT_FALSE(add->isVisible());
}

TEST_F(GridConfig, OptionPagesShowTheViewsSwitchesAndWriteThemThrough) {
    // The data options are passed in full here, because the grid mode switch is on a page that
    // depends on them.
    open(banded, TkvGridConfigDataOptions::AllUpTo(gcodSummarySelectedRecordsOnly));
    EXPECT_TRUE(dialog->findChild<QTabBar*>("ViewsTabControl")->isVisible()); // two views
    EXPECT_FALSE(pageShown("Navigator"));                                     // empty set
    struct Switch {
        // Each case names the page, the object name of the check box and a function that reads the
        // same setting from the view itself. The dialog is thus compared with the view and not
        // only with its own state.
        const char* page;
        const char* row;
        std::function<bool()> value;
    };
    // The functions capture by reference and read the view when called, so each gives the value
    // before and after the click.
    const Switch switches[] = {
        {"Other Options", "FooterRow", [&] { return banded->showFooter(); }},
        {"Other Options", "HeaderRow", [&] { return banded->showHeader; }},
        {"Other Options", "IndicatorRow", [&] { return banded->showIndicator; }},
        {"Other Options", "BandHeaderRow", [&] { return banded->showBandHeaders(); }},
        {"Other Options", "GroupboxRow", [&] { return banded->showGroupByBox(); }}, // banded views group too
        {"Other Options", "MultiSelectRow", [&] { return banded->multiSelect; }},
        {"Data Options", "GridmodeRow", [&] { return banded->isGridMode(); }},
        {"Behavior", "Behavior_CellHintsRow", [&] { return banded->cellHints; }},
    };
    for (const Switch& s : switches) {
        page(s.page);
        auto* box = dialog->findChild<QCheckBox*>(s.row);
        ASSERT_TRUE(box) << s.row;
        // The starting value is read from the view and not assumed, so the loop holds whatever the
        // defaults are: the box must show it first, then the click must reverse it.
        const bool before = s.value();
        EXPECT_EQ(box->isChecked(), before) << s.row;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        settle();
        EXPECT_EQ(s.value(), !before) << s.row;
        // The box is searched for again, since the page may have been filled anew after the click.
        EXPECT_EQ(dialog->findChild<QCheckBox*>(s.row)->isChecked(), !before) << s.row;
    }
    // The default behavior set holds cell hints only; switches the view does not have are not offered.
    page("Behavior");
    // The box for cell hints is the only one that the default behavior set leads to on this page.
    EXPECT_EQ(dialog->findChild<QWidget*>("ConfigGridBehaviorOptionsView")->findChildren<QCheckBox*>().size(),
              1);
    // The card width belongs to card views, so there is no such row while the banded view is
    // current.
    EXPECT_EQ(dialog->findChild<QWidget*>("CardWidthRow"), nullptr);
    page("Other Options");
    screenshot(*dialog, "gridconfig_options");

    // The card view's tab: no bands page, no widths, the card width and its multiselect.
    cards->multiSelect = true;
    auto* tabs = dialog->findChild<QTabBar*>("ViewsTabControl");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Cards");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    EXPECT_EQ(dialog->CurrentView(), cards);
    // Choosing a view's tab in the dialog also activates its level in the grid, so the user sees
    // the view being configured.
    EXPECT_EQ(grid->ActiveLevel(), grid->GetLevels()->GetItem(0));
    EXPECT_FALSE(pageShown("Bands"));
    EXPECT_TRUE(columnsView()->isColumnHidden(columnOf(columnsView(), "Width")));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("MultiSelectRow")->isChecked());
    auto* width = dialog->findChild<QSpinBox*>("CardWidthRow");
    ASSERT_TRUE(width);
    width->setFocus();
    width->selectAll();
    // The old number is selected first, so the typed digits replace it, and Return ends the edit.
    QTest::keyClicks(width, "150");
    QTest::keyClick(width, Qt::Key_Return);
    settle();
    EXPECT_EQ(cards->cardWidth(), 150);
    screenshot(*dialog, "gridconfig_card");
}

TEST_F(GridConfig, ExecuteAnswersByHowTheDialogWasClosed) {
    TkvGridConfig config;
    config.Grid = grid;
    config.View = banded;
    config.Caption = "Parts layout";
    // "&Close" answers OK; the window's close box answers Cancel.
    QString title;
    // Execute does not return until the dialog is closed, so the click has to be scheduled before
    // it. The timer fires inside the dialog's own event loop, when the dialog is already the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<TfrmGridConfigForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(open);
        title = open->windowTitle();
        QTest::mouseClick(open->findChild<QPushButton*>("btnExit"), Qt::LeftButton);
    });
    // The result is true only for OK. ModalResult keeps the exact answer after the dialog is gone.
    EXPECT_TRUE(config.Execute());
    EXPECT_EQ(config.ModalResult(), gcrOk);
    EXPECT_EQ(title, "Parts layout");
    // Closing the window directly takes the same path as its close box and must not count as OK.
    QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(config.Execute());
    EXPECT_EQ(config.ModalResult(), gcrCancel);
    // Nothing to offer: nothing is shown.
    EXPECT_EQ(ShowGridConfig(grid, banded, {}, {}, {}, {}, {}, {}, {}, {}), gcrCancel);
    // Nothing was scheduled to close a dialog this time, so the call above could not have returned
    // if it had opened one.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

// Uses a plain table view on a level of its own, as the new item row, the preview and the
// navigator are tested on that kind. The dialog is set up here rather than through open, which
// would pass the default navigator options and so leave the Navigator page out.
TEST_F(GridConfig, RowPartsAndTheNavigatorWriteThroughToATableView) {
    auto* table = new TkvGridDBTableView;
    table->setObjectName("grdPartsTable");
    TkvGridLevel* level = grid->GetLevels()->Add();
    level->SetCaption("Table");
    level->SetGridView(table);
    table->SetDataSource(&source);
    table->setGridMode(false);
    table->CreateAllItems();
    // The table's level must be the active one, otherwise its navigator would not be visible on
    // the form and the checks on its buttons would fail.
    grid->SetActiveLevel(level);
    TkvGridConfig defaults;
    dialog = std::make_unique<TfrmGridConfigForm>();
    dialog->SetGrid(grid);
    dialog->SetView(table);
    dialog->SetColumnOptions(defaults.ColumnOptions);
    dialog->SetOtherOptions(defaults.OtherOptions);
    // All navigator options are asked for, up to and including the filter button, so that every
    // row named below exists.
    dialog->SetNavigatorOptions(TkvGridConfigNavigatorOptions::AllUpTo(gconFilterVisible));
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    settle();
    // Clicks the mark at the left of the box and waits until the page has settled. A null box
    // fails here, before the click.
    auto clickBox = [this](QCheckBox* ABox) {
        ASSERT_TRUE(ABox);
        QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(8, ABox->height() / 2));
        settle();
    };
    struct Switch {
        const char* page;
        const char* row;
        std::function<bool()> value;
    };
    // The first two switches belong to the rows of the table and the others to its navigator. The
    // order matters to the checks after the loop, because no switch is set back.
    const Switch switches[] = {
        {"Other Options", "NewItemRowRow", [&] { return table->showNewItemRow(); }},
        {"Other Options", "PreviewRow", [&] { return table->isPreviewVisible(); }},
        {"Navigator", "Navigator_VisibleRow", [&] { return table->showNavigator(); }},
        {"Navigator", "Navigator_FilterVisibleRow",
         [&] { return table->NavButton(kvgrid::GridNavigator::Filter); }},
        {"Navigator", "Navigator_DeleteVisibleRow",
         [&] { return table->NavButton(kvgrid::GridNavigator::Delete); }},
        {"Navigator", "Navigator_ConfirmDeleteRow", [&] { return table->navigator()->confirmDelete; }},
    };
    // Each switch is reversed once and stays that way. The new item row, the preview and the
    // navigator are therefore in their changed state for the rest of the test.
    for (const Switch& s : switches) {
        page(s.page);
        const bool before = s.value();
        EXPECT_EQ(dialog->findChild<QCheckBox*>(s.row)->isChecked(), before) << s.row;
        clickBox(dialog->findChild<QCheckBox*>(s.row));
        EXPECT_EQ(s.value(), !before) << s.row;
    }
    EXPECT_TRUE(table->navigator()->isVisible());
    // The loop turned the delete button off and the filter button on, so these lines check that
    // the buttons themselves follow the stored settings.
    EXPECT_FALSE(table->navigator()->button(kvgrid::GridNavigator::Delete)->isVisible());
    EXPECT_TRUE(table->navigator()->button(kvgrid::GridNavigator::Filter)->isVisible());
    page("Navigator");
    screenshot(*dialog, "gridconfig_navigator");

    // With the preview shown, the columns page offers the preview column and cell merging.
    page("Columns");
    const int note = recordOf("Note");
    ASSERT_GE(note, 0);
    ASSERT_FALSE(columnsView()->isColumnHidden(columnOf(columnsView(), "Preview")));
    clickBox(cell<QCheckBox>(columnsView(), note, "Preview"));
    // The box on the columns page sets the view's single preview column, so the view is asked
    // which one it is instead of asking the column.
    EXPECT_EQ(table->previewColumn(), table->GetColumnByFieldName("Note"));
    EXPECT_TRUE(table->showsPreview());
    // Checking another item moves the preview there; unchecking it leaves none.
    clickBox(cell<QCheckBox>(columnsView(), recordOf("Name"), "Preview"));
    EXPECT_EQ(table->previewColumn(), table->GetColumnByFieldName("Name"));
    // Merging is a setting of each column and is independent of the preview, so it is ticked
    // between two preview changes.
    clickBox(cell<QCheckBox>(columnsView(), recordOf("Store"), "Cell Merging"));
    EXPECT_TRUE(table->GetColumnByFieldName("Store")->cellMerging());
    clickBox(cell<QCheckBox>(columnsView(), recordOf("Name"), "Preview"));
    // Name holds the preview at this point. Unticking it does not bring Note back, which was
    // replaced and not remembered.
    EXPECT_EQ(table->previewColumn(), nullptr);
    screenshot(*dialog, "gridconfig_preview_columns");
    screenshot(form, "gridconfig_rowparts_view");
}
