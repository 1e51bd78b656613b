// The frequencies of a task on their page of the machinery-tree container: the checks of a saved
// row, the meter list and its path question, and where a new frequency may be entered at all.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvTypes.h"
#include "domain/assets/kvCirFrequencyEdit.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace assetstest;

namespace {

// The caption of the field left out is appended to this text, so a new row without its unit gives
// it followed by "Period UOM". The tests compare whole prompts, so the line break at its end
// counts too.
const QString kMissing = QStringLiteral("These database fields must be filled:\r\n");
// Types 1, 2 and 4 count as one group here: a task that has a row of any of them gets this text
// when a second one is saved, even if the two types differ.
const QString kCalendarTwice = QStringLiteral("Unable to add more than one frequency of type Calendar Time.");
const QString kTasksOnly = QStringLiteral("Frequency setting is valid for tasks only.");
const QString kNotOnPath =
    QStringLiteral("Selected Meter Readings is not on the path of current task. Do you want to continue?");

// The positions of the types in the list the user steps through.
int TypeRow(int AType) {
    // The index is the row in the list, the value the type stored there. Types 3 and 4 have
    // changed places: type 4 stands in row 2 and type 3 in row 3, while the others stand at their
    // number less one.
    const int order[] = {1, 2, 4, 3, 5, 6, 7};
    for (int i = 0; i < 7; ++i)
        if (order[i] == AType) return i;
    // With -1 the walk in ChooseType takes no step and the first type of the list is chosen, so
    // the comparison at its end fails for an unknown type.
    return -1;
}

// The tests first open the page with OpenFrequencies, then reach the editor by NewFrequency or
// OpenRow, and only then use the helpers that take an editor. Frequencies() and Editor() look the
// widgets up again at each call instead of keeping pointers. The void helpers use ASSERT, which
// leaves the helper alone and not the test; ASSERT_NO_FATAL_FAILURE around a call is what stops
// the test as well.
class CirFrequencyEdit : public TaskContainerFixture {
protected:
    // The frequencies on their own, outside any container, have an entry of the Plant menu.
    void BeforeMainWindow() override {
        // This entry is how the last part of ANewFrequencyOnlyForATaskOfTheContainer reaches the
        // viewer with no machinery tree, and so no task, around it.
        AddPlantMenuEntry(QStringLiteral("actFrequenciesAlone"), QStringLiteral("vwCirFrequency"),
                          QStringLiteral("Task frequencies"));
    }
    // Null when the inner viewer is absent or of another class. The overload that takes a task
    // code is a different thing: it counts rows in the database.
    kv::TkvViewer* Frequencies() const { return qobject_cast<kv::TkvViewer*>(Inner("vwCirFrequency")); }
    // A hidden editor counts as none. findChild also finds hidden children, so without the
    // visibility test an editor form behind the list would pass for an open one.
    kv::TfrmCirFrequencyEdit* Editor() const {
        kv::TkvViewer* viewer = Frequencies();
        auto* editor = viewer ? viewer->findChild<kv::TfrmCirFrequencyEdit*>() : nullptr;
        return editor && editor->isVisible() ? editor : nullptr;
    }
    // The count is read from the table and not from the grid, so a row that is only being entered
    // does not show in it.
    int Frequencies(const QString& ATask) {
        return Value(QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId='%1'")
                         .arg(NodeOf(ATask)))
            .toInt();
    }
    // The container on the task's frequency page.
    void OpenFrequencies(const QString& ANode) {
        ASSERT_NE(OpenTasks(), nullptr) << messages.join(u'|').toStdString();
        OpenNode(ANode);
        ShowPage("vwCirFrequency");
        ASSERT_NE(Frequencies(), nullptr);
        ASSERT_NO_FATAL_FAILURE(DragMasterHeight(330));
        ShotContainer(QStringLiteral("frmCirFrequencyEdit_page_") + ANode);
    }
    // The New button of the frequency page; the editor it shows.
    kv::TfrmCirFrequencyEdit* NewFrequency() {
        // The result is null when no editor shows after the click, for instance when the command
        // was refused with a prompt. The callers test it before use, and several print the prompts
        // collected so far.
        Click(Frequencies(), QStringLiteral("actNew"));
        return Editor();
    }
    // Opens the type list with a click, walks to AType with the arrow keys and takes it with Enter.
    static void ChooseType(kv::TfrmCirFrequencyEdit* AEditor, int AType) {
        // Works through the combo box inside the field's editor, as a user would, so that the
        // reactions to a changed type run too: which look-ups are visible, and the clearing of the
        // meter.
        auto* combo = AEditor->EditorOf(QStringLiteral("cirfType"))->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* list = combo->view();
        // The keys below go to the popup list, so it must be on screen first; the wait gives up
        // after two seconds.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 2000)) << "the type list opens";
        // Home sets the start to row 0 whatever type was current, so the number of steps depends
        // on the wanted type alone. For type 4 TypeRow gives 2, hence two Down keys.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < TypeRow(AType); ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::qWait(10);
        // The first Enter takes the row in the popup; this one goes to the combo box itself,
        // before the field's value is read.
        QTest::keyClick(combo, Qt::Key_Return);
        // Also guards the order written down in TypeRow: if the list were arranged differently,
        // the walk would end on another type and fail here.
        ASSERT_EQ(AEditor->GetFieldValue(QStringLiteral("cirfType")).toInt(), AType);
    }
    void TearDown() override {
        // A row left half-entered goes with the window, unsaved.
        if (kv::TfrmCirFrequencyEdit* editor = Editor()) editor->CancelRecord();
        TaskContainerFixture::TearDown();
    }
    // The order matters: kOpenCases holds these values as plain numbers 0 to 2 and
    // ARowOpensInTheEditor casts them back, so a new way to open belongs after the existing ones.
    enum class TOpen { DoubleClick, Enter, EditCommand, FocusOnly };
    // The frequencies' table: its row ARow focused with a click, then opened as AHow says.
    void OpenRow(int ARow, TOpen AHow) {
        kv::TkvViewer* viewer = Frequencies();
        kv::TkvGridDBTableView* view = viewer->RootLevel()->View;
        ASSERT_NE(view, nullptr) << "the frequencies are a table";
        // Row numbers start at 0, so row 1 needs at least two rows in the grid.
        ASSERT_GT(view->rowCount(), ARow);
        const QPoint cell =
            view->cellRect(ARow, view->GetColumnByFieldName(QStringLiteral("cirfType"))).center();
        // This click only moves the focus, and the later steps rely on it: Enter, the Edit command
        // and the Delete command name no row themselves and act on the focused one. The position
        // is in viewport coordinates, hence the viewport as the target.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::qWait(20);
        switch (AHow) {
        case TOpen::DoubleClick:
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            break;
        case TOpen::Enter:
            QTest::keyClick(view, Qt::Key_Return);
            break;
        case TOpen::EditCommand:
            Click(viewer, QStringLiteral("actEdit"));
            break;
        case TOpen::FocusOnly:
            // The row stays focused in the list without an editor, which is what the delete test
            // needs before it presses its button.
            break;
        }
        QTest::qWait(20);
    }
    static void TypeNumber(kv::TfrmCirFrequencyEdit* AEditor, const char* AField, const QString& AText) {
        // The number is typed into the line edit inside the field's editor, which must be visible;
        // which fields are visible depends on the type, so the type has to be chosen first.
        QLineEdit* edit = AEditor->EditorOf(QLatin1String(AField))->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << AField;
        ASSERT_TRUE(edit->isVisible()) << AField;
        QTest::mouseClick(edit, Qt::LeftButton);
        // The old content is selected and deleted first, so that the text replaces it: typing 30
        // over a field that holds 1 gives 30 and not 130 or 301.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Opens a look-up's list with the keyboard; its rows' keys.
    static QStringList OpenList(kv::TfrmCirFrequencyEdit* AEditor, const char* ALookup, const char* AKey) {
        // A function that returns a value cannot use ASSERT, so the checks here are EXPECT with an
        // explicit return where going on would use a null pointer. The list is left open on
        // return; Pick and the meter list test both count on that.
        auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(AEditor->EditorOf(QLatin1String(ALookup)));
        EXPECT_NE(combo, nullptr) << ALookup;
        if (!combo) return {};
        EXPECT_TRUE(combo->isVisible()) << ALookup;
        QLineEdit* edit = combo->findChild<QLineEdit*>();
        // Keys and clicks must go to the widget that takes the input: the inner line edit where
        // the look-up has one, otherwise the look-up itself.
        QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_Down);
        EXPECT_NE(combo->ListView(), nullptr) << "the list of " << ALookup << " opens";
        // The rows are read while the list is down, because what it offers can differ from the
        // closed state: the meter list is narrowed to the chosen type only while it is open.
        kvdata::DataSet* list = combo->KitLookupDataSet();
        QStringList keys;
        if (!list) return keys;
        for (int r = 0; r < list->recordCount(); ++r)
            keys << list->valueAt(r, list->fieldByName(QLatin1String(AKey))).toString();
        return keys;
    }
    static void Pick(kv::TfrmCirFrequencyEdit* AEditor, const char* ALookup, const char* AKey,
                     const QString& AValue) {
        // The call is needed for its side effect as well as its result: it drops the list that is
        // clicked below. A key that is not offered ends the helper here, before any click.
        const QStringList keys = OpenList(AEditor, ALookup, AKey);
        ASSERT_TRUE(keys.contains(AValue)) << AValue.toStdString() << " is offered by " << ALookup;
        auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(AEditor->EditorOf(QLatin1String(ALookup)));
        QTableView* list = combo->ListView();
        ASSERT_NE(list, nullptr) << "the list is open";
        // The row of the list (in the order it shows) whose key is AValue; a click on it picks it.
        QAbstractItemModel* model = list->model();
        // The open list may show its rows in another order than the data set, so the row number
        // cannot be taken from the keys. The view's own model is searched instead, in hidden
        // columns too, since the key need not be visible. The outer loop ends with the first row
        // that matches.
        int shown = -1;
        for (int r = 0; r < model->rowCount() && shown < 0; ++r)
            for (int column = 0; column < model->columnCount(); ++column)
                if (model->data(model->index(r, column), Qt::EditRole).toString() == AValue) shown = r;
        ASSERT_GE(shown, 0) << AValue.toStdString() << " is shown by " << ALookup;
        // A cell in a hidden column has no rectangle to click, so the first shown column is looked
        // for. If column 0 is hidden and column 1 is not, the result is 1; the bound keeps it on a
        // real column even if all were hidden.
        int visible = 0;
        while (visible + 1 < model->columnCount() && list->isColumnHidden(visible))
            ++visible;
        const QModelIndex index = model->index(shown, visible);
        // A row below the visible part would have its rectangle outside the viewport and the click
        // would miss it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QTest::qWait(10);
    }
    QString MeterUnitText(kv::TfrmCirFrequencyEdit* AEditor) {
        QLineEdit* edit = AEditor->EditorOf(QStringLiteral("edCatUom"))->findChild<QLineEdit*>();
        // The marker keeps a missing edit box apart from an empty one, so a test that expects an
        // empty unit fails if the box is not there at all.
        return edit ? edit->text() : QStringLiteral("<none>");
    }
};

// A new row of each kind with a field left out, a second calendar-time row, and complete rows.
struct SaveCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* Name;
    bool KeepCalendar; // the task keeps the calendar-time row the plant gave it
    int Type;
    bool Unit;         // day picked as the period unit
    const char* Meter; // code of the meter node picked, "" none
    // The caption of the field left out, the word "calendar" for the refusal of a second
    // calendar-time row, or "" when the row is to be saved.
    const char* Message;
};

// Types 1, 2 and 4 need a period unit, types 3, 5, 6 and 7 a meter, and each type appears once
// with its own field left out. SecondCalendarByInsert is complete, so that only the second
// calendar row can be the reason for its refusal. The Meter case keeps the calendar row to show
// that a meter row may stand beside it.
const SaveCase kSaveCases[] = {
    {"CalendarWithoutUnit", false, 1, false, "", "Period UOM"},
    {"MeterWithoutNode", false, 3, false, "", "Metrics Readings"},
    {"MeasurementWithoutNode", false, 7, false, "", "Metrics Readings"},
    {"CalendarWithoutDowntimesWithoutUnit", false, 2, false, "", "Period UOM"},
    {"CalendarFromOrderWithoutUnit", false, 4, false, "", "Period UOM"},
    {"MeterFromOrderWithoutNode", false, 5, false, "", "Metrics Readings"},
    {"MeasurementFromReportWithoutNode", false, 6, false, "", "Metrics Readings"},
    {"SecondCalendarByInsert", true, 2, true, "", "calendar"},
    {"Calendar", false, 4, true, "", ""},
    {"Meter", true, 5, false, "L001-M002-C01", ""},
};

class CirFrequencySave : public CirFrequencyEdit, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(CirFrequencySave, SavesTheRowOrRefusesWithItsMessage) {
    const SaveCase& c = GetParam();
    const QString task = QStringLiteral("L001-M002-C02");
    // Without this a complete calendar row would be refused as the second one and the Calendar
    // case could not save. It runs before the page opens, so the list is read without the row.
    if (!c.KeepCalendar)
        Exec(QStringLiteral("DELETE FROM CirFrequency WHERE cirfType IN(1,2,4) AND cirf_cirId='%1'")
                 .arg(NodeOf(task)));
    // Counted after the delete above, so a difference later on comes from the save alone.
    const int before = Frequencies(task);
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(task));
    kv::TfrmCirFrequencyEdit* editor = NewFrequency();
    ASSERT_NE(editor, nullptr) << prompts->texts.join(u'|').toStdString();
    ASSERT_TRUE(editor->IsInserting());
    EXPECT_FALSE(editor->EditorOf(QStringLiteral("cirfFrequency"))->isVisible())
        << "only the type before one is chosen";
    ASSERT_NO_FATAL_FAILURE(ChooseType(editor, c.Type));
    // The frequency is filled in every case, which leaves the unit or the meter as the one field
    // that can be missing.
    TypeNumber(editor, "cirfFrequency", QStringLiteral("30"));
    // The unit look-up is shown for calendar types only, so it can be opened only after the type
    // was chosen.
    if (c.Unit) Pick(editor, "cirf_uomLook", "uomId", QStringLiteral("7"));
    if (*c.Meter) {
        Pick(editor, "cirfMetricsReadings_cirLook", "cirId", NodeOf(QLatin1String(c.Meter)));
        EXPECT_EQ(MeterUnitText(editor), QStringLiteral("pcs")) << "the meter's reading unit";
    }
    // The same three types as in the delete statement above. The unit look-up and the two meter
    // fields exclude each other, so one flag decides all three checks.
    const bool calendar = c.Type == 1 || c.Type == 2 || c.Type == 4;
    EXPECT_EQ(editor->EditorOf(QStringLiteral("cirf_uomLook"))->isVisible(), calendar);
    EXPECT_EQ(editor->EditorOf(QStringLiteral("cirfMetricsReadings_cirLook"))->isVisible(), !calendar);
    EXPECT_EQ(editor->EditorOf(QStringLiteral("edCatUom"))->isVisible(), !calendar);
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_%1").arg(QLatin1String(c.Name)));
    // Prompts from the steps before are dropped, so that the comparisons below see those of the
    // save alone.
    prompts->texts.clear();
    Click(Frequencies(), QStringLiteral("actSave"));
    const QString message = QLatin1String(c.Message);
    if (message.isEmpty()) {
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        EXPECT_EQ(Frequencies(task), before + 1);
        // The row is found by its type and the typed 30. The Meter case adds a second row of type
        // 5 to the task, so the count of 1 also relies on the existing one having another
        // frequency.
        EXPECT_EQ(Value(QStringLiteral(
                            "SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId='%1' AND cirfType=%2 AND "
                            "cirfFrequency=30")
                            .arg(NodeOf(task))
                            .arg(c.Type)),
                  QStringLiteral("1"));
        return;
    }
    // For "Period UOM" this gives the missing-fields text with that caption at its end; the word
    // "calendar" stands for a whole message of its own.
    const QString expected = message == QStringLiteral("calendar") ? kCalendarTwice : kMissing + message;
    // Comparing the whole list also proves that there was exactly one prompt.
    EXPECT_EQ(prompts->texts, QStringList({expected}));
    EXPECT_TRUE(editor->IsInserting()) << "the user keeps the values";
    EXPECT_EQ(Frequencies(task), before);
}

// The generator puts the case's Name into the test name in place of an index, so a failure reads
// as CalendarWithoutUnit and not as 0.
INSTANTIATE_TEST_SUITE_P(Rows, CirFrequencySave, ::testing::ValuesIn(kSaveCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// An existing meter row turned into calendar time: its meter goes with the old type, and a task that
// has its calendar-time row already refuses a second one.
TEST_F(CirFrequencyEdit, ASecondCalendarRowByTypeChangeIsRefused) {
    const QString task = QStringLiteral("L001-M002-C02");
    // Nothing is deleted beforehand here: the task keeps both its calendar-time row and its meter
    // row, and the refusal depends on the first of them.
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(task));
    kv::TkvViewer* viewer = Frequencies();
    // The meter row is the second (rows by type): a double-click opens it.
    ASSERT_NO_FATAL_FAILURE(OpenRow(1, TOpen::DoubleClick));
    kv::TfrmCirFrequencyEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetFieldValue(QStringLiteral("cirfType")).toInt(), 5);
    EXPECT_EQ(MeterUnitText(editor), QStringLiteral("pcs"));
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_meter"));
    ChooseType(editor, 1);
    EXPECT_TRUE(kv::VarIsBlank(editor->GetFieldValue(QStringLiteral("cirfMetricsReadings_cirId"))))
        << "another type clears the meter";
    EXPECT_EQ(MeterUnitText(editor), QString());
    // With the unit filled no required field is missing, so the refusal below can only be about
    // the second calendar row.
    Pick(editor, "cirf_uomLook", "uomId", QStringLiteral("7"));
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_calendar"));
    prompts->texts.clear();
    Click(viewer, QStringLiteral("actSave"));
    EXPECT_EQ(prompts->texts, QStringList({kCalendarTwice}));
    // Still 1, the row the task had from the start: had the changed type been written, types 1, 2
    // and 4 together would give 2.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId='%1' AND cirfType IN(1,2,4)")
                  .arg(NodeOf(task))),
        QStringLiteral("1"));
}

// A frequency row opens in the editor by a double-click, by Enter and by the Edit command.
struct OpenCase {
    const char* Name;
    // Kept as a number because TOpen is a protected member of the fixture and cannot be named out
    // here.
    int How; // CirFrequencyEdit::TOpen
};

// The numbers follow the order of TOpen: 0 is DoubleClick, 1 Enter, 2 EditCommand.
const OpenCase kOpenCases[] = {{"DoubleClick", 0}, {"Enter", 1}, {"EditCommand", 2}};

class CirFrequencyOpen : public CirFrequencyEdit, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(CirFrequencyOpen, ARowOpensInTheEditor) {
    const OpenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(QStringLiteral("L001-M002-C02")));
    EXPECT_EQ(Editor(), nullptr) << "the list shows first";
    // Rows by type: the calendar-time row, then the meter row.
    ASSERT_NO_FATAL_FAILURE(OpenRow(1, TOpen(c.How)));
    kv::TfrmCirFrequencyEdit* editor = Editor();
    ASSERT_NE(editor, nullptr) << prompts->texts.join(u'|').toStdString();
    // An existing row must be opened as such; an editor that started a new row would also be
    // visible and pass the check before.
    EXPECT_FALSE(editor->IsInserting());
    EXPECT_EQ(editor->GetFieldValue(QStringLiteral("cirfType")).toInt(), 5);
    EXPECT_EQ(MeterUnitText(editor), QStringLiteral("pcs"));
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_opened_%1").arg(QLatin1String(c.Name)));
}

INSTANTIATE_TEST_SUITE_P(Rows, CirFrequencyOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The meter list of a task: nodes valid today (the last day too) whose item takes readings or
// measurements, never the task itself; dropped down, readings or measurements as the type asks.
TEST_F(CirFrequencyEdit, TheMeterListOffersTheNodesValidTodayOfTheType) {
    const QString task = QStringLiteral("L001-M002-C02");
    // The dates go into the SQL text as year-month-day strings. Both are taken from the current
    // day, so the limits hold whenever the test runs.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Ends today: still offered. Ended yesterday: not offered. The task itself takes readings too,
    // through an item another task does as well.
    Exec(QStringLiteral("UPDATE EI2EI SET e2eTo='%1' WHERE e2e_esuID=45001 AND e2e_eitID='%2'")
             .arg(today, NodeOf(QStringLiteral("L002-M001-C01"))));
    Exec(QStringLiteral("UPDATE EI2EI SET e2eTo='%1' WHERE e2e_esuID=45001 AND e2e_eitID='%2'")
             .arg(yesterday, NodeOf(QStringLiteral("L002-M002-C01"))));
    // Makes the task itself a candidate by its item. Otherwise it would be absent for lack of
    // readings, and the test would not show that it is left out on purpose.
    Exec(QStringLiteral("UPDATE CatalogueItem SET catIsMetricsReadings=1 WHERE catId=(SELECT cir_catId FROM "
                        "CatItemRole WHERE cirId='%1')")
             .arg(NodeOf(task)));
    // Puts L001-M001-C02 on the task's own item. It has to be offered, which shows that the task
    // is excluded by its node and not by its item.
    Exec(QStringLiteral(
             "UPDATE CatItemRole SET cir_catId=(SELECT cir_catId FROM CatItemRole WHERE cirId='%1') "
             "WHERE cirId='%2'")
             .arg(NodeOf(task), NodeOf(QStringLiteral("L001-M001-C02"))));
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(task));
    kv::TfrmCirFrequencyEdit* editor = NewFrequency();
    ASSERT_NE(editor, nullptr);
    // Turns node ids into codes and sorts them, so the comparisons do not depend on the order of
    // the list.
    auto codes = [this](const QStringList& ANodes) {
        QStringList result;
        for (const QString& node : ANodes)
            result << CodeOf(node);
        result.sort();
        return result;
    };
    // Read before any look-up is opened, so it holds both kinds. The same data set is counted
    // again at the end of the test.
    kvdata::DataSet* list = editor->MeterList();
    QStringList all;
    for (int r = 0; r < list->recordCount(); ++r)
        all << list->valueAt(r, list->fieldByName(QStringLiteral("cirId"))).toString();
    // The other task on the task's item is offered, the task is not; the last task reads a meter by
    // its own item.
    const QStringList readings = {QStringLiteral("L001-M001-C01"), QStringLiteral("L001-M001-C02"),
                                  QStringLiteral("L001-M002-C01"), QStringLiteral("L002-M002-C02")};
    // This is the node whose validity ends today. L002-M002-C01, which ended yesterday, appears in
    // neither list.
    const QStringList measurements = {QStringLiteral("L002-M001-C01")};
    QStringList every = readings + measurements;
    every.sort();
    EXPECT_EQ(codes(all), every) << "every kind while closed";
    struct Case {
        int Type;
        QStringList Codes;
    };
    // Types 3 and 5 ask for readings, 6 and 7 for measurements. Going through all four on one new
    // row also shows that the list is narrowed afresh after each change of type.
    const Case cases[] = {{3, readings}, {5, readings}, {6, measurements}, {7, measurements}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ChooseType(editor, c.Type));
        EXPECT_EQ(codes(OpenList(editor, "cirfMetricsReadings_cirLook", "cirId")), c.Codes)
            << "type " << c.Type;
        // The drop-down button closes the open list again.
        auto* meter = qobject_cast<kv::TkvDBLookupComboBox*>(
            editor->EditorOf(QStringLiteral("cirfMetricsReadings_cirLook")));
        // OpenList leaves the list down, and it must be closed before the next turn clicks the
        // type's combo box.
        const QList<QToolButton*> buttons = meter->findChildren<QToolButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QTest::qWait(10);
        EXPECT_EQ(meter->ListView(), nullptr) << "the list closes";
        ASSERT_TRUE(editor->IsInserting());
    }
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_meter_list"));
    // 4 readings and 1 measurement make 5: the narrowing to measurements, left from type 7, must
    // be gone once the list is closed.
    EXPECT_EQ(list->recordCount(), int(readings.size() + measurements.size()))
        << "closed, the list offers every kind again";
}

// A meter outside the task's branch asks first; No leaves the field empty.
struct PathCase {
    const char* Name;
    int Type;
    const char* Meter;
    int Answer;
    // Whether the question about the path is expected; Answer is prepared in every case, even
    // where nothing should be asked.
    bool Asked;
    bool Kept;
};

// OnThePath has No prepared: if the question came up after all, the meter would be dropped and the
// case would fail twice. L001-M002-C01 shares the machine L001-M002 with the task, while the other
// two meters lie under other machines. Each meter also suits its type, readings for 3 and 5 and a
// measurement for 6, or the list would not offer it.
const PathCase kPathCases[] = {
    {"OnThePath", 5, "L001-M002-C01", kv::mrNo, false, true},
    {"ElsewhereYes", 3, "L001-M001-C01", kv::mrYes, true, true},
    {"ElsewhereNo", 6, "L002-M001-C01", kv::mrNo, true, false},
};

class CirFrequencyPath : public CirFrequencyEdit, public ::testing::WithParamInterface<PathCase> {};

TEST_P(CirFrequencyPath, AMeterOutsideTheBranchIsConfirmed) {
    const PathCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(QStringLiteral("L001-M002-C02")));
    kv::TfrmCirFrequencyEdit* editor = NewFrequency();
    ASSERT_NE(editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseType(editor, c.Type));
    prompts->texts.clear();
    // The answer must be ready before the pick, as the question comes up while the row of the list
    // is being clicked.
    prompts->answer = c.Answer;
    Pick(editor, "cirfMetricsReadings_cirLook", "cirId", NodeOf(QLatin1String(c.Meter)));
    EXPECT_EQ(prompts->texts, c.Asked ? QStringList({kNotOnPath}) : QStringList());
    EXPECT_EQ(editor->GetFieldValue(QStringLiteral("cirfMetricsReadings_cirId")).toString(),
              c.Kept ? NodeOf(QLatin1String(c.Meter)) : QString());
    // The unit follows the meter: empty exactly when the meter was not kept.
    EXPECT_EQ(MeterUnitText(editor).isEmpty(), !c.Kept);
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_path_%1").arg(QLatin1String(c.Name)));
}

INSTANTIATE_TEST_SUITE_P(Meters, CirFrequencyPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// Only a task takes frequencies; the viewer on its own, outside the container, has no task at all.
TEST_F(CirFrequencyEdit, ANewFrequencyOnlyForATaskOfTheContainer) {
    // The node is a machine, one level above the tasks, so the page opens but the New command has
    // no task to work for.
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(QStringLiteral("L001-M002")));
    prompts->texts.clear();
    Click(Frequencies(), QStringLiteral("actNew"));
    EXPECT_EQ(prompts->texts, QStringList({kTasksOnly})) << "a machine";
    EXPECT_EQ(Editor(), nullptr);
    container->FrameWindow()->close();
    QTest::qWait(20);
    // Cleared together with the window, so that the fixture does not point at a container that was
    // closed.
    container = nullptr;

    auto* alone = qobject_cast<kv::TkvViewer*>(
        OpenFromPlantMenu(QStringLiteral("actFrequenciesAlone"), QStringLiteral("vwCirFrequency")));
    ASSERT_NE(alone, nullptr) << messages.join(u'|').toStdString();
    prompts->texts.clear();
    Click(alone, QStringLiteral("actNew"));
    EXPECT_EQ(prompts->texts, QStringList({kTasksOnly})) << "no container";
    // Passes with no editor at all and with one that exists but is not inserting; only a row begun
    // in spite of the refusal fails.
    EXPECT_EQ(alone->findChild<kv::TfrmCirFrequencyEdit*>()
                  ? alone->findChild<kv::TfrmCirFrequencyEdit*>()->IsInserting()
                  : false,
              false);
}

// The meter look-up's call button opens the machinery tree on the row's meter node; the node returned
// there comes into the row, and one outside the task's branch is confirmed first.
struct MeterCallCase {
    const char* Name;
    bool Opened; // the task's meter row opened (its meter L001-M002-C01); a new meter row otherwise
    const char* Pick;
    int Answer;
    bool Asked;
    // Whether the picked node ends up in the row; if not, the field is expected to be empty.
    bool Kept;
};

// In NewOnThePath the prepared No must not matter, as no question is expected. The two opened
// cases start from a meter on the path and pick one outside it, so the question depends on the
// picked node and not on the meter the row had.
const MeterCallCase kMeterCallCases[] = {
    {"NewOnThePath", false, "L001-M002-C01", kv::mrNo, false, true},
    {"OpenedElsewhereYes", true, "L001-M001-C01", kv::mrYes, true, true},
    {"OpenedElsewhereNo", true, "L001-M001-C01", kv::mrNo, true, false},
};

class CirFrequencyMeterCall : public CirFrequencyEdit, public ::testing::WithParamInterface<MeterCallCase> {};

TEST_P(CirFrequencyMeterCall, TheMeterButtonPicksTheNodeInTheTree) {
    const MeterCallCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(QStringLiteral("L001-M002-C02")));
    kv::TfrmCirFrequencyEdit* editor = nullptr;
    if (c.Opened) {
        ASSERT_NO_FATAL_FAILURE(OpenRow(1, TOpen::DoubleClick));
        editor = Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->GetFieldValue(QStringLiteral("cirfType")).toInt(), 5);
    } else {
        editor = NewFrequency();
        ASSERT_NE(editor, nullptr);
        // A new row shows the meter look-up, and with it the call button, only after a meter type
        // was chosen.
        ASSERT_NO_FATAL_FAILURE(ChooseType(editor, 3));
    }
    QWidget* meter = editor->EditorOf(QStringLiteral("cirfMetricsReadings_cirLook"));
    auto* call = meter->findChild<QToolButton*>(QStringLiteral("Button1"));
    ASSERT_NE(call, nullptr) << "the meter's call button";
    prompts->texts.clear();
    // Set before the tree opens, because the question is asked when the node comes back from it.
    prompts->answer = c.Answer;
    kv::TfrmProdLineViewer* tree = ClickForTree(call);
    ASSERT_NE(tree, nullptr) << "the call button opens the machinery tree";
    // Only an opened row has a meter the tree can stand on; for a new row the focus is left
    // unchecked.
    if (c.Opened) {
        EXPECT_EQ(FocusedCode(tree), QStringLiteral("L001-M002-C01")) << "on the row's meter";
    }
    EXPECT_EQ(tree->ValidityDateEdit()->date(), QDate::currentDate()) << "the nodes of today";
    QToolButton* several = Button(tree, QStringLiteral("actReturnValues"));
    // The button for returning several values may be absent or just hidden; both are accepted.
    EXPECT_TRUE(!several || !several->isVisible()) << "one node comes back";
    Shot(main.get(), QStringLiteral("frmCirFrequencyEdit_meter_call_%1").arg(QLatin1String(c.Name)));
    ASSERT_NO_FATAL_FAILURE(ReturnNode(tree, QLatin1String(c.Pick)));
    EXPECT_EQ(prompts->texts, c.Asked ? QStringList({kNotOnPath}) : QStringList());
    // In OpenedElsewhereNo the row had L001-M002-C01 before the call. After No the field is empty:
    // the former meter is not put back.
    EXPECT_EQ(editor->GetFieldValue(QStringLiteral("cirfMetricsReadings_cirId")).toString(),
              c.Kept ? NodeOf(QLatin1String(c.Pick)) : QString());
    EXPECT_EQ(MeterUnitText(editor), c.Kept ? QStringLiteral("pcs") : QString());
    // Inserting for the new row, editing for the opened one. This holds after No as well, since
    // the returned node never saves the row by itself.
    EXPECT_TRUE(editor->IsEditing() || editor->IsInserting()) << "the row waits to be saved";
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_meter_called_%1").arg(QLatin1String(c.Name)));
}

INSTANTIATE_TEST_SUITE_P(Meters, CirFrequencyMeterCall, ::testing::ValuesIn(kMeterCallCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The Delete button removes the focused frequency once confirmed; a delete the database refuses
// says why and keeps the row.
struct DeleteCase {
    const char* Name;
    bool Refused;
};

const DeleteCase kDeleteCases[] = {{"Deleted", false}, {"RefusedByTheDatabase", true}};

class CirFrequencyDelete : public CirFrequencyEdit, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CirFrequencyDelete, DeletesTheFocusedRowOrSaysWhyNot) {
    const DeleteCase& c = GetParam();
    const QString task = QStringLiteral("L001-M002-C02");
    // The id is read before anything is deleted, so the row can be looked for by its key
    // afterwards.
    const QString meterRow =
        Value(QStringLiteral("SELECT cirfId FROM CirFrequency WHERE cirf_cirId='%1' AND cirfType=5")
                  .arg(NodeOf(task)));
    // A plan that names the row keeps it: the database refuses the delete.
    if (c.Refused) {
        // The foreign key has no delete rule of its own, so removing a frequency that a plan row
        // names is an error. The new table's name then serves to recognise the database's message.
        Exec(QStringLiteral("CREATE TABLE FrequencyPlan (fpId int NOT NULL PRIMARY KEY, fp_cirfId char(32) "
                            "REFERENCES CirFrequency (cirfId))"));
        Exec(QStringLiteral("INSERT INTO FrequencyPlan (fpId,fp_cirfId) VALUES (1,'%1')").arg(meterRow));
    }
    const int before = Frequencies(task);
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(task));
    kv::TkvViewer* viewer = Frequencies();
    // Row 1 of the grid has to be the row read into meterRow above; this holds because the list is
    // ordered by type and the calendar-time row comes first.
    ASSERT_NO_FATAL_FAILURE(OpenRow(1, TOpen::FocusOnly));
    prompts->texts.clear();
    prompts->answer = kv::mrYes;
    Click(viewer, QStringLiteral("actDelete"));
    ASSERT_FALSE(prompts->texts.isEmpty()) << "the delete is confirmed first";
    const QString kept =
        Value(QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirfId='%1'").arg(meterRow));
    if (c.Refused) {
        // The confirmation comes first and the database's refusal second, which is why the last
        // prompt is searched for the table's name.
        ASSERT_EQ(prompts->texts.size(), 2) << prompts->texts.join(u'|').toStdString();
        EXPECT_TRUE(prompts->texts.last().contains(QStringLiteral("FrequencyPlan")))
            << prompts->texts.last().toStdString();
        EXPECT_EQ(kept, QStringLiteral("1"));
        EXPECT_EQ(Frequencies(task), before);
        // The grid is checked beside the table: after a refused delete it must not have dropped
        // the row from view.
        EXPECT_EQ(viewer->RootLevel()->View->rowCount(), before);
    } else {
        EXPECT_EQ(prompts->texts.size(), 1) << prompts->texts.join(u'|').toStdString();
        EXPECT_EQ(kept, QStringLiteral("0"));
        EXPECT_EQ(Frequencies(task), before - 1);
        // The list has to follow the delete by itself; the test does not reopen or refresh the
        // page.
        EXPECT_EQ(viewer->RootLevel()->View->rowCount(), before - 1);
    }
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_delete_%1").arg(QLatin1String(c.Name)));
}

INSTANTIATE_TEST_SUITE_P(Rows, CirFrequencyDelete, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A row another user deleted after the list was read does not open: the editor says so and the
// list stays.
TEST_F(CirFrequencyEdit, ARowGoneMeanwhileIsNotFound) {
    const QString task = QStringLiteral("L001-M002-C02");
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(task));
    // Deleted behind the open page, so the grid still holds the row. OpenRow relies on that, as it
    // asserts that row 1 exists before it clicks.
    Exec(QStringLiteral("DELETE FROM CirFrequency WHERE cirf_cirId='%1' AND cirfType=5").arg(NodeOf(task)));
    prompts->texts.clear();
    ASSERT_NO_FATAL_FAILURE(OpenRow(1, TOpen::DoubleClick));
    // One prompt only: the failed opening must not be followed by a second message.
    EXPECT_EQ(prompts->texts, QStringList({QStringLiteral("Editing record not found.")}));
    EXPECT_EQ(Editor(), nullptr) << "the list stays";
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_not_found"));
}

// The editor's captions are the plant's texts in the user's language; a field left out is named by
// its caption there.
class CirFrequencyCzech : public CirFrequencyEdit {
protected:
    int Language() const override { return 1029; }
};

TEST_F(CirFrequencyCzech, TheCaptionsAreInTheUsersLanguage) {
    ASSERT_NO_FATAL_FAILURE(OpenFrequencies(QStringLiteral("L001-M002-C02")));
    kv::TfrmCirFrequencyEdit* editor = NewFrequency();
    ASSERT_NE(editor, nullptr) << prompts->texts.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(ChooseType(editor, 3));
    QStringList shown;
    for (const char* field :
         {"cirfType", "cirfFrequency", "cirfTolerance", "cirfPriority", "cirfMetricsReadings_cirLook"}) {
        // The labels are found by a fixed prefix and the field name, for instance
        // lblscbMaincirfType.
        auto* label = editor->findChild<QLabel*>(QStringLiteral("lblscbMain") + QLatin1String(field));
        ASSERT_NE(label, nullptr) << field;
        EXPECT_TRUE(label->isVisible()) << field;
        shown << label->text();
    }
    // The captions are compared in the order of the field names in the loop above, so the two
    // lists must be changed together.
    EXPECT_EQ(shown,
              QStringList({QStringLiteral("Typ"), QStringLiteral("Frekvence"), QStringLiteral("Tolerance"),
                           QStringLiteral("Priorita"), QStringLiteral("Stav měřidla")}));
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_cs_meter"));
    prompts->texts.clear();
    Click(Frequencies(), QStringLiteral("actSave"));
    // The introduction stays in English and the caption alone is in the user's language. The
    // frequency was not typed in this test, yet the message names only the meter.
    EXPECT_EQ(prompts->texts, QStringList({kMissing + QStringLiteral("Stav měřidla")}));
    // The refused save leaves the new row open, so the same editor can go on to a calendar type,
    // which brings up the unit's label.
    ASSERT_NO_FATAL_FAILURE(ChooseType(editor, 1));
    auto* unit = editor->findChild<QLabel*>(QStringLiteral("lblscbMaincirf_uomLook"));
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isVisible());
    EXPECT_EQ(unit->text(), QStringLiteral("Jednotka periody"));
    ShotContainer(QStringLiteral("frmCirFrequencyEdit_cs_calendar"));
}

} // namespace
