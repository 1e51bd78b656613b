// The filter editor and the parameter dialog as a user meets them: a filter created, given
// rows, saved, applied with asked values, copied and deleted; stored faults give messages.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvStrings.h"
#include "data/dataset/kvDataSet.h"
#include "forms/filters/kvFilterEditor.h"
#include "forms/filters/kvFilterNameDialog.h"
#include "forms/filters/kvFilterObject.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace kv;
using namespace kv::filters;

namespace {

// Drives the filter editor, its name dialog and the parameter dialog with synthetic keys and
// clicks, then checks the result against the database through a separate FilterStore or a row
// count. The fixture answers each prompt with yes and records its text, so a test can tell a
// silent success from a reported fault. Rows travel from the grid to the store, from there through
// AskedRowsOf to the parameter dialog, and ApplyAskedValues puts the answers into the stored
// condition. Modal dialogs block their caller, so the steps inside them are queued on a timer
// before the call that opens them.
const QString kObject = QStringLiteral("0B000000000000000000000000000002");
// The base statement of the filters under test. CountWhere wraps it as a derived table, so a
// condition may name any column of _UsersGroups.
const QString kStatement = QStringLiteral("SELECT * FROM _UsersGroups");

// Shares the recording prompter, the column list and the grid helpers among the tests. The ASSERT
// macros inside the static helpers return from the helper only, so a test goes on after a failed
// Choose or TypeValue.
class FilterEditor : public kvtest::FormsFixture {
protected:
    // The base fixture is set up first. The prompter captures this fixture and returns mrYes, so
    // no message or question waits for a real user.
    void SetUp() override {
        FormsFixture::SetUp();
        m_previous = SetPrompter([this](const TkvPrompt& APrompt) {
            prompts << APrompt.Text;
            return int(mrYes);
        });
    }
    // Undoes SetUp in reverse order. The prompter must be handed back before the fixture goes,
    // because its lambda writes into this object's prompts.
    void TearDown() override {
        SetPrompter(m_previous);
        FormsFixture::TearDown();
    }
    // One column for each of four field types, as field name, caption, type and look-up key field
    // (empty here). The grid's combos show the captions, so tests choose "Type" while the
    // conditions contain usgType. Login stands first, and the first test relies on that for row 0,
    // whose column it does not choose.
    QList<FilterColumn> Columns() const {
        return {
            {QStringLiteral("usgLoginName"), QStringLiteral("Login"), kvdata::FieldType::String, {}},
            {QStringLiteral("usgType"), QStringLiteral("Type"), kvdata::FieldType::Integer, {}},
            {QStringLiteral("usgAdmin"), QStringLiteral("Administrator"), kvdata::FieldType::Boolean, {}},
            {QStringLiteral("usgLastUpdated"), QStringLiteral("Changed"), kvdata::FieldType::DateTime, {}}};
    }
    // Gives null when the cell has no widget or one of another class. Fetch it again after a
    // change that may replace the cell's editor.
    static QComboBox* Combo(QTableWidget* AGrid, int ARow, int AColumn) {
        return qobject_cast<QComboBox*>(AGrid->cellWidget(ARow, AColumn));
    }
    // Chooses an entry of a combo with the keyboard, as a user does.
    static void Choose(QComboBox* ACombo, const QString& AText) {
        // Home goes to the first entry, and each Down then moves one further, so the combo passes
        // through every entry in between and its change handlers run for each. The same pointer is
        // used after every key, so those handlers must not delete the combo. The guard ends the
        // search after 20 steps when the text is not offered.
        ACombo->setFocus();
        QTest::keyClick(ACombo, Qt::Key_Home);
        for (int guard = 0; ACombo->currentText() != AText && guard < 20; ++guard)
            QTest::keyClick(ACombo, Qt::Key_Down);
        ASSERT_EQ(ACombo->currentText(), AText);
    }
    // Types into the row's value editor (a line edit, alone or beside its note button).
    static void TypeValue(QTableWidget* AGrid, int ARow, const QString& AText) {
        QWidget* cell = AGrid->cellWidget(ARow, TfrmFilterAgend::colValue);
        ASSERT_NE(cell, nullptr);
        auto* editor = qobject_cast<QLineEdit*>(cell);
        // When the cell widget is a container, the cast gives null and the line edit is looked up
        // among its children.
        if (!editor) editor = cell->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << cell->metaObject()->className();
        editor->setFocus();
        // Selecting the old text makes the first typed key replace it. The closing Tab moves the
        // focus on, as when a user leaves the field.
        editor->selectAll();
        QTest::keyClicks(editor, AText);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    static QStringList Items(QComboBox* ACombo) {
        QStringList out;
        for (int i = 0; i < ACombo->count(); ++i)
            out << ACombo->itemText(i);
        return out;
    }
    // Counts the rows that a condition accepts. The derived table carries the alias VudodIrudi
    // because stored conditions prefix their columns with it, as in " VudodIrudi.usgType = 1 ";
    // plain column names work too. The two-argument arg fills both places in one pass, so a
    // percent sign in the condition, as in LIKE 'te%', is not taken for a place marker.
    int CountWhere(const QString& ACondition) {
        return DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM (%1) VudodIrudi WHERE %2").arg(kStatement, ACondition));
    }

    // Texts of the prompts in the order they came. Tests clear it between steps so that its size
    // counts the messages of one step.
    QStringList prompts;

private:
    TkvPrompter m_previous;
};

// Follows one filter through its whole life. Later steps use what earlier ones left behind: the
// saved id feeds the store, the loaded rows feed the parameter dialog, and the copy needs the
// saved original.
TEST_F(FilterEditor, CreateSaveApplyCopyAndDelete) {
    TfrmFilterAgend editor(1, kObject, kStatement, Columns(), mainWindow);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.cboFilters->count(), 0);
    // The name dialog: one row per active language, the name typed into the first one.
    QTimer::singleShot(0, [&] {
        // Runs in the event loop of the name dialog, which the click on spbAdd opens below. A
        // failing ASSERT leaves this lambda only, not the test.
        auto* names = qobject_cast<TfrmFilterEdit*>(QApplication::activeModalWidget());
        ASSERT_NE(names, nullptr);
        ASSERT_GE(names->grdLang->rowCount(), 1);
        names->grdLang->setCurrentCell(0, 1);
        names->grdLang->setFocus();
        // F2 is Qt's edit key: it opens the item editor on the current cell, and indexWidget then
        // returns that editor.
        QTest::keyClick(names->grdLang, Qt::Key_F2);
        auto* cell = qobject_cast<QLineEdit*>(names->grdLang->indexWidget(names->grdLang->currentIndex()));
        ASSERT_NE(cell, nullptr);
        QTest::keyClicks(cell, QStringLiteral("Testers"));
        // Tab makes the item delegate write the text into the model. Without it accept() could run
        // while the name is still only in the open editor.
        QTest::keyClick(cell, Qt::Key_Tab);
        Screenshot(names, QStringLiteral("tools_filter_name"));
        names->accept();
    });
    // Returns only after the queued lambda has accepted the name dialog, so the new filter can be
    // checked at once.
    QTest::mouseClick(editor.spbAdd, Qt::LeftButton);
    ASSERT_EQ(editor.cboFilters->count(), 1);
    EXPECT_EQ(editor.cboFilters->currentText(), QStringLiteral("Testers"));
    auto* grid = editor.grdFilter;
    auto* newRow = editor.findChild<QPushButton*>(QStringLiteral("btnNewRow"));
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(newRow, Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 4);
    // Login LIKE (asked) AND Type = (asked) AND Administrator = (asked) AND Changed >= (asked)
    Choose(Combo(grid, 0, TfrmFilterAgend::colOperator), QStringLiteral("LIKE"));
    TypeValue(grid, 0, QStringLiteral("te*"));
    Choose(Combo(grid, 1, TfrmFilterAgend::colColumn), QStringLiteral("Type"));
    Choose(Combo(grid, 2, TfrmFilterAgend::colColumn), QStringLiteral("Administrator"));
    // Choosing another column replaces the value editor. A Boolean column gets a check box, and
    // its operator list has no LIKE.
    ASSERT_NE(qobject_cast<QCheckBox*>(grid->cellWidget(2, TfrmFilterAgend::colValue)), nullptr);
    EXPECT_FALSE(Items(Combo(grid, 2, TfrmFilterAgend::colOperator)).contains(QStringLiteral("LIKE")));
    Choose(Combo(grid, 3, TfrmFilterAgend::colColumn), QStringLiteral("Changed"));
    Choose(Combo(grid, 3, TfrmFilterAgend::colOperator), QStringLiteral(">="));
    ASSERT_NE(qobject_cast<QDateTimeEdit*>(grid->cellWidget(3, TfrmFilterAgend::colValue)), nullptr);
    for (int i = 0; i < 4; ++i) {
        // The row operator joins a row to the one after it, so the last of the four rows gets
        // none.
        if (i < 3) Choose(Combo(grid, i, TfrmFilterAgend::colRowOper), QStringLiteral("AND"));
        // A check box reacts only to clicks on its indicator or label. A click without a position
        // goes to the middle of the widget, which can miss both in a wide cell, hence the point
        // near the left edge.
        QTest::mouseClick(qobject_cast<QCheckBox*>(grid->cellWidget(i, TfrmFilterAgend::colAsk)),
                          Qt::LeftButton, {}, QPoint(6, 8));
    }
    EXPECT_TRUE(editor.btnSave->isEnabled());
    QTest::qWait(20);
    Screenshot(&editor, QStringLiteral("tools_filter_editor"));
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    // Still true after a successful save, so Changed() does not mean that edits are waiting to be
    // saved.
    ASSERT_TRUE(editor.Changed());
    const QString id = editor.CurrentFilterID();
    ASSERT_FALSE(id.isEmpty());

    // Applying: the asked rows come to the parameter dialog with an editor of their type.
    FilterStore store(DB(), app.get());
    // Reads through a store of its own, so the checks see what reached the database and not the
    // editor's state.
    const QList<SavedFilter> listed = store.LoadFilters(kObject);
    ASSERT_EQ(listed.size(), 1);
    const QList<FilterRow> rows = store.LoadRows(id);
    // The third argument can collect messages about skipped rows; null means that they are not
    // wanted. All four rows were marked as asked, so four values must come back.
    QList<AskedValue> values = AskedRowsOf(rows, Columns(), nullptr);
    ASSERT_EQ(values.size(), 4);
    TfrmFilterDialog dialog(values, mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Editor(i) follows the order of the values: text gets a line edit, an integer a spin box, a
    // Boolean a check box and a date a date-time editor.
    ASSERT_NE(qobject_cast<QLineEdit*>(dialog.Editor(0)), nullptr);
    ASSERT_NE(qobject_cast<QSpinBox*>(dialog.Editor(1)), nullptr);
    ASSERT_NE(qobject_cast<QCheckBox*>(dialog.Editor(2)), nullptr);
    ASSERT_NE(qobject_cast<QDateTimeEdit*>(dialog.Editor(3)), nullptr);
    auto* login = qobject_cast<QLineEdit*>(dialog.Editor(0));
    login->selectAll();
    QTest::keyClicks(login, QStringLiteral("te*"));
    auto* type = qobject_cast<QSpinBox*>(dialog.Editor(1));
    type->selectAll();
    QTest::keyClicks(type, QStringLiteral("1"));
    auto* admin = qobject_cast<QCheckBox*>(dialog.Editor(2));
    // Two conditional clicks reach Unchecked from any state. A three-state box goes from partly
    // checked to checked to unchecked, which takes both; a checked box needs one, and the second
    // condition then skips its click.
    if (admin->checkState() != Qt::Unchecked) QTest::mouseClick(admin, Qt::LeftButton, {}, QPoint(6, 8));
    if (admin->checkState() != Qt::Unchecked) QTest::mouseClick(admin, Qt::LeftButton, {}, QPoint(6, 8));
    auto* changed = qobject_cast<QDateTimeEdit*>(dialog.Editor(3));
    // Early enough that Changed >= 2000-01-01 should exclude none of the expected users. That is
    // why the comparison below leaves this column out.
    changed->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    Screenshot(&dialog, QStringLiteral("tools_filter_parameters"));
    values = dialog.Values();
    const QString applied = ApplyAskedValues(listed[0].Condition, values, DB());
    // Compares with the same condition written by hand: the answer te* has to act as 'te%', the
    // type as 1 and the unchecked box as 0. The check for at least one row rules out that both
    // counts agree only because they are zero.
    EXPECT_EQ(CountWhere(applied),
              CountWhere(QStringLiteral("usgLoginName LIKE 'te%' AND usgType=1 AND usgAdmin=0")))
        << applied.toStdString();
    EXPECT_GE(CountWhere(applied), 1);

    // Copy and delete through the buttons.
    QTest::mouseClick(editor.spbCopy, Qt::LeftButton);
    EXPECT_EQ(editor.cboFilters->count(), 2);
    EXPECT_EQ(editor.cboFilters->currentText(), QStringLiteral("Testers Copy"));
    // The copy has become the current filter with rows of its own. The delete click that follows
    // therefore starts from the copy, and one filter remains.
    const QString copyID = editor.CurrentFilterID();
    EXPECT_EQ(store.LoadRows(copyID).size(), 4);
    QTest::mouseClick(editor.spbDel, Qt::LeftButton);
    EXPECT_EQ(editor.cboFilters->count(), 1);
    EXPECT_EQ(store.LoadFilters(kObject).size(), 1);
}

TEST_F(FilterEditor, DamagedStoredFilterGivesAMessageAndStaysUsable) {
    FilterStore store(DB(), app.get());
    // The members are filled by position, so this list must follow the declaration order of
    // SavedFilter. The condition names usgGone, which is not in Columns().
    SavedFilter f{GuidWithoutDashes(),
                  kObject,
                  1,
                  {},
                  false,
                  false,
                  QStringLiteral(" VudodIrudi.usgGone = 1 "),
                  {},
                  {}};
    FilterRow gone;
    gone.Column = QStringLiteral("usgGone");
    gone.Operator = QStringLiteral("=");
    gone.ValueText = QStringLiteral("1");
    QList<FilterRow> rows = {gone};
    QString error;
    // Save accepts a row whose column is unknown, so the fault can be stored without raw SQL. The
    // names are given per language id.
    ASSERT_TRUE(store.Save(f, rows, {{1033, QStringLiteral("Damaged")}}, &error)) << error.toStdString();

    TfrmFilterAgend editor(1, kObject, kStatement, Columns(), mainWindow);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.SelectFilter(f.ID);
    ASSERT_EQ(editor.grdFilter->rowCount(), 1);
    // The row is kept and its column is shown as missing, so the user can see what to replace.
    EXPECT_TRUE(Combo(editor.grdFilter, 0, TfrmFilterAgend::colColumn)
                    ->currentText()
                    .contains(QStringLiteral("missing")));
    EXPECT_FALSE(editor.TestFilter());
    // An ASSERT, because the next lines read prompts[0], which must exist.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Error in filter: ")));
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("usgGone")));
    // The user replaces the column and the filter saves.
    Choose(Combo(editor.grdFilter, 0, TfrmFilterAgend::colColumn), QStringLiteral("Type"));
    EXPECT_TRUE(editor.TestFilter());
    EXPECT_TRUE(editor.SaveFilter());
    // The value 1 survived the change of column and is written without quotes, because Type is an
    // integer. value(0) gives an empty filter when the list is empty, so the comparison fails
    // instead of reading past the end.
    EXPECT_EQ(store.LoadFilters(kObject).value(0).Condition, QStringLiteral(" VudodIrudi.usgType = 1 "));

    // A phrase that would cut the statement is refused with a message; nothing is stored.
    prompts.clear();
    Choose(Combo(editor.grdFilter, 0, TfrmFilterAgend::colValueType), QStringLiteral("Phrase"));
    TypeValue(editor.grdFilter, 0, QStringLiteral("1; DELETE FROM _Filters --"));
    // Makes sure that the typed text arrived in the cell; otherwise the refusal below could have
    // another cause.
    ASSERT_EQ(editor.grdFilter->item(0, TfrmFilterAgend::colValue)->text(),
              QStringLiteral("1; DELETE FROM _Filters --"));
    EXPECT_FALSE(editor.TestFilter());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("phrase"))) << prompts[0].toStdString();
    // The stored condition is still the one from the save above.
    EXPECT_EQ(store.LoadFilters(kObject).value(0).Condition, QStringLiteral(" VudodIrudi.usgType = 1 "));
}

// A public filter may be the default only with the right and when its group has no other one.
TEST_F(FilterEditor, OnePublicDefaultPerGroup) {
    const QString group = QStringLiteral("F0000000000000000000000000000002");
    // Stores a filter that is already the public default of this group, under an id other than the
    // one the dialogs below are opened with.
    Exec(QStringLiteral(
             "INSERT INTO _Filters (fltID,fltObjectID,fltType,flt_usgID,fltPublic,fltDefault,fltFilter,"
             "flt_otgID,fltValid) VALUES ('F1000000000000000000000000000001','%1',1,'%2',1,1,' ','%3',1)")
             .arg(kObject, kvtest::kUser, group));
    TfrmFilterEdit dialog(QStringLiteral("F1000000000000000000000000000002"), kObject, group, mainWindow);
    EXPECT_TRUE(dialog.CanBeDefault()); // not public: free
    // CanBeDefault follows the check box at once; nothing has to be saved first.
    dialog.chbPublic->setChecked(true);
    EXPECT_FALSE(dialog.CanBeDefault()); // the group has its default
    // The same filter id in another group, which has no default yet, so being public does not
    // stand in the way.
    TfrmFilterEdit other(QStringLiteral("F1000000000000000000000000000002"), kObject,
                         QStringLiteral("F0000000000000000000000000000003"), mainWindow);
    other.chbPublic->setChecked(true);
    EXPECT_TRUE(other.CanBeDefault());
    // The dialog already exists when the right is taken away, so the right has to be looked up at
    // each call and not kept from construction.
    app->RightLevels.insert(TfrmFilterEdit::kDefaultFilterRight, 0);
    EXPECT_FALSE(other.CanBeDefault()); // without the right
}

// Each row gets the editor and the operators of its column and value type: variables by type,
// values offered by a stored list, a default-value command in "Value SQL"; all of it is stored.
TEST_F(FilterEditor, RowEditorsFollowTypeAndValueKind) {
    const QString list = QStringLiteral("5E000000000000000000000000000001");
    // The command returns usgLoginName as the key to store and usgName as the text to show. Both
    // the value list and the default-value choice below use it.
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcListFields,sqcValid,sqcList) VALUES "
             "('%1','SELECT usgLoginName,usgName FROM _UsersGroups WHERE usgType=1','usgLoginName',"
             "'usgName',1,1)")
             .arg(list));
    // Gives the command the caption "Users", under which the "Value SQL" combo offers it.
    AddText(24, 1033, list, QStringLiteral("Users"));
    FilterStore store(DB(), app.get());
    SavedFilter f{GuidWithoutDashes(), kObject, 1, {}, false, false, QString(), {}, {}};
    FilterRow byList;
    byList.Row = 1;
    byList.Column = QStringLiteral("usgLoginName");
    byList.Operator = QStringLiteral("=");
    // With this value type the row takes its value from the list of ListCommandID.
    byList.ValueType = 2;
    byList.ListCommandID = list;
    QList<FilterRow> rows = {byList};
    QString error;
    ASSERT_TRUE(store.Save(f, rows, {{1033, QStringLiteral("Typed")}}, &error)) << error.toStdString();

    TfrmFilterAgend editor(1, kObject, kStatement, Columns(), mainWindow);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.SelectFilter(f.ID);
    QTableWidget* grid = editor.grdFilter;
    ASSERT_EQ(grid->rowCount(), 1);
    // The list row offers the names the command returns and stores the chosen key.
    auto* values =
        grid->cellWidget(0, TfrmFilterAgend::colValue)->findChild<QComboBox*>(QStringLiteral("cboRowList"));
    ASSERT_NE(values, nullptr);
    Choose(values, QStringLiteral("Administrator"));
    // The combo shows the name, while the table item in the same cell holds the key:
    // "Administrator" is chosen and "admin" is stored.
    EXPECT_EQ(grid->item(0, TfrmFilterAgend::colValue)->text(), QStringLiteral("admin"));
    auto* valueSQL = grid->cellWidget(0, TfrmFilterAgend::colValueSQL)->findChild<QComboBox*>();
    ASSERT_NE(valueSQL, nullptr);
    Choose(valueSQL, QStringLiteral("Users"));

    // Variables by column type; the operators of a phrase include IN.
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnNewRow")), Qt::LeftButton);
    // Row 0 was the last row until now. With a second one below, it needs an operator to join
    // them.
    Choose(Combo(grid, 0, TfrmFilterAgend::colRowOper), QStringLiteral("AND"));
    Choose(Combo(grid, 1, TfrmFilterAgend::colColumn), QStringLiteral("Changed"));
    Choose(Combo(grid, 1, TfrmFilterAgend::colValueType), QStringLiteral("Variable"));
    auto* variables = qobject_cast<QComboBox*>(grid->cellWidget(1, TfrmFilterAgend::colValue));
    ASSERT_NE(variables, nullptr);
    // The inner parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(Items(variables), (QStringList{"#NOW#", "#DATE#", "#DATE+1#"}));
    Choose(Combo(grid, 1, TfrmFilterAgend::colColumn), QStringLiteral("Login"));
    // Fetched again, because the change from a date column to a text column gives the cell a new
    // list of variables and the old pointer may be stale.
    variables = qobject_cast<QComboBox*>(grid->cellWidget(1, TfrmFilterAgend::colValue));
    EXPECT_EQ(Items(variables), (QStringList{"#USERNAME#", "#USERFULLNAME#"}));
    EXPECT_FALSE(Items(Combo(grid, 1, TfrmFilterAgend::colOperator)).contains(QStringLiteral("IN")));
    Choose(Combo(grid, 1, TfrmFilterAgend::colValueType), QStringLiteral("Phrase"));
    EXPECT_TRUE(Items(Combo(grid, 1, TfrmFilterAgend::colOperator)).contains(QStringLiteral("NOT IN")));
    // Enters a value first, so that the switch to IS NOT NULL has something to clear.
    Choose(Combo(grid, 1, TfrmFilterAgend::colValueType), QStringLiteral("Constant"));
    TypeValue(grid, 1, QStringLiteral("gone"));
    // IS NULL takes no value: the editor is disabled and the value cleared.
    Choose(Combo(grid, 1, TfrmFilterAgend::colOperator), QStringLiteral("IS NOT NULL"));
    EXPECT_FALSE(grid->cellWidget(1, TfrmFilterAgend::colValue)->isEnabled());
    EXPECT_TRUE(grid->item(1, TfrmFilterAgend::colValue)->text().isEmpty());
    QTest::qWait(20); // the view places replaced editors on its next layout
    Screenshot(&editor, QStringLiteral("tools_filter_editor_rows"));
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();

    const QList<FilterRow> saved = store.LoadRows(f.ID);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].ValueText, QStringLiteral("admin"));
    EXPECT_EQ(saved[0].ListCommandID, list);
    EXPECT_EQ(saved[0].DefaultCommandID, list);
    EXPECT_EQ(saved[1].Operator, QStringLiteral("IS NOT NULL"));
    EXPECT_TRUE(saved[1].ValueText.isEmpty());
    const QString condition = store.LoadFilters(kObject).value(0).Condition;
    // The second row adds usgLoginName IS NOT NULL, which holds for every row whose login is
    // 'admin'. The count must therefore equal that of the first row alone.
    EXPECT_EQ(CountWhere(condition), CountWhere(QStringLiteral("usgLoginName='admin'")))
        << condition.toStdString();
}

// Report filters work on the report's default dataset (its test values filled in): the columns
// are its fields with a control row in the report's form; a report without one gives a message.
TEST_F(FilterEditor, ReportFiltersUseTheReportsDefaultDataset) {
    const QString report = QStringLiteral("A1000000000000000000000000000001");
    // Only two fields get a control, and only the first gets a caption text. usgType must
    // therefore appear under its field name, and usgName, which the statement below also returns,
    // must not be offered.
    const QString form = AddForm(QStringLiteral("frmReportTest"));
    AddText(4, 1033, AddControl(form, QStringLiteral("usgLoginName")), QStringLiteral("Login"));
    AddControl(form, QStringLiteral("usgType"));
    Exec(QStringLiteral("INSERT INTO _Reports (repID,rep_frmID) VALUES ('%1','%2')").arg(report, form));
    // No dataset is linked to the report yet, so the call returns false after one message and no
    // timer is needed to close an editor.
    EXPECT_FALSE(ShowReportFilterAgenda(report, QString(), mainWindow));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("Default SQL query for report dataset wasn't defined."));
    prompts.clear();

    // The statement contains the parameter #Skip#, and the default 'Skip=9' gives it a value,
    // making the test condition usgType<>9.
    Exec(QStringLiteral(
        "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcDefParams,sqcValid,sqcList) VALUES "
        "('5E000000000000000000000000000002','SELECT usgLoginName,usgType,usgName FROM _UsersGroups "
        "WHERE usgType<>#Skip#','Skip=9',1,0)"));
    Exec(QStringLiteral(
        "INSERT INTO _DataSets (dstID,dstName,dstType,dst_sqcID,dstValid) VALUES "
        "('D1000000000000000000000000000001','ReportData',2,'5E000000000000000000000000000002',1)"));
    // Links the dataset to the report and marks it as the default, the part whose absence gave the
    // message above.
    Exec(QStringLiteral(
             "INSERT INTO _Reports2DataSets (rep2dst_repID,rep2dst_dstID,rep2dstDefault,rep2dstValid) "
             "VALUES ('%1','D1000000000000000000000000000001',1,1)")
             .arg(report));
    QStringList offered;
    // Queued before ShowReportFilterAgenda, which does not return until its modal editor closes.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmFilterAgend*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        // Creates the filter directly, so no name dialog opens on top of the modal editor.
        editor->CreateFilter({{1033, QStringLiteral("Report users")}}, false, false);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnNewRow")), Qt::LeftButton);
        // Copied out while the editor still exists; the comparison follows after it has closed.
        offered = Items(Combo(editor->grdFilter, 0, TfrmFilterAgend::colColumn));
        Choose(Combo(editor->grdFilter, 0, TfrmFilterAgend::colColumn), QStringLiteral("usgType"));
        TypeValue(editor->grdFilter, 0, QStringLiteral("1"));
        QTest::mouseClick(editor->btnSave, Qt::LeftButton);
        // Closes the editor after the save. The filter stays stored, and the call still returns
        // true.
        editor->reject();
    });
    EXPECT_TRUE(ShowReportFilterAgenda(report, QString(), mainWindow));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Login"), QStringLiteral("usgType")}));
    // Report filters are stored under the report's id with type 2. arg leaves the doubled percent
    // signs as they are, and in LIKE two wildcards in a row match the same as one.
    EXPECT_EQ(DB()->QueryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM _Filters WHERE fltObjectID='%1' AND fltType=2 AND "
                                 "fltFilter LIKE '%%usgType = 1%%'")
                      .arg(report)),
              1);
}

// A look-up column offers the look-up's own list and stores the chosen key.
TEST_F(FilterEditor, LookupColumnOffersItsList) {
    QList<FilterColumn> columns = Columns();
    columns << FilterColumn{QStringLiteral("usg_lngID"), QStringLiteral("Language"),
                            kvdata::FieldType::Integer, QStringLiteral("usg_lngID")};
    // Declared before the editor and therefore destroyed after it, so the dataset behind the list
    // outlives the grid that uses it.
    TkvDataSet languages(QStringLiteral("SELECT lngID,lngLangCode FROM _Language"), QStringLiteral("lngID"),
                         false, 0, QString(), true);
    TfrmFilterAgend editor(1, kObject, kStatement, columns, mainWindow);
    // The key of the map is the field name in lower case, usg_lngid for usg_lngID. The entry names
    // the source dataset, its key field and the field to show.
    editor.SetLookupLists(
        {{QStringLiteral("usg_lngid"),
          {languages.GetDataSet(), QStringLiteral("lngID"), QStringLiteral("lngLangCode")}}});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.CreateFilter({{1033, QStringLiteral("Czech users")}}, false, false);
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnNewRow")), Qt::LeftButton);
    Choose(Combo(editor.grdFilter, 0, TfrmFilterAgend::colColumn), QStringLiteral("Language"));
    EXPECT_FALSE(
        Items(Combo(editor.grdFilter, 0, TfrmFilterAgend::colOperator)).contains(QStringLiteral("LIKE")));
    auto* list = qobject_cast<QComboBox*>(editor.grdFilter->cellWidget(0, TfrmFilterAgend::colValue));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Items(list).contains(QStringLiteral("CSY")));
    Choose(list, QStringLiteral("CSY"));
    // The list shows the code CSY, but the cell keeps its key 1029. The condition below then uses
    // that key as a plain number.
    EXPECT_EQ(editor.grdFilter->item(0, TfrmFilterAgend::colValue)->text(), QStringLiteral("1029"));
    QTest::qWait(20);
    Screenshot(&editor, QStringLiteral("tools_filter_editor_lookup"));
    QTest::mouseClick(editor.btnSave, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('\n').toStdString();
    FilterStore store(DB(), app.get());
    EXPECT_EQ(store.LoadFilters(kObject).value(0).Condition, QStringLiteral(" VudodIrudi.usg_lngID = 1029 "));
    // Asked, the same row offers the look-up's list.
    FilterRow asked = store.LoadRows(editor.CurrentFilterID()).value(0);
    // Changes only the copy in memory; the stored row remains a fixed one.
    asked.Ask = true;
    const QHash<QString, FilterLookupList> lookups = {
        {QStringLiteral("usg_lngid"),
         {languages.GetDataSet(), QStringLiteral("lngID"), QStringLiteral("lngLangCode")}}};
    const QList<AskedValue> values = AskedRowsOf({asked}, columns, nullptr, &lookups);
    ASSERT_EQ(values.size(), 1);
    // Each choice pairs the key with its shown text, and the key is compared here as text, "1029".
    EXPECT_TRUE(
        values[0].Choices.contains(qMakePair(QVariant(QStringLiteral("1029")), QStringLiteral("CSY"))));
}

// The columns a filter may name: the fields with a control row in the form view, captioned by the
// control text, sorted by caption; a look-up field is filtered over its key field and brings its list.
TEST_F(FilterEditor, AllowedColumnsAreTheFieldsWithControls) {
    const QString form = AddForm(QStringLiteral("frmColumnsTest"));
    AddText(4, 1033, AddControl(form, QStringLiteral("usgLoginName")), QStringLiteral("Login"));
    AddText(4, 1033, AddControl(form, QStringLiteral("Language")), QStringLiteral("Language"));
    AddControl(form, QStringLiteral("usgType"));
    TkvDataSet languages(QStringLiteral("SELECT lngID,lngLangCode FROM _Language"), QStringLiteral("lngID"),
                         false, 0, QString(), true);
    TkvDataSet users(QStringLiteral("SELECT usgID,usgLoginName,usg_lngID,usgType FROM _UsersGroups"),
                     QStringLiteral("usgID"), false, 0, QString(), true);
    // Language is a look-up field: usg_lngID in users is matched with lngID in languages, and
    // lngLangCode is shown.
    users.AddLookup(QStringLiteral("Language"), QStringLiteral("usg_lngID"), &languages,
                    QStringLiteral("lngLangCode"), QStringLiteral("lngID"));
    users.GetDataSet()->open();
    QHash<QString, FilterLookupList> lookups;
    const QList<FilterColumn> columns = AllowedColumns(&users, form, QString(), &lookups);
    QStringList captions;
    for (const FilterColumn& c : columns)
        captions << c.Caption;
    // usgType has no caption text and appears under its field name. usgID is in the dataset but
    // has no control, so it is left out.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Language"), QStringLiteral("Login"), QStringLiteral("usgType")}));
    ASSERT_EQ(columns.size(), 3);
    // The caption is that of the look-up field, but the filter compares its key field. The map
    // holds the list under the lower-case name, and its KeyField is the key on the languages side.
    EXPECT_EQ(columns[0].LookupKeyField, QStringLiteral("usg_lngID"));
    ASSERT_TRUE(lookups.contains(QStringLiteral("language")));
    EXPECT_EQ(lookups.value(QStringLiteral("language")).KeyField, QStringLiteral("lngID"));
    EXPECT_EQ(columns[2].Type, kvdata::FieldType::Integer);
}

// An asked list row offers its command's values; its default-value command proposes the first.
TEST_F(FilterEditor, AskedListRowOffersTheListAndItsDefault) {
    const QString list = QStringLiteral("5E000000000000000000000000000011");
    const QString proposal = QStringLiteral("5E000000000000000000000000000012");
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcListFields,sqcValid,sqcList) VALUES "
             "('%1','SELECT usgLoginName,usgName FROM _UsersGroups WHERE usgType=1','usgLoginName',"
             "'usgName',1,1)")
             .arg(list));
    // The doubled quotes become a quoted SQL literal, so the command returns one row whose only
    // value is admin.
    Exec(QStringLiteral("INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcValid,sqcList) VALUES "
                        "('%1','SELECT ''admin'' AS x','x',1,1)")
             .arg(proposal));
    FilterRow row;
    row.Row = 1;
    row.Column = QStringLiteral("usgLoginName");
    row.Operator = QStringLiteral("=");
    row.ValueType = 2;
    row.ListCommandID = list;
    // ValueText stays empty, so the proposed value has to come from this command.
    row.DefaultCommandID = proposal;
    row.Ask = true;
    QList<AskedValue> values = AskedRowsOf({row}, Columns(), nullptr);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].Value.toString(), QStringLiteral("admin"));
    EXPECT_TRUE(values[0].Choices.contains(
        qMakePair(QVariant(QStringLiteral("admin")), QStringLiteral("Administrator"))));
    TfrmFilterDialog dialog(values, mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* combo = qobject_cast<QComboBox*>(dialog.Editor(0));
    ASSERT_NE(combo, nullptr);
    // The proposal is the key admin, and the dialog shows the name that belongs to it.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Administrator"));
    Screenshot(&dialog, QStringLiteral("tools_filter_parameters_list"));
    values = dialog.Values();
    // The row number forms the placeholder: Row = 1 is answered through #Row1#. The count of 1
    // shows that the key was put in and not the shown name.
    EXPECT_EQ(
        CountWhere(ApplyAskedValues(QStringLiteral(" VudodIrudi.usgLoginName = #Row1# "), values, DB())), 1);
}

// A variable on a look-up column asks with the current user proposed.
TEST_F(FilterEditor, AskedUserVariableProposesTheCurrentUser) {
    FilterRow row;
    row.Row = 2;
    row.Column = QStringLiteral("usgID");
    row.Operator = QStringLiteral("=");
    row.ValueType = 1;
    // Value type 1 marks a variable. AskedRowsOf must return the id of the current user in its
    // place, not the text #USERID#.
    row.ValueText = QStringLiteral("#USERID#");
    row.Ask = true;
    // The shared Columns() has no usgID, so the test supplies its own list, with the column as its
    // own look-up key field.
    const QList<FilterColumn> columns = {{QStringLiteral("usgID"), QStringLiteral("User"),
                                          kvdata::FieldType::String, QStringLiteral("usgID")}};
    const QList<AskedValue> values = AskedRowsOf({row}, columns, nullptr);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].Value.toString(), kvtest::kUser);
}

} // namespace
