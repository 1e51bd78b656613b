// The help form: the help text of a grid column and of a control found by its unprefixed name,
// help texts with quotes through several edit cycles, the properties page only for the write
// right of the form-controls editor.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/ui/kvButtons.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/dialogs/kvHelpForm.h"
#include "tests/forms/FormsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace kv;

namespace kvtest {

namespace {

// A form with a panel holding a prefixed editor, and a grid view with a named column.
struct HelpTestForm {
    // The names are what the tests turn on. The editor "pnlMainNote" carries its panel's name as a
    // prefix, so it has to be found under "Note" with parent pnlMain. The column "grdPartsparName"
    // is likewise its view's name followed by the field name, and is looked up as "parName".
    HelpTestForm() {
        form.setObjectName(QStringLiteral("frmHelpParts"));
        form.setWindowTitle(QStringLiteral("Spare parts"));
        auto* layout = new QVBoxLayout(&form);
        panel = new QWidget(&form);
        panel->setObjectName(QStringLiteral("pnlMain"));
        layout->addWidget(panel);
        note = new QLineEdit(panel);
        note->setObjectName(QStringLiteral("pnlMainNote"));
        grid = new TkvGrid(&form);
        layout->addWidget(grid);
        view = grid->CreateView(QStringLiteral("Table"));
        view->setObjectName(QStringLiteral("grdParts"));
        column = view->CreateColumn();
        column->setObjectName(QStringLiteral("grdPartsparName"));
        column->setFieldName(QStringLiteral("parName"));
    }
    // A value member, so it goes with the struct; the panel, the editor and the grid are its
    // children, and the raw pointers below are not to be deleted.
    QWidget form;
    QWidget* panel;
    QLineEdit* note;
    TkvGrid* grid;
    TkvCustomGridTableView* view;
    TkvGridColumn* column;
};

} // namespace

// Registers two forms in the metadata: frmHelpParts, whose controls carry the help, and
// frmFormControls, whose right decides whether the properties page can be used. Tests grant that
// right themselves through editorID.
class StoresHelpForm : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        formID = AddForm(QStringLiteral("frmHelpParts"));
        editorID = AddForm(QStringLiteral("frmFormControls"));
        Reload();
    }
    QString AddHelp(const QString& AControlID, const QString& AText) {
        // Both values go through VarToQuotedSQL, so an apostrophe, as in "The part's name", does
        // not end the SQL literal. The fixed system text is what the information page is searched
        // for later.
        Exec(Format(QStringLiteral("INSERT INTO _Documentation (dcm_obtID,dcm_lngID,dcmObjectID,dcmUserData,"
                                   "dcmSystemData,dcmValid) VALUES (4,1033,%s,%s,'Stored in parts table',1)"),
                    {VarToQuotedSQL(AControlID), VarToQuotedSQL(AText)}));
        return AControlID;
    }
    QString formID, editorID;
};

// Covers three states of the right. The middle one matters most: a grant exists but is read-only,
// and that must count the same as no grant.
TEST_F(StoresHelpForm, ReadOnlyGrantDoesNotOpenThePropertiesPage) {
    const struct {
        const char* what;
        bool grant;
        bool readOnly;
        bool editable;
    } cases[] = {{"no grant", false, false, false},
                 {"read-only grant", true, true, false},
                 {"full grant", true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rights from the previous case are cleared first; otherwise the "full grant" case would
        // run with the read-only row still present.
        Exec(QStringLiteral("DELETE FROM _UsrGrpRights"));
        Exec(QStringLiteral("DELETE FROM _RightObjects"));
        AddFormRight(editorID, c.grant, c.readOnly);
        TfrmHelpForm help;
        EXPECT_EQ(c.editable, help.CanEditProperties());
        EXPECT_EQ(c.editable, help.Pages()->isTabVisible(2));
        // The dialog is never shown here, so isVisible() would be false in all cases. isHidden()
        // tells whether the button itself was hidden.
        EXPECT_EQ(c.editable, !help.EditHelpButton()->isHidden());
    }
}

TEST_F(StoresHelpForm, GridColumnAndPrefixedControlFindTheirHelp) {
    AddFormRight(editorID, true, false);
    const QString columnRow = AddControl(formID, QStringLiteral("parName"));
    // Turns the plain control row into a grid column's row: it is tied to the view by name and has
    // no parent form. The record type set here is read back from the properties page below.
    Exec(Format(QStringLiteral("UPDATE _FormControls SET frcParentGrid='grdParts', frcParentForm=NULL, "
                               "frcRecordType='/A/' WHERE frcID=%s"),
                {VarToQuotedSQL(columnRow)}));
    AddHelp(columnRow, QStringLiteral("The part's name as the maker writes it."));
    // These flags come back as the check boxes further down: Mandatory checked, Editable not. The
    // last argument names the panel whose prefix is cut from the editor's name.
    const QString noteRow = AddControl(formID, QStringLiteral("Note"), true, false, true, QString(),
                                       QString(), QStringLiteral("pnlMain"));
    AddHelp(noteRow, QStringLiteral("A note for the storekeeper."));
    AddText(4, 1033, noteRow, QStringLiteral("Storekeeper note"), QStringLiteral("Note"));
    HelpTestForm f;
    f.form.show();

    TfrmHelpForm help;
    // The column is handed over as the object to explain; the form is given separately as the
    // place it belongs to.
    help.Prepare(&f.form, f.column);
    EXPECT_EQ(QStringLiteral("The part's name as the maker writes it."), help.HelpMemo()->toPlainText());
    EXPECT_EQ(columnRow, help.ControlRowID());
    EXPECT_EQ(QStringLiteral("/A/"), help.Edit(QStringLiteral("edRecordType"))->text());
    EXPECT_TRUE(help.InfoMemo()->toPlainText().contains(QStringLiteral("Control name: grdPartsparName")));
    EXPECT_TRUE(help.InfoMemo()->toPlainText().contains(QStringLiteral("Stored in parts table")));
    help.show();
    Screenshot(&help, QStringLiteral("stores_help_column"));

    TfrmHelpForm note;
    note.Prepare(&f.form, f.note);
    EXPECT_EQ(QStringLiteral("A note for the storekeeper."), note.HelpMemo()->toPlainText());
    EXPECT_EQ(noteRow, note.ControlRowID());
    EXPECT_TRUE(note.Check(QStringLiteral("Mandatory"))->isChecked());
    EXPECT_FALSE(note.Check(QStringLiteral("Editable"))->isChecked());
    EXPECT_EQ(QStringLiteral("Storekeeper note"), note.Edit(QStringLiteral("edLangText"))->text());
    note.show();
    // Index 2 is the properties page, the same tab whose visibility depends on the editor right.
    note.Pages()->setCurrentIndex(2);
    Screenshot(&note, QStringLiteral("stores_help_properties"));

    // Saving the properties page writes the control row.
    note.Check(QStringLiteral("Editable"))->setFocus();
    // The space key toggles the focused box as a user would, from unchecked to checked, and this
    // change is what enables saving.
    QTest::keyClick(note.Check(QStringLiteral("Editable")), Qt::Key_Space);
    EXPECT_TRUE(note.SaveChangesButton()->isEnabled());
    QTest::mouseClick(note.SaveChangesButton(), Qt::LeftButton);
    EXPECT_FALSE(note.SaveChangesButton()->isEnabled());
    // Read from the table, not from the dialog, so a button that merely went grey without writing
    // would be caught.
    EXPECT_EQ(1,
              DB()->QueryInteger(Format(QStringLiteral("SELECT CAST(frcEditable AS int) FROM _FormControls "
                                                       "WHERE frcID=%s"),
                                        {VarToQuotedSQL(noteRow)})));
}

TEST_F(StoresHelpForm, HelpTextWithQuotesSurvivesEditCycles) {
    AddFormRight(editorID, true, false);
    const QString row = AddControl(formID, QStringLiteral("Note"), true, true, false, QString(), QString(),
                                   QStringLiteral("pnlMain"));
    HelpTestForm f;
    // Mixes apostrophes, double quotes and a line break. Quoting applied twice, or undone once too
    // often, would change the text, and repeated cycles would make the damage grow.
    const QString text = QStringLiteral("Use \"O'Brien\" seals; don't mix 'A' and \"B\".\nSecond line.");
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // A new dialog in each cycle, so the text shown comes from the database and not from the
        // previous memo.
        TfrmHelpForm help;
        help.Prepare(&f.form, f.note);
        ASSERT_EQ(row, help.HelpControlID());
        // In the first cycle there is a control row but no help text yet, so there is nothing to
        // compare.
        if (cycle > 0) {
            EXPECT_EQ(text, help.HelpMemo()->toPlainText());
        }
        // One button does both jobs: the first click starts editing and changes its caption to
        // "Save changes", the second click stores the text and ends editing.
        QTest::mouseClick(help.EditHelpButton(), Qt::LeftButton);
        EXPECT_TRUE(help.IsEditingHelp());
        EXPECT_EQ(QStringLiteral("Save changes"), help.EditHelpButton()->text());
        help.HelpMemo()->setPlainText(text);
        QTest::mouseClick(help.EditHelpButton(), Qt::LeftButton);
        EXPECT_FALSE(help.IsEditingHelp());
    }
    // Three saves leave a single row: the first one creates it and the later ones have to update
    // it.
    EXPECT_EQ(1, DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _Documentation")));
}

// The editor right is full here, so the disabled buttons do not come from rights. No control row
// exists for the note, so there is no ID to attach a text to; the quotes test has such a row and
// can edit without any earlier help.
TEST_F(StoresHelpForm, WithoutHelpRowTheEditButtonIsDisabled) {
    AddFormRight(editorID, true, false);
    HelpTestForm f;
    TfrmHelpForm help;
    help.Prepare(&f.form, f.note);
    EXPECT_TRUE(help.HelpMemo()->toPlainText().isEmpty());
    EXPECT_FALSE(help.EditHelpButton()->isEnabled());
    EXPECT_FALSE(help.EditLangTextButton()->isEnabled());
    // The system information does not depend on a control row and is still filled in.
    EXPECT_TRUE(help.InfoMemo()->toPlainText().contains(QStringLiteral("Form name: frmHelpParts")));
    help.show();
    help.Pages()->setCurrentIndex(1);
    Screenshot(&help, QStringLiteral("stores_help_system_info"));
}

} // namespace kvtest
