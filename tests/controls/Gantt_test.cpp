// The Gantt panel: events read from a dataset per resource, the closest event to the centre date
// selected, views and zoom chosen in the top bar, the resource list hiding resources, the date
// navigator, and the user's selection, Enter and double click told to the owner.
#include "KitTestSupport.h"

#include "controls/base/kvStyles.h"
#include "controls/containers/kvPC.h"
#include "controls/editors/kvCheckListBox.h"
#include "controls/gantt/kvGanttPanel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

using namespace kv;
using namespace kvtest;

namespace {

// A moment in March 2026 on the full hour. The hour defaults to 8, so At(2) is 2 March 08:00 and
// At(4, 16) is 4 March 16:00.
QDateTime At(int ADay, int AHour = 8) {
    return QDateTime(QDate(2026, 3, ADay), QTime(AHour, 0));
}

// Gantt rows: key, caption, resource, resource caption, from, till, all day, documents, style.
using GanttRow = kvdata::Row;

// Builds the in-memory table that the panel loads. The values of each row must come in the order
// of the columns listed here. AStringKeys only changes the declared type of ItemID, so the caller
// has to pass keys of the matching kind.
std::unique_ptr<MemoryTable> GanttTable(QVector<GanttRow> ARows, bool AStringKeys = false) {
    using kvdata::makeColumn;
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{
            AStringKeys ? makeColumn("ItemID", "varchar", 20) : makeColumn("ItemID", "int"),
            makeColumn("ItemCaption", "varchar", 40), makeColumn("ResourceID", "int"),
            makeColumn("ResourceCaption", "varchar", 40), makeColumn("DateFrom", "datetime"),
            makeColumn("DateTill", "datetime"), makeColumn("AllDayEvent", "int"),
            makeColumn("DMSCount", "int"), makeColumn("FS__", "varchar", 10)},
        std::move(ARows), "Gantt");
}

// Three machines, five orders; order 3 (on 10 March) is the one closest to 10 March.
std::unique_ptr<MemoryTable> Orders(bool AStringKeys = false) {
    // String keys carry an apostrophe, such as O'1, so a test can see whether the quote is doubled
    // when the key becomes an SQL literal.
    auto key = [&](int AID) {
        return AStringKeys ? QVariant(QStringLiteral("O'%1").arg(AID)) : QVariant(AID);
    };
    // The tests address events by their place in this list, not by key: order 3 is event 2 and
    // order 5 is event 4. Resources 1, 2 and 3 first appear in that order and are read back as
    // Resource(0) to Resource(2). Reordering the rows would break those indexes.
    return GanttTable({{key(1), "Pump check", 1, "Pump P-1", At(2), At(4, 16), 0, 0, Null()},
                       {key(2), "Belt swap", 2, "Conveyor C-2", At(5), At(6), 0, 2, "HOT"},
                       {key(3), "Oil change", 1, "Pump P-1", At(10), At(10, 12), 0, 0, "NONE"},
                       {key(4), "Inspection", 3, "Crane K-3", At(12), At(12), 1, 0, Null()},
                       {key(5), "Seal swap", 2, "Conveyor C-2", At(20), At(24), 0, 0, Null()}},
                      AStringKeys);
}

// Each test calls Make itself instead of relying on SetUp, because the hidden views must be known
// when the panel is built. The hooks write what the panel tells its owner into calls, in order, so
// a test can check both what was reported and that nothing was.
class GanttPanelTest : public ::testing::Test {
protected:
    // The hooks must be complete before the panel is constructed, as they are handed to its
    // constructor. The style is filled in afterwards, which works because the hook returns its
    // address and the tests load events only after Make has returned.
    void Make(const QSet<int>& AHidden = {}) {
        TkvGanttHooks hooks;
        hooks.EventSelected = [this](const QVariant& AKey) { calls << "select " + AKey.toString(); };
        hooks.EnterPressed = [this] { calls << QStringLiteral("enter"); };
        hooks.EventDoubleClicked = [this](const QVariant& AKey) { calls << "edit " + AKey.toString(); };
        // The hook reads the member at the moment it is asked, so a test can change center and
        // load again without building a new panel.
        hooks.CenterDate = [this] { return center; };
        // Only the code HOT has a style. Any other code, such as NONE in order 3, gets a null
        // pointer, which stands for an unknown style.
        hooks.Style = [this](const QString& ACode) -> QObject* { return ACode == "HOT" ? &hot : nullptr; };
        panel = w.Add(new TkvGanttPanel(hooks, AHidden));
        panel->setMinimumHeight(330);
        hot.SetColor(QColor(Qt::red));
        hot.SetTextColor(QColor(Qt::white));
        hot.SetBold(true);
        w.Show(1000);
    }
    TkvGanttScheduler* Scheduler() const { return panel->Scheduler(); }
    // Clicks the middle of an event's bar.
    void ClickEvent(int AIndex, Qt::KeyboardModifiers AMods = {}) {
        // The rectangle is empty while an event is out of view or its resource is hidden. The
        // assertion then ends this helper before it clicks at a meaningless point, but the calling
        // test goes on.
        const QRect bar = Scheduler()->EventRect(AIndex);
        ASSERT_FALSE(bar.isEmpty()) << "event " << AIndex << " is not shown";
        QTest::mouseClick(Scheduler()->viewport(), Qt::LeftButton, AMods, bar.center());
    }
    Window w;
    TkvGanttPanel* panel = nullptr;
    TkvStyle hot;
    // 10 March 09:00 is one hour after order 3 starts, which makes that order the closest in the
    // default rows.
    QDateTime center = At(10, 9);
    QStringList calls;
};

TEST_F(GanttPanelTest, LoadsResourcesEventsAndStylesAndSelectsTheClosestEvent) {
    Make();
    auto data = Orders();
    QString error;
    ASSERT_TRUE(panel->LoadEvents(&data->dataSet, &error)) << error.toStdString();
    TkvGanttScheduler* s = Scheduler();
    ASSERT_EQ(s->ResourceCount(), 3);
    EXPECT_EQ(s->Resource(0).Caption, "Pump P-1");
    // Two background colours alternate by resource, so the third resource has the first colour
    // again.
    EXPECT_EQ(s->Resource(0).Color, ColorFromBGR(0xF7EAD9));
    EXPECT_EQ(s->Resource(1).Color, ColorFromBGR(0xF1DCC0));
    EXPECT_EQ(s->Resource(2).Color, ColorFromBGR(0xF7EAD9));
    ASSERT_EQ(panel->ResourceList()->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(panel->ResourceList()->Checked(i));
    ASSERT_EQ(s->EventCount(), 5);
    // Event 3 is order 4, the one row with AllDayEvent set. Order 2 has a document count of 2 and
    // so its flag is on, while the count of 0 in order 1 leaves it off.
    EXPECT_TRUE(s->Event(3).AllDay);
    EXPECT_TRUE(s->Event(1).DMS);
    EXPECT_FALSE(s->Event(0).DMS);
    // A known style colours its event; an unknown code changes nothing.
    EXPECT_EQ(s->Event(1).LabelColor, QColor(Qt::red));
    EXPECT_EQ(s->Event(1).TextColor, QColor(Qt::white));
    EXPECT_TRUE(s->Event(1).BoldFont);
    EXPECT_FALSE(s->Event(2).LabelColor.isValid());
    EXPECT_FALSE(s->Event(2).BoldFont);
    const QLocale locale;
    // The period runs from the earliest start, order 1 on 2 March, to the latest end, order 5 on
    // 24 March. Only the dates are shown, in the short format of the current locale, so the
    // expected text is built with the same locale instead of being written out.
    EXPECT_EQ(panel->PeriodText(), locale.toString(QDate(2026, 3, 2), QLocale::ShortFormat) + " - " +
                                       locale.toString(QDate(2026, 3, 24), QLocale::ShortFormat));
    // The closest event is selected and shown, without moving the owner's record.
    EXPECT_EQ(s->SelectedEvents(), QList<int>{2});
    // A rectangle that is not empty shows that the load also brought the event into view and did
    // not merely mark it as selected.
    EXPECT_FALSE(s->EventRect(2).isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    Shot(&w.widget, "gantt_loaded");
}

TEST_F(GanttPanelTest, TheClosestEventIsTheFirstOfEquallyCloseStarts) {
    Make();
    struct Case {
        // The centre dates lie before the first start, between two starts, after the last one and
        // exactly halfway. For 12 March 12:00, order 3 is 52 hours away and order 4 is 20, so key
        // 4 wins.
        QDateTime Center;
        int Expected; // key
    } cases[] = {{At(1), 1},
                 {At(12, 12), 4},
                 {At(28), 5},
                 // 3 and 4 start 36 hours either side of 11 March 8 pm: the earlier row wins.
                 {At(11, 20), 3}};
    auto data = GanttTable({{1, "a", 1, "R", At(2), At(3), 0, 0, Null()},
                            {3, "b", 1, "R", At(10), At(10), 0, 0, Null()},
                            {4, "c", 1, "R", At(13, 8), At(13, 9), 0, 0, Null()},
                            {5, "d", 1, "R", At(20), At(21), 0, 0, Null()}});
    for (const Case& c : cases) {
        // The centre has to be set before the load, since the choice of the closest event is made
        // while loading.
        center = c.Center;
        ASSERT_TRUE(panel->LoadEvents(&data->dataSet));
        // Stops the test when nothing is selected, because first() may not be called on an empty
        // list.
        ASSERT_EQ(Scheduler()->SelectedEvents().size(), 1);
        // The selection holds indexes while the cases name keys. The keys here skip 2, so key 3 is
        // event 1, and the index must be turned into an ID before comparing.
        EXPECT_EQ(Scheduler()->Event(Scheduler()->SelectedEvents().first()).ID, c.Expected)
            << c.Center.toString(Qt::ISODate).toStdString();
    }
    // One resource shared by every row has the first colour.
    ASSERT_EQ(Scheduler()->ResourceCount(), 1);
    EXPECT_EQ(Scheduler()->Resource(0).Color, ColorFromBGR(0xF7EAD9));
}

TEST_F(GanttPanelTest, EmptyRowsGiveOneBlankResourceAndMissingColumnsAreNamed) {
    Make();
    auto orders = Orders();
    // Loads real orders first, so the checks below show that an empty load replaces the old
    // resources, events and period rather than finding a fresh panel.
    ASSERT_TRUE(panel->LoadEvents(&orders->dataSet));
    auto empty = GanttTable({});
    ASSERT_TRUE(panel->LoadEvents(&empty->dataSet));
    // The scheduler keeps one blank resource when there are no rows, but the tick list gets no
    // entry for it, as the count of 0 below shows.
    ASSERT_EQ(Scheduler()->ResourceCount(), 1);
    EXPECT_TRUE(Scheduler()->Resource(0).ID.isNull());
    EXPECT_TRUE(Scheduler()->Resource(0).Caption.isEmpty());
    EXPECT_EQ(Scheduler()->Resource(0).Color, ColorFromBGR(0xF7EAD9));
    EXPECT_EQ(Scheduler()->EventCount(), 0);
    // With no dates on either side, only the separator is left.
    EXPECT_EQ(panel->PeriodText(), " - ");
    EXPECT_EQ(panel->ResourceList()->count(), 0);

    using kvdata::makeColumn;
    MemoryTable lacking({makeColumn("ItemID", "int"), makeColumn("ItemCaption", "varchar", 10),
                         makeColumn("ResourceID", "int"), makeColumn("DateFrom", "datetime")},
                        {{1, QString("x"), 1, At(3)}});
    QString error;
    EXPECT_FALSE(panel->LoadEvents(&lacking.dataSet, &error));
    // The table also lacks AllDayEvent, DMSCount and FS__, yet the message names just two columns.
    // Those three are therefore optional, and a load fails only for the columns it cannot do
    // without.
    EXPECT_EQ(error,
              "The Gantt view cannot show these rows: the columns ResourceCaption, DateTill are missing.");
    EXPECT_EQ(Scheduler()->EventCount(), 0);
}

TEST_F(GanttPanelTest, ViewsAndZoomFollowTheTopBar) {
    Make();
    auto data = Orders();
    ASSERT_TRUE(panel->LoadEvents(&data->dataSet));
    TkvGanttScheduler* s = Scheduler();
    // View types count from 1 and zoom steps run from 1, the finest, to 4, the coarsest tested
    // here. A new panel stands on the time line at step 4, whose major unit is the month.
    EXPECT_EQ(panel->ViewType(), 1);
    EXPECT_EQ(panel->TimeLineZoom(), 4);
    EXPECT_EQ(s->MajorUnit(), TkvGanttUnit::Month);
    // The bar moved with the keys: each step its scale.
    struct Step {
        Qt::Key Key;
        int Zoom;
        TkvGanttUnit Major;
        int MinorWidth, TimeStep;
    } steps[] = {{Qt::Key_Left, 3, TkvGanttUnit::Week, 32, 5},
                 {Qt::Key_Left, 2, TkvGanttUnit::Day, 15, 60},
                 {Qt::Key_Left, 1, TkvGanttUnit::Day, 40, 5},
                 {Qt::Key_Right, 2, TkvGanttUnit::Day, 15, 60}};
    panel->ZoomBar()->setFocus();
    // The steps build on each other: from 4 the keys lead to 3, 2, 1 and back to 2. Steps 1 and 2
    // both have the day as major unit, so only the minor width and the time step tell them apart.
    for (const Step& step : steps) {
        QTest::keyClick(panel->ZoomBar(), step.Key);
        EXPECT_EQ(panel->TimeLineZoom(), step.Zoom);
        EXPECT_EQ(s->MajorUnit(), step.Major) << step.Zoom;
        EXPECT_EQ(s->MinorUnitWidth(), step.MinorWidth) << step.Zoom;
        EXPECT_EQ(s->TimeStep(), step.TimeStep) << step.Zoom;
    }
    Shot(&w.widget, "gantt_zoom_days");
    // The day view hides the bar; a zoom set meanwhile moves the bar only.
    PickComboItem(panel->ViewCombo(), 1);
    // The combo counts its entries from 0 and view types count from 1, so entry 1 is view type 2.
    EXPECT_EQ(panel->ViewType(), 2);
    EXPECT_EQ(s->View(), TkvGanttView::Day);
    EXPECT_FALSE(panel->ZoomBar()->isVisible());
    EXPECT_TRUE(s->hasFocus());
    panel->SetTimeLineZoom(4);
    EXPECT_EQ(panel->TimeLineZoom(), 4);
    // Step 4 would mean months on the time line. The scheduler still has days and the width 15
    // from step 2, which shows that the new zoom was not applied to it.
    EXPECT_EQ(s->MajorUnit(), TkvGanttUnit::Day);
    EXPECT_EQ(s->MinorUnitWidth(), 15);
    Shot(&w.widget, "gantt_day_view");
    PickComboItem(panel->ViewCombo(), 3);
    EXPECT_EQ(s->View(), TkvGanttView::Month);
    // The month view starts at midnight on the first day of the month in view, not at the first
    // event.
    EXPECT_EQ(s->RangeStart(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    Shot(&w.widget, "gantt_month_view");
    // Back on the time line the old scale stays until the bar moves.
    PickComboItem(panel->ViewCombo(), 0);
    EXPECT_TRUE(panel->ZoomBar()->isVisible());
    EXPECT_EQ(s->MinorUnitWidth(), 15);
    panel->ZoomBar()->setFocus();
    // The bar still stands at 4 from the earlier SetTimeLineZoom, so one step left gives 3, the
    // week scale. Had that zoom been lost, the bar would go from 2 to 1 and the major unit would
    // stay the day.
    QTest::keyClick(panel->ZoomBar(), Qt::Key_Left);
    EXPECT_EQ(s->MajorUnit(), TkvGanttUnit::Week);
}

TEST_F(GanttPanelTest, HiddenViewsLeaveTheirEntriesOutAndCannotBeSet) {
    struct Case {
        QSet<int> Hidden;
        QStringList Entries;
        // The first view that is not hidden is the one the panel opens with. It is a view type,
        // and the test also compares it with the numeric value of the scheduler's view, so the two
        // numberings must agree.
        int First;
    } cases[] = {{{}, {"Time line", "Day view", "Week view", "Month view"}, 1},
                 {{1}, {"Day view", "Week view", "Month view"}, 2},
                 {{1, 2, 3}, {"Month view"}, 4}};
    for (const Case& c : cases) {
        Make(c.Hidden);
        QStringList entries;
        for (int i = 0; i < panel->ViewCombo()->count(); ++i)
            entries << panel->ViewCombo()->itemText(i);
        EXPECT_EQ(entries, c.Entries);
        EXPECT_EQ(panel->ViewType(), c.First);
        EXPECT_EQ(int(Scheduler()->View()), c.First);
        EXPECT_EQ(panel->ZoomBar()->isVisible(), c.First == 1);
        // Setting a hidden view is ignored and the current one stays. With {1} hidden, the panel
        // remains on view 2.
        panel->SetViewType(1);
        EXPECT_EQ(panel->ViewType(), c.Hidden.contains(1) ? c.First : 1);
        if (c.First == 4) Shot(&w.widget, "gantt_month_only");
        // The window is shared by all cases, so the old panel is removed before the next Make adds
        // another.
        delete panel;
    }
}

TEST_F(GanttPanelTest, ClicksSelectEventsAndTheKeysAreSqlLiterals) {
    Make();
    auto data = Orders(true);
    ASSERT_TRUE(panel->LoadEvents(&data->dataSet));
    ClickEvent(1);
    EXPECT_EQ(calls, QStringList{"select O'2"});
    // The key O'2 is wrapped in quotes and its own apostrophe is doubled, giving 'O''2'.
    EXPECT_EQ(panel->GetSelectedKeys(), "'O''2'");
    ClickEvent(0, Qt::ControlModifier);
    // Keys are listed in the order they were selected, not in row order: event 1 was clicked
    // before event 0.
    EXPECT_EQ(panel->GetSelectedKeys(), "'O''2','O''1'");
    Shot(&w.widget, "gantt_two_selected");
    // Enter goes to the owner; a double click elsewhere does nothing, on an event selects it alone.
    QTest::keyClick(Scheduler(), Qt::Key_Return);
    const QPoint empty(Scheduler()->viewport()->width() - 5, Scheduler()->viewport()->height() - 5);
    // Makes sure that the corner point really is empty, otherwise the double click below would
    // prove nothing.
    ASSERT_EQ(Scheduler()->EventAt(empty), -1);
    QTest::mouseDClick(Scheduler()->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseDClick(Scheduler()->viewport(), Qt::LeftButton, {}, Scheduler()->EventRect(2).center());
    EXPECT_EQ(panel->GetSelectedKeys(), "'O''3'");
    // Each selection reports only the event just clicked, even when others stay selected. The
    // double click on empty space leaves no entry, and the one on event 2 reports the selection
    // before the edit.
    EXPECT_EQ(calls, QStringList({"select O'2", "select O'1", "enter", "select O'3", "edit O'3"}));
    // Numbers stay numbers.
    auto numbers = Orders();
    ASSERT_TRUE(panel->LoadEvents(&numbers->dataSet));
    ClickEvent(4);
    ClickEvent(0, Qt::ControlModifier);
    // Integer keys are written without quotes. Event 4 has key 5 and was clicked first.
    EXPECT_EQ(panel->GetSelectedKeys(), "5,1");
}

TEST_F(GanttPanelTest, LocatingAnEventShowsAndSelectsItWithoutReporting) {
    Make();
    auto data = Orders();
    ASSERT_TRUE(panel->LoadEvents(&data->dataSet));
    PickComboItem(panel->ViewCombo(), 1); // the day view of 10 March
    // The day view of 10 March has no place for order 5, which starts on the 20th, so its
    // rectangle is empty until it is located.
    EXPECT_TRUE(Scheduler()->EventRect(4).isEmpty());
    EXPECT_TRUE(panel->LocateEvent(5));
    EXPECT_EQ(Scheduler()->Date(), QDate(2026, 3, 20));
    EXPECT_FALSE(Scheduler()->EventRect(4).isEmpty());
    EXPECT_EQ(Scheduler()->SelectedEvents(), QList<int>{4});
    // An unknown key returns false and also clears the selection, so the event located before does
    // not stay selected.
    EXPECT_FALSE(panel->LocateEvent(99));
    EXPECT_TRUE(Scheduler()->SelectedEvents().isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(GanttPanelTest, TheResourceListHidesResourcesAndTheCalendarShowsWithItsHeight) {
    Make();
    auto data = Orders();
    ASSERT_TRUE(panel->LoadEvents(&data->dataSet));
    EXPECT_FALSE(panel->ControlBox()->isVisible());
    ClickMark(panel->ResourcesCheck());
    EXPECT_TRUE(panel->ShowControlBox());
    EXPECT_TRUE(panel->ResourceList()->isVisible());
    // Unticking a resource hides its row and its events.
    TkvCheckListBox* list = panel->ResourceList();
    const QRect row = list->visualItemRect(list->item(1));
    // The click goes near the left edge of the row, where the check mark is, as a click on the
    // caption is not the same as one on the mark.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    EXPECT_FALSE(list->Checked(1));
    // A hidden resource stays in the scheduler and is only marked invisible, so the indexes of the
    // other resources and events do not shift. Events 1 and 4 belong to it and vanish, while event
    // 0 is on another machine.
    EXPECT_FALSE(Scheduler()->Resource(1).Visible);
    EXPECT_TRUE(Scheduler()->EventRect(1).isEmpty());
    EXPECT_TRUE(Scheduler()->EventRect(4).isEmpty());
    EXPECT_FALSE(Scheduler()->EventRect(0).isEmpty());
    Shot(&w.widget, "gantt_resource_hidden");
    // A height given while the navigator is hidden is taken when it shows.
    panel->SetDateNavigatorHeight(190);
    EXPECT_FALSE(panel->DateNavigator()->isVisible());
    ClickMark(panel->CalendarCheck());
    EXPECT_TRUE(panel->ShowCalendar());
    EXPECT_TRUE(panel->DateNavigator()->isVisible());
    EXPECT_EQ(panel->DateNavigatorHeight(), 190);
    panel->SetDateNavigatorWidth(260);
    EXPECT_EQ(panel->DateNavigatorWidth(), 260);
    // Choosing a day in the navigator takes the scheduler there.
    PickComboItem(panel->ViewCombo(), 2);
    panel->DateNavigator()->setFocus();
    panel->DateNavigator()->setSelectedDate(QDate(2026, 3, 18));
    EXPECT_EQ(Scheduler()->Date(), QDate(2026, 3, 18));
    // 18 March 2026 is a Wednesday and the week view begins on Monday, so its range starts on the
    // 16th.
    EXPECT_EQ(Scheduler()->RangeStart().date(), QDate(2026, 3, 16));
    Shot(&w.widget, "gantt_calendar_week");
    ClickMark(panel->CalendarCheck());
    ClickMark(panel->ResourcesCheck());
    EXPECT_FALSE(panel->ControlBox()->isVisible());
    // The height survives hiding the navigator, so the owner can still read it after the box has
    // closed.
    EXPECT_EQ(panel->DateNavigatorHeight(), 190);
}

// Builds its own panel instead of using the fixture, because the side sheet comes from a hook that
// must be set before construction. The hooks left unset show that the panel works without them.
TEST(GanttSidePanel, ASideSheetShowsAloneOrBesideTheResources) {
    Window w;
    QDateTime from, till;
    TkvGanttHooks hooks;
    hooks.CreateSidePanel = [](QWidget* AParent) {
        return new QLabel(QStringLiteral("Plan notes"), AParent);
    };
    hooks.SidePanelCaption = [] { return QStringLiteral("Notes"); };
    hooks.PeriodChanged = [&](const QDateTime& AFrom, const QDateTime& ATill) {
        from = AFrom;
        till = ATill;
    };
    auto* panel = w.Add(new TkvGanttPanel(hooks, {}));
    panel->setMinimumHeight(300);
    w.Show(1000);
    ASSERT_TRUE(panel->HasSidePanel());
    // The side sheet opens the control box by itself, with neither check ticked. As it is the only
    // page, its tab is hidden.
    EXPECT_TRUE(panel->ControlBox()->isVisible());
    EXPECT_TRUE(panel->SidePages()->HideTabs());
    EXPECT_EQ(panel->SidePages()->ActivePage()->Caption(), "Notes");
    auto data = Orders();
    ASSERT_TRUE(panel->LoadEvents(&data->dataSet));
    // The owner gets the full moments, with their times, of the earliest start and the latest end,
    // where the panel's own text shows only dates.
    EXPECT_EQ(from, At(2));
    EXPECT_EQ(till, At(24));
    ClickMark(panel->ResourcesCheck());
    // With a second page there is something to switch between, so the tabs appear, and the page
    // just asked for becomes the active one.
    EXPECT_FALSE(panel->SidePages()->HideTabs());
    EXPECT_EQ(panel->SidePages()->ActivePage()->Caption(), "Resources");
    Shot(&w.widget, "gantt_side_sheet");
}

} // namespace
