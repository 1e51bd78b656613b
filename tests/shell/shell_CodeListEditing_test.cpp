// A code list edited as its user does: the form's tool bar buttons, the keys of the grid and of
// the commands, typing into cells; each refusal says once what is wrong and keeps the row.
#include "shell_AdminWindowTest.h"

#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;

namespace {

class ShellCodeListEditing : public AdminWindowTest {
protected:
    ShellCodeListEditing() : AdminWindowTest(true) {}
    // Opens a code list from its menu entry.
    kv::TfrmSingleGrid* Open(const QString& AAction, const QString& AForm) {
        main->ExecuteAction(AAction);
        QApplication::processEvents();
        auto* form = qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(AForm));
        if (form) {
            form->View()->setFocus();
            QApplication::processEvents();
        }
        return form;
    }
    // The tool button of a record command on the form's bar.
    static QToolButton* Button(kv::TfrmSingleGrid* AForm, const char* AAction) {
        auto* bar = AForm->findChild<QToolBar*>();
        if (!bar) return nullptr;
        for (QAction* a : bar->actions())
            if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AAction))
                return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    static void Click(kv::TfrmSingleGrid* AForm, const char* AAction) {
        QToolButton* button = Button(AForm, AAction);
        ASSERT_NE(button, nullptr) << AAction;
        ASSERT_TRUE(button->isEnabled()) << AAction;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Focuses the cell of AField in the focused row with a click, as the user does.
    static void ClickCell(kv::TfrmSingleGrid* AForm, const QString& AField, int ARow = -1) {
        kv::TkvGridDBTableView* view = AForm->View();
        const int row = ARow < 0 ? view->focusedRow() : ARow;
        kvgrid::GridColumn* column = nullptr;
        for (int i = 0; i < view->columnCount(); ++i)
            if (view->column(i)->fieldName().compare(AField, Qt::CaseInsensitive) == 0)
                column = view->column(i);
        ASSERT_NE(column, nullptr) << AField.toStdString();
        const QPoint at = view->cellRect(row, column).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Types into the focused cell (the first key opens the editor) and ends the edit with Enter.
    static void TypeIntoCell(kv::TfrmSingleGrid* AForm, const QString& AText) {
        kv::TkvGridDBTableView* view = AForm->View();
        QTest::keyClicks(view, AText.left(1));
        QWidget* editor = view->activeEditor();
        ASSERT_NE(editor, nullptr);
        QWidget* target = editor->focusProxy() ? editor->focusProxy() : editor;
        if (auto* line = target->findChild<QLineEdit*>(); line && !qobject_cast<QLineEdit*>(target))
            target = line;
        QTest::keyClicks(target, AText.mid(1));
    }
    static void EndEdit(kv::TfrmSingleGrid* AForm) {
        if (QWidget* editor = AForm->View()->activeEditor()) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
            QTest::keyClick(target, Qt::Key_Return);
        }
        QApplication::processEvents();
    }
    int Rows(const QString& ATable) { return CountRows(db, ATable); }
    // The stored name of a unit, read through the program's connection.
    static QString UomName(int AId) {
        std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(
            QStringLiteral(
                "SELECT L.lntShortText FROM UOM U INNER JOIN _LangText L ON L.lntObjectID=U.uomLangTextId "
                "AND L.lnt_obtID=109 AND L.lnt_lngID=1033 WHERE U.uomId=%1")
                .arg(AId),
            false, true));
        ds->open();
        return ds->eof() ? QString() : ds->field(0)->asString();
    }
    static kvgrid::GridColumn* ColumnOf(kv::TfrmSingleGrid* AForm, const QString& AField) {
        kv::TkvGridDBTableView* view = AForm->View();
        for (int i = 0; i < view->columnCount(); ++i)
            if (view->column(i)->fieldName().compare(AField, Qt::CaseInsensitive) == 0)
                return view->column(i);
        return nullptr;
    }
    // The view row of the unit with that number; -1 when none.
    static int RowOf(kv::TfrmSingleGrid* AForm, int AId) {
        kv::TkvGridDBTableView* view = AForm->View();
        kvgrid::GridColumn* number = ColumnOf(AForm, QStringLiteral("uomId"));
        for (int r = 0; r < view->rowCount(); ++r)
            if (view->cellText(r, number) == QString::number(AId)) return r;
        return -1;
    }
    void Shot(const QString& AName) {
        QTest::qWait(20);
        Screenshot(main.get(), AName);
    }
};

TEST_F(ShellCodeListEditing, AUserAddsEditsAndDeletesRowsWithButtonsKeysAndTyping) {
    kv::TfrmSingleGrid* form = Open(QStringLiteral("actUOM"), QStringLiteral("frmUOM"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    kv::TkvGridDBTableView* view = form->View();
    kvdata::DataSet* ds = form->DataSet();
    const int before = Rows(QStringLiteral("UOM"));
    ASSERT_EQ(view->rowCount(), before);

    // New on the tool bar, then typing into the cells of the new row.
    Click(form, "actNew");
    ASSERT_TRUE(ds->isInserting());
    EXPECT_TRUE(Button(form, "actSave")->isEnabled());
    EXPECT_TRUE(Button(form, "actCancel")->isEnabled());
    EXPECT_EQ(view->focusedRow(), view->rowCount() - 1);
    // The number is given on saving: the next free one.
    QTest::keyClick(view, Qt::Key_Right);
    TypeIntoCell(form, QStringLiteral("kg"));
    EndEdit(form);
    QTest::keyClick(view, Qt::Key_Right);
    TypeIntoCell(form, QStringLiteral("Kilogram"));
    EndEdit(form);
    Shot(QStringLiteral("single_grid_adding"));
    Click(form, "actSave");
    EXPECT_FALSE(ds->isEditingOrInserting());
    EXPECT_EQ(Rows(QStringLiteral("UOM")), before + 1);
    EXPECT_EQ(UomName(14), QStringLiteral("Kilogram"));
    EXPECT_FALSE(Button(form, "actSave")->isEnabled());

    // F2 edits the focused cell; Ctrl+S saves.
    ClickCell(form, QStringLiteral("lntShortText"), RowOf(form, 2));
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_NE(view->activeEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hours"));
    EndEdit(form);
    Shot(QStringLiteral("single_grid_editing"));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(ds->isEditingOrInserting());
    EXPECT_EQ(UomName(2), QStringLiteral("Hours"));

    // A double click edits too; moving to the next row with its button saves the row.
    const int dayRow = RowOf(form, 7);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->cellRect(dayRow, ColumnOf(form, QStringLiteral("lntShortText"))).center());
    EXPECT_EQ(view->focusedRow(), dayRow);
    ASSERT_NE(view->activeEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Days"));
    EndEdit(form);
    EXPECT_TRUE(ds->isEditing());
    Click(form, "actNext");
    EXPECT_FALSE(ds->isEditingOrInserting());
    EXPECT_EQ(UomName(7), QStringLiteral("Days"));

    // Insert and Ctrl+N add a row; Cancel (after the question) and Esc give it up again.
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_TRUE(ds->isInserting());
    const int asked = int(prompts->texts.size());
    Click(form, "actCancel");
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(prompts->texts.mid(asked), QStringList{QStringLiteral("Do you want to cancel changes?")});
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(ds->isInserting());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(view->rowCount(), before + 1);

    // Delete (the tool bar button, then Ctrl+Del), each after the question.
    ClickCell(form, QStringLiteral("lntShortText"), RowOf(form, 14));
    Shot(QStringLiteral("single_grid_deleting"));
    Click(form, "actDelete");
    EXPECT_EQ(Rows(QStringLiteral("UOM")), before);
    EXPECT_EQ(view->rowCount(), before);
    EXPECT_TRUE(prompts->texts.contains(QStringLiteral("Do you want to delete this record?")));
    ClickCell(form, QStringLiteral("lntShortText"), RowOf(form, 13));
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Rows(QStringLiteral("UOM")), before - 1);
    EXPECT_EQ(RowOf(form, 13), -1);

    // The four navigation buttons.
    Click(form, "actFirst");
    Click(form, "actLast");
    EXPECT_EQ(view->focusedRow(), view->rowCount() - 1);
    EXPECT_FALSE(Button(form, "actLast")->isEnabled());
    Click(form, "actPrior");
    EXPECT_EQ(view->focusedRow(), view->rowCount() - 2);
    Click(form, "actFirst");
    EXPECT_EQ(view->focusedRow(), 0);
    EXPECT_FALSE(Button(form, "actFirst")->isEnabled());
    Click(form, "actNext");
    EXPECT_EQ(view->focusedRow(), 1);

    // "Edit in grid" locks the list (typing finds a row instead) and unlocks it again.
    Click(form, "actTreeState");
    EXPECT_FALSE(view->isEditing());
    EXPECT_FALSE(Button(form, "actNew")->isEnabled());
    EXPECT_FALSE(Button(form, "actDelete")->isEnabled());
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(ds->isInserting());
    Shot(QStringLiteral("single_grid_locked"));
    Click(form, "actTreeState");
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(Button(form, "actNew")->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Each refusal says once what is wrong and leaves the user's row as it was typed.
TEST_F(ShellCodeListEditing, ARefusedRowSaysOnceWhyAndKeepsTheUsersRow) {
    // Another record points to "pcs" (1): the database refuses to delete it.
    ExecSqlite(db, QStringLiteral("CREATE TRIGGER kv_test_uom_in_use BEFORE DELETE ON UOM WHEN OLD.uomId=1 "
                                  "BEGIN SELECT RAISE(ABORT, 'UOM 1 is in use'); END"));
    kv::TfrmSingleGrid* form = Open(QStringLiteral("actUOM"), QStringLiteral("frmUOM"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    kvdata::DataSet* ds = form->DataSet();
    const int before = Rows(QStringLiteral("UOM"));
    struct Case {
        const char* name;
        const char* number;  // typed into Number
        const char* message; // a part of the one message
    };
    const Case cases[] = {
        {"empty_required_field", "", "must have a value"},
        {"duplicate_key", "7", "same key already exists"},
    };
    // Letters never reach a number: the cell takes only what makes a number.
    ClickCell(form, QStringLiteral("uomId"), RowOf(form, 13));
    QTest::keyClick(form->View(), Qt::Key_F2);
    ASSERT_NE(form->View()->activeEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x1y4z"));
    Shot(QStringLiteral("single_grid_refused_letters_in_number"));
    EndEdit(form);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uomId")).asString(), QStringLiteral("14"));
    Click(form, "actCancel");
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uomId")).asString(), QStringLiteral("13"));
    EXPECT_TRUE(prompts->texts.filter(QStringLiteral("valid")).isEmpty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->texts.clear();
        // The number of "min" (13) is typed over.
        ClickCell(form, QStringLiteral("uomId"), RowOf(form, 13));
        QTest::keyClick(form->View(), Qt::Key_F2);
        ASSERT_NE(form->View()->activeEditor(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.number));
        EndEdit(form);
        if (form->View()->activeEditor() == nullptr && ds->isEditing()) Click(form, "actSave");
        Shot(QStringLiteral("single_grid_refused_") + QLatin1String(c.name));
        ASSERT_EQ(prompts->texts.size(), 1) << prompts->texts.join('\n').toStdString();
        EXPECT_TRUE(prompts->texts.first().contains(QLatin1String(c.message)))
            << prompts->texts.first().toStdString();
        // Nothing was saved; the user is still on the row with the number typed.
        EXPECT_TRUE(ds->isEditing());
        EXPECT_EQ(ds->fieldByName(QStringLiteral("uomId")).asString(), QLatin1String(c.number));
        EXPECT_EQ(UomName(13), QStringLiteral("Minute"));
        EXPECT_EQ(Rows(QStringLiteral("UOM")), before);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("lntShortCut")).asString(), QStringLiteral("min"));
        // The user gives the change up.
        if (form->View()->activeEditor()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (ds->isEditing()) Click(form, "actCancel");
        EXPECT_FALSE(ds->isEditingOrInserting());
        EXPECT_EQ(form->View()->cellText(RowOf(form, 13), ColumnOf(form, QStringLiteral("lntShortCut"))),
                  QStringLiteral("min"));
    }

    prompts->texts.clear();
    ClickCell(form, QStringLiteral("lntShortText"), RowOf(form, 1));
    Click(form, "actDelete");
    Shot(QStringLiteral("single_grid_refused_delete"));
    EXPECT_EQ(
        prompts->texts,
        (QStringList{QStringLiteral("Do you want to delete this record?"),
                     QStringLiteral("The record can't be deleted. Probably annother record points to it.")}));
    EXPECT_EQ(Rows(QStringLiteral("UOM")), before);
    EXPECT_NE(RowOf(form, 1), -1);
    EXPECT_EQ(form->View()->focusedRow(), RowOf(form, 1));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The number of a new unit: the one the user typed is saved as typed; left empty, the next free one.
TEST_F(ShellCodeListEditing, ANewUnitKeepsTheNumberTheUserTyped) {
    kv::TfrmSingleGrid* form = Open(QStringLiteral("actUOM"), QStringLiteral("frmUOM"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    kvdata::DataSet* ds = form->DataSet();
    const struct {
        const char* typed;
        const char* code;
        const char* name;
        int saved;
    } cases[] = {
        {"21", "kg", "Kilogram", 21},
        {"", "t", "Tonne", 22}, // the highest is 21 now
        {"15", "g", "Gram", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(form, "actNew");
        ASSERT_TRUE(ds->isInserting());
        ClickCell(form, QStringLiteral("uomId"));
        if (*c.typed) {
            TypeIntoCell(form, QString::fromLatin1(c.typed));
            EndEdit(form);
        }
        QTest::keyClick(form->View(), Qt::Key_Right);
        TypeIntoCell(form, QString::fromLatin1(c.code));
        EndEdit(form);
        QTest::keyClick(form->View(), Qt::Key_Right);
        TypeIntoCell(form, QString::fromLatin1(c.name));
        EndEdit(form);
        Shot(QStringLiteral("single_grid_typed_number_") + QLatin1String(c.code));
        Click(form, "actSave");
        EXPECT_FALSE(ds->isEditingOrInserting());
        EXPECT_EQ(UomName(c.saved), QLatin1String(c.name));
        EXPECT_NE(RowOf(form, c.saved), -1);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The conversions between units show both units by their code, whatever the user did before:
// the units' own list opened first, the list closed and opened again, refreshed, a new row given up.
TEST_F(ShellCodeListEditing, UnitConversionsShowTheirUnits) {
    ExecSqlite(db, QStringLiteral("INSERT INTO U2U (u2uId,u2u_uomId,u2uParent_uomId,u2uFactor) VALUES "
                                  "(1,13,2,60),(2,2,7,24)"));
    const QStringList expected{QStringLiteral("min|h"), QStringLiteral("h|d")};
    auto shown = [&](kv::TfrmSingleGrid* AForm, const char* AStep) {
        QStringList rows;
        kv::TkvGridDBTableView* view = AForm->View();
        kvgrid::GridColumn* unit = ColumnOf(AForm, QStringLiteral("u2u_uomLook"));
        kvgrid::GridColumn* parent = ColumnOf(AForm, QStringLiteral("u2u_uomParentLook"));
        for (int row = 0; unit && parent && row < view->rowCount(); ++row)
            rows << view->cellText(row, unit) + QLatin1Char('|') + view->cellText(row, parent);
        Shot(QStringLiteral("single_grid_unit_conversions_") + QLatin1String(AStep));
        return rows;
    };
    ASSERT_NE(Open(QStringLiteral("actUOM"), QStringLiteral("frmUOM")), nullptr);
    kv::TfrmSingleGrid* form = Open(QStringLiteral("actU2U"), QStringLiteral("frmU2U"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    EXPECT_EQ(shown(form, "opened"), expected);
    form->parentWidget()->close();
    QTest::qWait(50);
    form = Open(QStringLiteral("actU2U"), QStringLiteral("frmU2U"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown(form, "reopened"), expected);
    Click(form, "actRefresh");
    EXPECT_EQ(shown(form, "refreshed"), expected);
    Click(form, "actNew");
    QTest::keyClick(form->View(), Qt::Key_Escape);
    EXPECT_EQ(shown(form, "new_given_up"), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A click on a column header sorts the list, a second click turns the order round;
// the focused conversion stays the current record, and the conversions keep both units, whichever column the
// user sorts by (a unit's column sorts by the unit's code as shown).
TEST_F(ShellCodeListEditing, AHeaderClickSortsTheListAndKeepsItsLookupColumns) {
    ExecSqlite(db, QStringLiteral("INSERT INTO U2U (u2uId,u2u_uomId,u2uParent_uomId,u2uFactor) VALUES "
                                  "(1,13,2,60),(2,2,7,24),(3,7,2,0.5),(4,1,1,1)"));
    kv::TfrmSingleGrid* form = Open(QStringLiteral("actU2U"), QStringLiteral("frmU2U"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    kv::TkvGridDBTableView* view = form->View();
    const auto rows = [&] {
        QStringList shown;
        kvgrid::GridColumn* factor = ColumnOf(form, QStringLiteral("u2uFactor"));
        kvgrid::GridColumn* unit = ColumnOf(form, QStringLiteral("u2u_uomLook"));
        kvgrid::GridColumn* parent = ColumnOf(form, QStringLiteral("u2u_uomParentLook"));
        for (int row = 0; factor && unit && parent && row < view->rowCount(); ++row)
            shown << view->cellText(row, factor) + QLatin1Char(' ') + view->cellText(row, unit) +
                         QLatin1Char('|') + view->cellText(row, parent);
        return shown.join(QStringLiteral(", "));
    };
    const auto clickHeader = [&](const char* AField) {
        kvgrid::GridColumn* column = ColumnOf(form, QString::fromLatin1(AField));
        ASSERT_NE(column, nullptr) << AField;
        const QRect cell = view->cellRect(0, column);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.center().x(), cell.top() / 2));
        QApplication::processEvents();
    };
    Shot(QStringLiteral("single_grid_sort_opened"));
    struct Step {
        const char* field;
        const char* shot;
        const char* rows;
    } steps[] = {
        {"u2uFactor", "factor_up", "0.5 d|h, 1 pcs|pcs, 24 h|d, 60 min|h"},
        {"u2uFactor", "factor_down", "60 min|h, 24 h|d, 1 pcs|pcs, 0.5 d|h"},
        {"u2u_uomLook", "unit", "0.5 d|h, 24 h|d, 60 min|h, 1 pcs|pcs"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shot);
        clickHeader(s.field);
        EXPECT_EQ(rows().toStdString(), std::string(s.rows));
        // The focused row is the dataset's current record: the commands act on what is focused.
        EXPECT_EQ(view->cellText(view->focusedRow(), ColumnOf(form, QStringLiteral("u2uFactor"))),
                  form->DataSet()->fieldByName(QStringLiteral("u2uFactor")).asString());
        Shot(QStringLiteral("single_grid_sort_") + QLatin1String(s.shot));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
