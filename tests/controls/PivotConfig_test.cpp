// The pivot configuration dialog driven as a user drives it: a field's place, caption, totals,
// summary kind and variation written back by "&Close" and left alone by Escape; a group of three
// fields and a field's sort-by-summary setting surviving the round trip; custom totals removed;
// and the inspector showing only its listed options and changing the grid at once.
#include "controls/pivot/kvPivotConfigForm.h"
#include "tests/controls/KitTestSupport.h"

#include <functional>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace kv;
using namespace kvtest;
using F = TkvPivotGridField;

namespace {

// Opens the pivot dialog on a real grid, works it with mouse and key events, and then reads the
// grid's fields, groups and options to see what was written. SetUp builds one grid per test over
// the work-order table. Run puts a new form on that grid, so two runs in one test share the grid's
// state but not the form's. The function given to Run has to end by closing the dialog, because
// Execute answers only then. List rows and field indexes are fixed numbers, so they depend on the
// table's column order.
class PivotConfig : public ::testing::Test {
protected:
    // The source is set before the fields are created, since CreateAllFields takes no argument and
    // has only the grid's own source to go by.
    void SetUp() override {
        table = WorkOrders();
        pivot = window.Add(new TkvDBPivotGrid);
        pivot->setObjectName(QStringLiteral("pvgOrders"));
        pivot->SetDataSource(&table->source);
        pivot->CreateAllFields();
        window.Show(600);
    }
    // Runs the dialog on the grid; ADrive acts in it once it shows. Answers Execute's result.
    bool Run(const std::function<void(TfrmPivotConfigForm&)>& ADrive) {
        TfrmPivotConfigForm form(&window.widget);
        form.SetPivotGrid(pivot);
        // Execute blocks, so the drive is queued first and runs from the dialog's own event loop.
        // Capturing by reference works because form and ADrive both live until Execute has
        // returned.
        QTimer::singleShot(0, &form, [&] {
            // A failure here is recorded but the drive still runs. Returning early would leave
            // Execute waiting with nothing to close the dialog.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            ADrive(form);
        });
        return form.Execute();
    }
    // ASSERT_NE returns from this helper only. The calling drive goes on after a missing button,
    // with the failure recorded under the button's name.
    static void Click(QWidget* AParent, const char* AName) {
        auto* button = AParent->findChild<QPushButton*>(QLatin1String(AName));
        ASSERT_NE(button, nullptr) << AName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Item views take mouse events in their viewport, and visualItemRect answers in viewport
    // coordinates, so the click is sent there and not to the list itself.
    static void ClickField(TfrmPivotConfigForm& AForm, int ARow) {
        QListWidget* list = AForm.FieldList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(ARow)).center());
    }
    // AItem is the position in the combo's list, so adding or reordering its items shifts the
    // numbers the tests pass.
    static void Pick(TfrmPivotConfigForm& AForm, const char* ACombo, int AItem) {
        auto* combo = AForm.findChild<QComboBox*>(QLatin1String(ACombo));
        ASSERT_NE(combo, nullptr) << ACombo;
        PickComboItem(combo, AItem);
    }

    Window window;
    std::unique_ptr<MemoryTable> table;
    TkvDBPivotGrid* pivot = nullptr;
};

TEST_F(PivotConfig, CloseWritesTheFieldBackAndEscapeLeavesItAlone) {
    // Both cases work on the same grid, so Escape has to come first. After the closing run Qty
    // would already hold the new values and the checks for untouched ones would fail.
    const struct { bool close; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        const bool result = Run([&](TfrmPivotConfigForm& AForm) {
            ClickField(AForm, 2); // Qty
            auto* caption = AForm.findChild<QLineEdit*>(QStringLiteral("edtCaption"));
            // Ctrl+A selects the old caption so that the typed text replaces it instead of being
            // added to "Qty".
            QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(caption, QStringLiteral("Quantity"));
            Pick(AForm, "cbArea", 1);             // FaData
            Pick(AForm, "cbTotalsVisibility", 2); // tvNone
            Pick(AForm, "cbSummaryType", 3);      // stMax
            Pick(AForm, "cbSummaryVariation", 2); // svPercent
            Pick(AForm, "cbGroupInterval", 15);   // giNumeric
            // The list shows the new caption in both runs, although the Escape run leaves the
            // field's Caption at "Qty". The edit therefore lives in the form until it is closed by
            // the button.
            EXPECT_EQ(AForm.FieldList()->item(2)->text(), QStringLiteral("Quantity"));
            Shot(&AForm,
                 c.close ? QStringLiteral("pivotconfig_fields") : QStringLiteral("pivotconfig_escape"));
            if (c.close)
                Click(&AForm, "btnClose");
            else
                QTest::keyClick(&AForm, Qt::Key_Escape);
        });
        EXPECT_EQ(result, c.close);
        const F* qty = pivot->FieldByName(QStringLiteral("Qty"));
        EXPECT_EQ(qty->Caption, c.close ? QStringLiteral("Quantity") : QStringLiteral("Qty"));
        EXPECT_EQ(qty->Area, c.close ? F::faData : F::faFilter);
        EXPECT_EQ(qty->TotalsVisibility, c.close ? F::tvNone : F::tvAutomatic);
        EXPECT_EQ(qty->SummaryType, c.close ? F::stMax : F::stSum);
        EXPECT_EQ(qty->SummaryVariation, c.close ? F::svPercent : F::svNone);
        EXPECT_EQ(qty->GroupInterval, c.close ? F::giNumeric : F::giDefault);
    }
    // The grid sums again with the new places.
    QApplication::processEvents();
    // 2 is the index of Qty, the only field moved to the data area, so the list holds that one
    // number.
    EXPECT_EQ(pivot->Result().dataFields, QVector<int>({2}));
    Shot(&window.widget, QStringLiteral("pivot_after_config"));
}

TEST_F(PivotConfig, GroupsSortingAndCustomTotalsSurviveTheRoundTrip) {
    F* kind = pivot->FieldByName(QStringLiteral("Kind"));
    F* title = pivot->FieldByName(QStringLiteral("Title"));
    // The sort settings and the group are made in code and not edited in the dialog. They test
    // that closing writes back what the user left alone without losing it.
    title->SortBySummaryField = kind;
    title->SortBySummaryType = F::stMax;
    // Two entries parted by a semicolon, which become the two rows counted in the dialog.
    kind->SetCustomTotalsText(QStringLiteral("stSum;stMax=0.00"));
    TkvPivotGridGroup* group = pivot->AddGroup();
    group->Caption = QStringLiteral("Plan");
    group->Area = F::faRow;
    // The order 4, 1, 2 differs from index order, so the last check would notice a group rebuilt
    // in sorted order.
    group->Fields = {pivot->Field(4), pivot->Field(1), pivot->Field(2)};

    const bool result = Run([&](TfrmPivotConfigForm& AForm) {
        ClickField(AForm, 6); // Kind: both custom totals go
        auto* totals = AForm.findChild<QTableWidget*>(QStringLiteral("grdCustomTotals"));
        EXPECT_EQ(totals->rowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            // Row 0 is clicked both times, because after the first deletion the remaining total
            // moves up. Clicking row i would find no item on the second pass.
            QTest::mouseClick(totals->viewport(), Qt::LeftButton, {},
                              totals->visualItemRect(totals->item(0, 1)).center());
            Click(&AForm, "btnDeleteCustomTotal");
        }
        EXPECT_EQ(totals->rowCount(), 0);
        // The groups table is on another tab page and must be shown before it can be clicked.
        AForm.Pages()->setCurrentIndex(1);
        auto* groups = AForm.findChild<QTableWidget*>(QStringLiteral("grdGroups"));
        // Picking the group fills the list of its fields, which is counted next.
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                          groups->visualItemRect(groups->item(0, 0)).center());
        auto* fields = AForm.findChild<QListWidget*>(QStringLiteral("grdGroupFields"));
        EXPECT_EQ(fields->count(), 3);
        Shot(&AForm, QStringLiteral("pivotconfig_groups"));
        Click(&AForm, "btnClose");
    });
    // The test stops if the dialog was not accepted, since the sort and group checks below would
    // then pass merely because nothing had been written.
    ASSERT_TRUE(result);
    EXPECT_TRUE(kind->CustomTotals.isEmpty());
    // A field sorted by another field's summary keeps it.
    EXPECT_EQ(title->SortBySummaryField, kind);
    EXPECT_EQ(title->SortBySummaryType, F::stMax);
    ASSERT_EQ(pivot->GroupCount(), 1);
    EXPECT_EQ(pivot->Group(0)->Caption, QStringLiteral("Plan"));
    EXPECT_EQ(pivot->Group(0)->Area, F::faRow);
    // QPointers compare by address, so the group must refer to the grid's own field objects in the
    // same order.
    EXPECT_EQ(pivot->Group(0)->Fields,
              (QList<QPointer<F>>{pivot->Field(4), pivot->Field(1), pivot->Field(2)}));
}

TEST_F(PivotConfig, TheInspectorShowsItsListedOptionsAndActsAtOnce) {
    EXPECT_TRUE(TfrmPivotConfigForm::ViewFilterProperty(QStringLiteral("OptionsData")));
    EXPECT_TRUE(TfrmPivotConfigForm::ViewFilterProperty(QStringLiteral("RowTotals")));
    EXPECT_FALSE(TfrmPivotConfigForm::ViewFilterProperty(QStringLiteral("Name")));
    // The names are matched with their case: "RowTotals" is listed and "rowtotals" is not.
    EXPECT_FALSE(TfrmPivotConfigForm::ViewFilterProperty(QStringLiteral("rowtotals")));
    const bool result = Run([&](TfrmPivotConfigForm& AForm) {
        AForm.Pages()->setCurrentIndex(2);
        QTreeWidget* inspector = AForm.Inspector();
        QStringList tops;
        QTreeWidgetItem* rowTotals = nullptr;
        for (int i = 0; i < inspector->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = inspector->topLevelItem(i);
            tops << top->text(0);
            // The parent's name is tested too, so a RowTotals under another option group would not
            // be taken by mistake.
            for (int c = 0; c < top->childCount(); ++c)
                if (top->text(0) == QStringLiteral("OptionsView") &&
                    top->child(c)->text(0) == QStringLiteral("RowTotals"))
                    rowTotals = top->child(c);
        }
        EXPECT_EQ(tops, QStringList({"OptionsCustomize", "OptionsData", "OptionsDataField",
                                     "OptionsSelection", "OptionsView"}));
        // Every QObject has an objectName property, so its absence at any depth shows that the
        // filter is applied to nested entries as well.
        EXPECT_TRUE(inspector->findItems(QStringLiteral("objectName"), Qt::MatchRecursive).isEmpty());
        ASSERT_NE(rowTotals, nullptr);
        // An item scrolled out of view has no usable rectangle, so it is brought into view before
        // being measured.
        inspector->scrollToItem(rowTotals);
        QRect cell = inspector->visualItemRect(rowTotals);
        // The item's rectangle spans all columns. Moving its left edge to column 1 puts the
        // centre, and so the click, on the value instead of the name.
        cell.setLeft(inspector->header()->sectionPosition(1));
        QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(inspector->viewport(), Qt::Key_Space);
        // At once, before the dialog closes.
        EXPECT_FALSE(pivot->OptionsView()->RowTotals);
        Shot(&AForm, QStringLiteral("pivotconfig_view"));
        QTest::keyClick(&AForm, Qt::Key_Escape);
    });
    // Escape answers false here too, yet the option stays changed: the inspector writes straight
    // to the grid, while field edits wait for the close button.
    EXPECT_FALSE(result);
    EXPECT_FALSE(pivot->OptionsView()->RowTotals);
}

} // namespace
