// The tool bar's record counter over a grid of the embedded engine.
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSource.h"
#include "tests/common/Screenshot.h"
#include "tests/forms/GridFixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kv;

namespace {

// CounterText pads with zeros up to six digits and never cuts: 42 gives "000042", 999999 fits
// exactly, and 1000000 is the first value to need a seventh. The position flag makes no difference
// to these texts, and the hint stays empty because the whole number already stands in the label.
TEST(ToolBarCounter, LabelsAreSixDigitsAndLongNumbersAreShownWhole) {
    struct Case {
        qint64 value;
        bool position;
        const char* text;
        const char* hint;
    } cases[] = {{0, true, "000000", ""},        {42, false, "000042", ""},
                 {999999, false, "999999", ""},  {1000000, false, "1000000", ""},
                 {1000000, true, "1000000", ""}, {1234567, false, "1234567", ""},
                 {1234567, true, "1234567", ""}};
    for (const Case& c : cases) {
        // Both strings are filled by reference and declared inside the loop, so one case cannot
        // pass on text left over from the one before.
        QString text, hint;
        CounterText(c.value, c.position, text, hint);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(hint, QString::fromLatin1(c.hint)) << c.value;
    }
}

// The load limit has to go because with TOP 65 kept the count could never exceed 65. The ORDER BY
// goes too: SQL Server rejects it in a derived table that has no TOP, and a count does not need
// it. The OR condition is carried over unchanged inside the derived table X.
TEST(ToolBarCounter, TheCountStatementCountsTheRowsWithoutTheLoadLimit) {
    const QString s = CountStatement(
        QStringLiteral("SELECT TOP 65 * FROM (SELECT * FROM T) VudodIrudi WHERE a=1 OR b=2 ORDER BY a"));
    EXPECT_TRUE(s.startsWith(QStringLiteral("SELECT COUNT(*) FROM (SELECT "))) << s.toStdString();
    EXPECT_TRUE(s.endsWith(QStringLiteral("WHERE a=1 OR b=2 ) X"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("TOP")) || s.contains(QStringLiteral("ORDER BY")));
}

// A record counter wired to a grid of 3000 parts. The grid, its view, the dataset and the form
// come from the base fixture; this class adds the counter and a way to click it.
class CounterOnGrid : public kvtest::PartsGridFixture {
protected:
    void SetUp() override {
        // The bar has to exist first because MakeGrid takes it as an argument, while the counter
        // can be given the view only after MakeGrid has made it.
        auto* bar = new QWidget;
        auto* barLayout = new QHBoxLayout(bar);
        counter = new TkvRecordCounter(bar);
        barLayout->addWidget(counter->PositionLabel());
        barLayout->addWidget(counter->CountLabel());
        barLayout->addStretch();
        // 3000 rows are more than the grid reads at first, so the counter starts with a partial
        // list. The tests below build their expected totals on this number.
        MakeGrid(3000, bar);
        counter->SetView(view);
        form.resize(420, 300);
        form.show();
        // Lets the pending show and layout events run, so that the labels have their final
        // geometry before a test clicks or measures them.
        QApplication::processEvents();
    }
    // Counts the way a user does, by a click on the count label, then runs the pending events so
    // that the caller reads the label after the update.
    void clickCount() {
        QTest::mouseClick(counter->CountLabel(), Qt::LeftButton);
        QApplication::processEvents();
    }

    TkvRecordCounter* counter = nullptr;
};

TEST_F(CounterOnGrid, APartlyLoadedListIsCountedOnClickAndAFailedCountSaysSo) {
    // An assertion that ends the test, since with all rows loaded there would be nothing left to
    // count and the link checks below would mean nothing.
    ASSERT_FALSE(AsDEO(ds.get())->IsFullyLoaded()) << "the list should hold only its first rows";
    EXPECT_EQ(counter->PositionLabel()->text(), QStringLiteral("000001"));
    EXPECT_TRUE(counter->IsLink());
    // Until it is counted, the label shows the number of rows read so far, padded like any other
    // count.
    EXPECT_EQ(counter->CountLabel()->text(), QString::number(ds->recordCount()).rightJustified(6, u'0'));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_partial"));

    // The click replaces the partial number by the real total, and the label stops being a link
    // because there is nothing more to find out.
    clickCount();
    EXPECT_EQ(counter->CountLabel()->text(), QStringLiteral("003000"));
    EXPECT_FALSE(counter->IsLink());
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_counted"));

    // Moving the focus updates the position.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(2, view->column(0)).center());
    // The clicked row has index 2 and positions count from 1, hence 3.
    EXPECT_EQ(counter->PositionLabel()->text(), QStringLiteral("000003"));

    // Another statement (a filter) needs a new count; a count that fails says so.
    AsDEO(ds.get())->GetSQLObject()->SetFilter(QStringLiteral("prtQty > 10"));
    // The total of 3000 belonged to the unfiltered statement. After the requery, Update has to
    // drop it and offer the link again.
    AsDS(ds.get())->Requery(true, false);
    counter->Update();
    EXPECT_TRUE(counter->IsLink());
    // The table is dropped only after the requery, so it is the count statement run by the click
    // that meets the missing table.
    exec(QStringLiteral("DROP TABLE kvt_Part"));
    clickCount();
    EXPECT_TRUE(counter->CountFailed());
    EXPECT_EQ(counter->CountLabel()->text(), QStringLiteral("?????"));
    // Zero rows would read "000000", so a failed count must never look like an empty list.
    EXPECT_NE(counter->CountLabel()->text(), QStringLiteral("000000"));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_failed"));
}

// A list of a million and more rows: counted on a click, the count and, after Ctrl+End, the
// position stand whole in their labels (six-digit labels showed "~00000" and "10000~").
TEST_F(CounterOnGrid, AMillionRowsAreCountedAndShownWholeOnTheBar) {
    // Ten digits joined with themselves six times give 10^6 rows from a single statement.
    exec(QStringLiteral("CREATE TABLE kvt_Digit (d int NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO kvt_Digit (d) VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)"));
    // Each copy of the digit table supplies one decimal place, so every combination yields a
    // different key: the digits 0,0,1,2,3,4 give 'M1234'. With the 3000 rows from SetUp the table
    // holds 1003000.
    exec(QStringLiteral(
        "INSERT INTO kvt_Part (prtID, prtName, prtQty) SELECT 'M' + CAST(A.d*100000+B.d*10000+C.d*1000+"
        "D.d*100+E.d*10+F.d AS varchar(10)), 'Many', 1 FROM kvt_Digit A CROSS JOIN kvt_Digit B CROSS JOIN "
        "kvt_Digit C CROSS JOIN kvt_Digit D CROSS JOIN kvt_Digit E CROSS JOIN kvt_Digit F"));
    // The rows were inserted by plain SQL behind the dataset's back, so it has to read again
    // before the counter is refreshed.
    AsDS(ds.get())->Requery(true, false);
    counter->Update();
    ASSERT_TRUE(counter->IsLink());
    clickCount();
    QApplication::processEvents();
    EXPECT_EQ(counter->CountLabel()->text(), QStringLiteral("1003000"));
    view->setFocus();
    // Ctrl+End moves to the last row, so the position must equal the total.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(counter->PositionLabel()->text(), QStringLiteral("1003000"));
    // QLabel::text() returns the full string even when the painted text is cut off, so the
    // comparisons above cannot notice a label that is too narrow. This one compares the room
    // inside the label with the drawn width of its number.
    for (QLabel* label : {counter->PositionLabel(), counter->CountLabel()}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_million"));
}

// ---- the bar

// The main window's part: every action the bar needs, plus a form action of its own.
TkvToolBarProxy::TkvActionCreator AllActions(QStringList AMissing = {}) {
    // The list is captured by value because the returned callback runs after this function has
    // ended. Names in AMissing are skipped, which lets a test leave out a required action.
    return [AMissing](TkvChildActionList* AList) {
        // A copy, so adding the form's own action does not change the shared list of required
        // names.
        QStringList names = TkvToolBarProxy::RequiredActions;
        names << QStringLiteral("actPrint");
        for (const QString& name : names) {
            if (AMissing.contains(name)) continue;
            // The text is the name without "act", so "actExport2XLS" shows as "Export2XLS", which
            // is what the menu checks look for. The object name keeps the full form.
            auto* a = new TkvChildAction(name.mid(3), AList);
            a->setObjectName(name);
        }
    };
}

class ToolBar : public ::testing::Test {
protected:
    // A QToolBar that is too narrow moves its last actions into an extension popup, where click()
    // would find their buttons hidden.
    void SetUp() override { form.resize(2400, 120); }
    // The host is taken by value, so a test may alter its own copy afterwards and build a second
    // bar from it without touching the first.
    TkvToolBarProxy* make(TkvToolBarHost AHost = {}) {
        auto* bar = new TkvToolBarProxy(&form, std::move(AHost), AllActions());
        layout->addWidget(bar);
        return bar;
    }
    // Presses the real button, so that locking is tested as the user meets it. The bar's items
    // carry the action's name with "tb_" in front, for example "tb_actNew". A failed assertion
    // here leaves only this helper; the calling test goes on.
    void click(TkvToolBarProxy* ABar, const char* AName) {
        QList<QAction*> items = ABar->Bar()->actions();
        for (QAction* a : items) {
            if (a->objectName() == QStringLiteral("tb_") + QString::fromLatin1(AName)) {
                QWidget* button = ABar->Bar()->widgetForAction(a);
                ASSERT_TRUE(button && button->isVisible()) << AName;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << AName;
    }
    QStringList menuTexts(QMenu* AMenu) {
        QStringList out;
        for (QAction* a : AMenu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    QWidget form;
    // Needs the form to be constructed already, so it must stay declared after it. The form owns
    // the layout and the bars added to it.
    QVBoxLayout* layout = new QVBoxLayout(&form);
};

TEST_F(ToolBar, AMissingRequiredActionFailsTheCreationWithItsName) {
    try {
        TkvToolBarProxy bar(&form, {}, AllActions({QStringLiteral("actGridPreview")}));
        // Reached only if the constructor did not throw.
        FAIL();
    } catch (const kvp::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Action 'actGridPreview' not found!"));
    }
    TkvToolBarProxy* bar = make();
    // With true as second argument an unknown name gives null; without it the same lookup throws.
    EXPECT_EQ(bar->FindAction(QStringLiteral("actNoSuch"), true), nullptr);
    EXPECT_THROW(bar->FindAction(QStringLiteral("actNoSuch")), kvp::Exception);
}

TEST_F(ToolBar, OnlyTheActiveBarOfTheCurrentFormRunsItsActions) {
    bool current = true, agree = true;
    TkvToolBarHost host;
    // Both callbacks read local variables by reference and both bars get copies of them, so
    // changing a flag later affects the two bars alike.
    host.IsCurrent = [&] { return current; };
    host.AttachToolBar = [&] { return agree; };
    TkvToolBarProxy* first = make(host);
    TkvToolBarProxy* second = make(host);
    int runs1 = 0, runs2 = 0;
    QObject::connect(first->FindAction(QStringLiteral("actNew")), &QAction::triggered, [&] { ++runs1; });
    QObject::connect(second->FindAction(QStringLiteral("actNew")), &QAction::triggered, [&] { ++runs2; });
    form.show();
    QApplication::processEvents();

    click(first, "actNew"); // inactive: locked
    EXPECT_EQ(runs1, 0);
    // The click is sent to the bar widget itself, not to one of its buttons, so no action can run
    // from it.
    QTest::mouseClick(first, Qt::LeftButton, {},
                      QPoint(first->width() - 2, 2)); // a click on the bar activates it
    EXPECT_TRUE(first->IsActive());
    click(first, "actNew");
    EXPECT_EQ(runs1, 1);

    // The form refuses (the user cancelled its question): the other bar stays inactive.
    agree = false;
    // A refusal is not reported by an exception; the bar simply stays inactive, and IsActive tells
    // the outcome.
    second->SetActive(true);
    EXPECT_FALSE(second->IsActive());
    click(second, "actNew");
    EXPECT_EQ(runs2, 0);

    // An inner form that is not the container's active one: locked although its bar is active.
    current = false;
    // Nothing tells the bar that the flag behind its callback has changed, so it has to be asked
    // to work out its lock again.
    first->UpdateActionLock();
    click(first, "actNew");
    EXPECT_EQ(runs1, 1);
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_two_bars"));
}

TEST_F(ToolBar, StatesFollowReadOnlyFormsTheEditSheetAndRestrictions) {
    bool editing = true, sheet = false;
    TkvToolBarHost host;
    host.GridEditingAllowed = [&] { return editing; };
    host.IsEditSheetActive = [&] { return sheet; };
    host.Restrictions = {QStringLiteral("actDelete")};
    host.Admin = true;
    host.ExportGrid = [](int) {};
    TkvToolBarProxy* bar = make(host);
    TkvCustomGridTableView grid;
    bar->SetGrid(&grid);
    // The lookup throws on an unknown name, so a misspelt one ends the test instead of handing
    // back a null pointer.
    auto act = [bar](const char* AName) { return bar->FindAction(QString::fromLatin1(AName)); };
    bar->UpdateActionStates(1);
    bar->UpdateActionStates(2);
    EXPECT_TRUE(act("actNew")->isEnabled());
    EXPECT_TRUE(act("actExport2HTML")->isEnabled());
    EXPECT_FALSE(act("actDelete")->isVisible());
    EXPECT_FALSE(act("actDelete")->isEnabled());

    sheet = true; // the edit sheet: no exports, preview or grid options; form layouts
    bar->UpdateActionStates(2);
    for (const char* n : {"actExport2XLS", "actExport2HTML", "actGridPreview", "actGridOptions"})
        EXPECT_FALSE(act(n)->isEnabled()) << n;
    EXPECT_EQ(act("actSaveLayout")->text(), QStringLiteral("Save form layout"));
    EXPECT_EQ(act("actLoadLayout")->toolTip(), QStringLiteral("Load form layout from"));
    sheet = false;
    bar->UpdateActionStates(2);
    EXPECT_EQ(act("actSaveLayout")->text(), QStringLiteral("Save grid layout"));

    editing = false; // a read-only form
    bar->UpdateActionStates(1);
    bar->UpdateActionStates(2);
    // On a read-only form the action stays checked but can no longer be switched.
    EXPECT_TRUE(act("actTreeState")->isChecked());
    EXPECT_FALSE(act("actTreeState")->isEnabled());
    for (const char* n : {"actNew", "actNewChild", "actEdit", "actSave", "actCancel"})
        EXPECT_FALSE(act(n)->isEnabled()) << n;
    EXPECT_FALSE(act("actDelete")->isVisible()); // still restricted after the refresh
}

TEST_F(ToolBar, ExportsPageSwitchAndFormControlsHaveTheirPlaces) {
    // Starts at -1 because 0 is itself a valid export kind; reading 0 later proves that the
    // callback ran.
    int exported = -1;
    bool formPage = false;
    TkvToolBarHost host;
    host.ExportGrid = [&](int AKind) { exported = AKind; };
    host.ShowPage = [&](bool AForm) { formPage = AForm; };
    TkvToolBarProxy* plain = make(host);
    // Set after the first bar was built, so only the second one moves its exports into the tools
    // menu, while the first keeps them as buttons.
    host.MainOptions = 4;
    TkvToolBarProxy* inMenu = make(host);
    EXPECT_FALSE(menuTexts(plain->OtherTools()).contains(QStringLiteral("Export2XLS")));
    // Taking the menu from "Export2XLS" to its end shows that the four exports stand in this order
    // and that nothing follows them.
    EXPECT_EQ(menuTexts(inMenu->OtherTools())
                  .mid(menuTexts(inMenu->OtherTools()).indexOf(QStringLiteral("Export2XLS"))),
              (QStringList{QStringLiteral("Export2XLS"), QStringLiteral("Export2HTML"),
                           QStringLiteral("Export2XML"), QStringLiteral("Export2TXT")}));
    form.show();
    // An inactive bar ignores clicks on its actions.
    plain->SetActive(true);
    click(plain, "actExport2XLS");
    EXPECT_EQ(exported, 0);

    click(plain, "actGridFormSwitch");
    EXPECT_TRUE(formPage);
    TkvChildAction* sw = plain->FindAction(QStringLiteral("actGridFormSwitch"));
    EXPECT_EQ(sw->property("ImageIndex").toInt(), 7);
    // The click only asked the host for the other page, and the image was still 7 after it. It
    // changes when the bar is told the page state.
    plain->SetPageState(true, true, true);
    EXPECT_EQ(sw->property("ImageIndex").toInt(), 6);
    plain->SetPageState(false, true, false);
    EXPECT_FALSE(sw->isEnabled());

    auto* first = new QLabel(QStringLiteral("first"));
    auto* last = new QLabel(QStringLiteral("last"));
    // Positions outside the range are accepted: -5 does not place the control ahead of the action
    // buttons, and 99 puts the other one directly after it.
    plain->AddControl(first, -5);
    plain->AddControl(last, 99);
    const QList<QAction*> items = plain->Bar()->actions();
    // A control that is not found leaves its index at -1, which the checks below then reject.
    int iFirst = -1, iLast = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (plain->Bar()->widgetForAction(items[i]) == first) iFirst = i;
        if (plain->Bar()->widgetForAction(items[i]) == last) iLast = i;
    }
    EXPECT_EQ(iLast, iFirst + 1);
    EXPECT_GT(iFirst, 10);
    kvtest::screenshot(*plain, QStringLiteral("forms"), QStringLiteral("toolbar_bar"));
    // popup() returns at once, whereas exec() would block the test until the menu was closed.
    plain->OtherTools()->popup(plain->mapToGlobal(QPoint(0, plain->height())));
    QApplication::processEvents();
    kvtest::screenshot(*plain->OtherTools(), QStringLiteral("forms"), QStringLiteral("toolbar_other_tools"));
    plain->OtherTools()->close();
}

// Managing views is not enough by itself: the choice also needs a list, and a bar inside a
// container does not offer it even with both.
TEST_F(ToolBar, TheGridViewChoiceIsReachableOnceAListIsGivenToAUserWhoManagesViews) {
    TkvToolBarHost host;
    host.ManageGridViews = true;
    TkvToolBarProxy* bar = make(host);
    bar->UpdateActionStates(2);
    EXPECT_FALSE(bar->GridViewsReachable());
    EXPECT_FALSE(bar->FindAction(QStringLiteral("actAddGridView"))->isEnabled());
    bar->SetGridViewListAvailable(true);
    // The enabled state is worked out again here, after the list has become available.
    bar->UpdateActionStates(2);
    EXPECT_TRUE(bar->GridViewsReachable());
    EXPECT_TRUE(bar->FindAction(QStringLiteral("actAddGridView"))->isEnabled());
    EXPECT_TRUE(menuTexts(bar->OtherTools()).contains(QStringLiteral("AddGridView")));
    host.InContainer = true;
    TkvToolBarProxy* inner = make(host);
    inner->SetGridViewListAvailable(true);
    EXPECT_FALSE(inner->GridViewsReachable());
    EXPECT_FALSE(menuTexts(inner->OtherTools()).contains(QStringLiteral("AddGridView")));
}

// The filter controls over a dataset with a statement composer: the edit sheet holds them unless
// the bar keeps its filters; "cancel all" only with column filters.
class FilterStates : public kvtest::PartsGridFixture {
protected:
    void SetUp() override { MakeGrid(50); }
    TkvToolBarProxy* make(bool AKeep) {
        TkvToolBarHost host;
        // Reads the member at each call, so a test can switch the edit sheet on after the bars are
        // made.
        host.IsEditSheetActive = [this] { return sheet; };
        host.KeepFilters = AKeep;
        auto* bar = new TkvToolBarProxy(&form, std::move(host), AllActions());
        bar->SetGrid(view);
        return bar;
    }
    bool sheet = false;
};

TEST_F(FilterStates, TheEditSheetHoldsTheFiltersUnlessTheBarKeepsThemAndCancelAllNeedsColumnFilters) {
    // Both bars work on the same view and so on the same column filters; they differ only in
    // KeepFilters.
    TkvToolBarProxy* bar = make(false);
    TkvToolBarProxy* keeping = make(true);
    auto enabled = [](TkvToolBarProxy* ABar, const char* AName) {
        return ABar->FindAction(QString::fromLatin1(AName))->isEnabled();
    };
    bar->UpdateActionStates(2);
    EXPECT_TRUE(bar->Filters()->Combo()->isEnabled());
    EXPECT_FALSE(enabled(bar, "actFormFilterCancel")); // no saved filter chosen
    EXPECT_FALSE(enabled(bar, "actFormFilterCancelAll"));
    EXPECT_FALSE(enabled(bar, "actFormFilterRefresh"));

    IkvSQL* sql = AsDEO(ds.get())->GetSQLObject();
    // The filter is put straight on the statement object, so the bar has to refresh its states to
    // see it. Even with an empty value it counts as a column filter.
    sql->AddPopupFilter(0, view->GetColumnByFieldName(QStringLiteral("prtQty")), QVariant());
    bar->UpdateActionStates(2);
    EXPECT_TRUE(enabled(bar, "actFormFilterCancelAll"));

    sheet = true;
    for (TkvToolBarProxy* b : {bar, keeping})
        b->UpdateActionStates(2);
    EXPECT_FALSE(bar->Filters()->Combo()->isEnabled());
    EXPECT_FALSE(enabled(bar, "actFormFilterCancelAll"));
    EXPECT_TRUE(keeping->Filters()->Combo()->isEnabled());
    EXPECT_TRUE(enabled(keeping, "actFormFilterCancelAll"));

    // Hidden filter combo: the four commands hide with it.
    bar->SetFilterComboVisible(false);
    bar->UpdateActionStates(2);
    EXPECT_FALSE(bar->FindAction(QStringLiteral("actFormFilter"))->isVisible());
    EXPECT_FALSE(bar->FindAction(QStringLiteral("actFormFilterCancelAll"))->isVisible());

    // Cancel all from the bar empties the column filters.
    keeping->Filters()->CancelAllColumnFilters();
    // Checked on the shared statement object, so the filters are really gone and not just hidden
    // on one bar.
    EXPECT_FALSE(sql->HasPopupFilters());
}

} // namespace
