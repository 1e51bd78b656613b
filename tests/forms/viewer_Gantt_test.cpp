// A Gantt viewer: its root rows as events per machine, a key located from the parameters, the
// selected events' keys as the ":Filter" (quoted through the literal routine), Enter and a double
// click opening the record, the panel's six properties kept by the layout store, and a statement
// lacking a required column said once while the viewer still opens.
#include "controls/gantt/kvGanttPanel.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/stores/kvInstallStores.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// %1 takes the key expression, so one statement serves both the number key and the text key. The
// rows come in plID order and the tests count events in that order: event 0 is plan 1, event 3 is
// plan 4.
const char* const kPlanSql =
    "SELECT %1 AS ItemID,plName AS ItemCaption,plMachine AS ResourceID,'Machine '+CAST(plMachine AS "
    "varchar(10)) "
    "AS ResourceCaption,plFrom AS DateFrom,plTill AS DateTill FROM Plans ORDER BY plID";

class ViewerGantt : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        InstallFormStores();
        Exec(QStringLiteral("CREATE TABLE Plans (plID int NOT NULL PRIMARY KEY, plCode varchar(10), plName "
                            "varchar(40), plMachine int, plFrom datetime, plTill datetime)"));
        // Each string is a complete VALUES list. The doubled apostrophe is SQL quoting, so 'A''1'
        // stores A'1, a key that has to be quoted again when it goes into a statement. Machines 1,
        // 2, 1 and 3 give four events on three resources.
        const char* const rows[] = {"1,'A''1','Pump check',1,'2026-03-02 08:00','2026-03-04 16:00'",
                                    "2,'B''2','Belt swap',2,'2026-03-05 08:00','2026-03-06 08:00'",
                                    "3,'C''3','Oil change',1,'2026-03-10 08:00','2026-03-10 12:00'",
                                    "4,'D''4','Inspection',3,'2026-03-12 08:00','2026-03-13 08:00'"};
        for (const char* row : rows)
            Exec(QStringLiteral("INSERT INTO Plans VALUES (%1)").arg(QLatin1String(row)));
    }
    // The layout store maker is not a member of the fixture, so it is set back to null here;
    // otherwise it would stay in place for tests of other fixtures.
    void TearDown() override {
        ViewerFixture::TearDown();
        SetFormLayoutStoreMaker(nullptr);
    }
    // The plan viewer keyed by plID (AKey "plID") or by the quoted codes ("plCode").
    void AddPlanViewer(const QString& AKey = QStringLiteral("plID"), const QString& AExtInfo = QString(),
                       const QString& ASql = QString()) {
        const QString form = AddForm(QStringLiteral("vwPlan"), 3);
        AddFormRight(form, true);
        // A given ASql replaces the whole plan statement and AKey then has no effect. It must
        // still call its key column ItemID, because the statement is registered with that key.
        const QString sql = ASql.isEmpty() ? QString::fromLatin1(kPlanSql).arg(AKey) : ASql;
        // Without AExtInfo the centre date is 11 March at midnight. The oil change starts 16 hours
        // before it and the inspection 32 hours after it, which makes event 2 the nearest. A given
        // AExtInfo replaces this setting rather than adding to it.
        AddLevel(form, QString(), QStringLiteral("Plan"), 8, AddStatement(sql, QStringLiteral("ItemID")),
                 AExtInfo.isEmpty() ? QStringLiteral("Gantt_CenterDate=SELECT CAST('2026-03-11' AS datetime)")
                                    : AExtInfo);
    }
    // Closing may finish in later events, so the loop lets the event loop run in steps of 10 ms,
    // about half a second in all, until the form is no longer found by name. The caller must not
    // use AViewer afterwards.
    void Close(TkvViewer* AViewer) {
        AViewer->CloseForm();
        for (int i = 0; i < 50 && forms->FindOpenForm(QStringLiteral("vwPlan")); ++i)
            QTest::qWait(10);
        // A failed ASSERT in a helper returns from the helper alone; the calling test runs on.
        ASSERT_EQ(nullptr, forms->FindOpenForm(QStringLiteral("vwPlan")));
    }
    // AIndex is the event's position in the scheduler, not its key. The click goes to the viewport
    // because the bar's rectangle is in viewport coordinates, and an empty rectangle would leave
    // no point to click.
    void ClickEvent(TkvGanttPanel* APanel, int AIndex, Qt::KeyboardModifiers AMods = {}) {
        const QRect bar = APanel->Scheduler()->EventRect(AIndex);
        ASSERT_FALSE(bar.isEmpty()) << "event " << AIndex << " is not shown";
        QTest::mouseClick(APanel->Scheduler()->viewport(), Qt::LeftButton, AMods, bar.center());
    }
    static QVariant Current(TkvViewer* AViewer) { return AViewer->RootLevel()->GetKeyValue(); }
};

TEST_F(ViewerGantt, OpensOnTheClosestEventAndLocatesAKey) {
    AddPlanViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwPlan"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvGanttPanel* panel = viewer->GanttPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(viewer->IsGanttView());
    EXPECT_EQ(viewer->LevelControl(), panel);
    EXPECT_EQ(panel->objectName(), QStringLiteral("ganttViewer"));
    TkvGanttScheduler* s = panel->Scheduler();
    ASSERT_EQ(s->EventCount(), 4);
    EXPECT_EQ(s->ResourceCount(), 3);
    EXPECT_EQ(s->Resource(2).Caption, QStringLiteral("Machine 3"));
    // The centre statement's date (11 March) is closest to the oil change.
    EXPECT_EQ(s->SelectedEvents(), QList<int>{2});
    Screenshot(viewer, QStringLiteral("gantt_viewer"));
    Close(viewer);

    TkvParams params;
    // The value is a key, not a position: plan 4 is event 3. It has to win over the centre date,
    // which alone would select event 2.
    params.SetValue(QStringLiteral("LocateID"), 4);
    viewer = Open(QStringLiteral("vwPlan"), &params);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Current(viewer), QVariant(4));
    EXPECT_EQ(viewer->GanttPanel()->Scheduler()->SelectedEvents(), QList<int>{3});
    // A refresh keeps the record and its event.
    viewer->RefreshData(false);
    EXPECT_EQ(Current(viewer), QVariant(4));
    EXPECT_EQ(viewer->GanttPanel()->Scheduler()->SelectedEvents(), QList<int>{3});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViewerGantt, TheFilterGivesTheSelectedKeysAsLiterals) {
    AddPlanViewer(QStringLiteral("plCode"));
    TkvViewer* viewer = Open(QStringLiteral("vwPlan"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    viewer->show();
    TkvGanttPanel* panel = viewer->GanttPanel();
    QVariant value;
    // With no event selected the filter falls back to the current record. That is still the first
    // row, although the opening selected an event by its date.
    panel->Scheduler()->ClearSelection();
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":Filter"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("'A''1'")); // the current record
    ClickEvent(panel, 1);
    // The record's key is the raw value with one apostrophe; the doubling belongs to the SQL
    // literals of the filter alone.
    EXPECT_EQ(Current(viewer), QVariant(QStringLiteral("B'2")));
    // Ctrl adds event 3 to the selection while the current record moves to the event clicked last.
    // The filter therefore lists two keys, but the order table below holds one.
    ClickEvent(panel, 3, Qt::ControlModifier);
    EXPECT_EQ(Current(viewer), QVariant(QStringLiteral("D'4")));
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":Filter"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("'B''2','D''4'"));
    // The order table of a Gantt panel is the current record alone.
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":CONTEXT_ORDER_TABLE"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("(SELECT 'D''4' AS ID,0 AS ORD)"));
    Screenshot(viewer, QStringLiteral("gantt_viewer_filter"));
}

TEST_F(ViewerGantt, EnterAndADoubleClickOpenTheRecord) {
    AddPlanViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwPlan"));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    viewer->show();
    TkvGanttPanel* panel = viewer->GanttPanel();
    ClickEvent(panel, 1);
    // Keys go to the scheduler itself, mouse events to its viewport, as usual for a Qt scroll
    // area.
    QTest::keyClick(panel->Scheduler(), Qt::Key_Return);
    ASSERT_TRUE(viewer->IsEditSheetShown());
    auto* form = qobject_cast<TestDocEditForm*>(viewer->RootLevel()->EditForm.data());
    ASSERT_NE(form, nullptr);
    // Event 1 is plan 2, so the edit form must have been given the key 2.
    EXPECT_EQ(form->LastParams.GetValue(QStringLiteral("ID")), QVariant(2));
    Screenshot(viewer, QStringLiteral("gantt_viewer_edit"));
    // Back to the grid sheet, so that the edit sheet checks below start from false.
    viewer->ShowGridSheet();
    // A double click beside the events does nothing; on one it opens that one alone.
    const QPoint empty(panel->Scheduler()->viewport()->width() - 3,
                       panel->Scheduler()->viewport()->height() - 3);
    // The corner point must really lie beside the bars, or the next check would prove nothing.
    ASSERT_EQ(panel->Scheduler()->EventAt(empty), -1);
    QTest::mouseDClick(panel->Scheduler()->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_FALSE(viewer->IsEditSheetShown());
    QTest::mouseDClick(panel->Scheduler()->viewport(), Qt::LeftButton, {},
                       panel->Scheduler()->EventRect(0).center());
    ASSERT_TRUE(viewer->IsEditSheetShown());
    EXPECT_EQ(Current(viewer), QVariant(1));
    // This is still the form fetched after Enter, so the check relies on the level using the same
    // edit form for the second record.
    EXPECT_EQ(form->LastParams.GetValue(QStringLiteral("ID")), QVariant(1));
    EXPECT_EQ(panel->Scheduler()->SelectedEvents(), QList<int>{0});
}

TEST_F(ViewerGantt, ThePanelsPropertiesAreKeptByTheLayout) {
    AddPlanViewer();
    {
        // The block ends the life of these two pointers together with the viewer they belong to;
        // the second half must fetch its own.
        TkvViewer* viewer = Open(QStringLiteral("vwPlan"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        viewer->show();
        TkvGanttPanel* panel = viewer->GanttPanel();
        panel->ZoomBar()->setFocus();
        QTest::keyClick(panel->ZoomBar(), Qt::Key_Left);
        QTest::keyClick(panel->ZoomBar(), Qt::Key_Left);
        // A click toggles the box, so the true values expected after reopening also rely on both
        // boxes starting unchecked.
        panel->CalendarCheck()->click();
        panel->ResourcesCheck()->click();
        panel->SetDateNavigatorHeight(180);
        panel->SetDateNavigatorWidth(250);
        EXPECT_EQ(panel->TimeLineZoom(), 2);
        Screenshot(viewer, QStringLiteral("gantt_viewer_layout"));
        // Saved explicitly, so the test does not depend on whether closing saves the layout.
        viewer->SaveLayout();
        Close(viewer);
    }
    TkvViewer* viewer = Open(QStringLiteral("vwPlan"));
    ASSERT_NE(viewer, nullptr);
    TkvGanttPanel* panel = viewer->GanttPanel();
    EXPECT_EQ(panel->TimeLineZoom(), 2);
    // The width shows that the restored zoom has reached the scheduler and not just the panel's
    // own value.
    EXPECT_EQ(panel->Scheduler()->MinorUnitWidth(), 15);
    EXPECT_TRUE(panel->ShowCalendar());
    EXPECT_TRUE(panel->ShowControlBox());
    EXPECT_EQ(panel->DateNavigatorHeight(), 180);
    EXPECT_EQ(panel->DateNavigatorWidth(), 250);
    EXPECT_EQ(panel->ViewType(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViewerGantt, AStatementLackingAColumnIsSaidOnceAndTheViewerStillWorks) {
    // Two things are wrong at once: the centre date statement cannot run, and the rows lack two
    // columns. Exactly one message is expected, so the failed centre date must stay silent.
    AddPlanViewer(QString(), QStringLiteral("Gantt_CenterDate=SELECT nonsense FROM nowhere"),
                  QStringLiteral("SELECT plID AS ItemID,plName AS ItemCaption,plMachine AS ResourceID,"
                                 "plFrom AS DateFrom FROM Plans ORDER BY plID"));
    TkvViewer* viewer = Open(QStringLiteral("vwPlan"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.first(), QStringLiteral("The Gantt view cannot show these rows: the columns "
                                               "ResourceCaption, DateTill are missing."));
    EXPECT_EQ(viewer->GanttPanel()->Scheduler()->EventCount(), 0);
    // The refresh meets the same missing columns again and must not repeat the message.
    viewer->RefreshData(false);
    EXPECT_EQ(messages.size(), 1);
    // The records are still read and have a current one, even though no event is drawn for them.
    EXPECT_EQ(Current(viewer), QVariant(1));
    Screenshot(viewer, QStringLiteral("gantt_viewer_missing_column"));
}

} // namespace
