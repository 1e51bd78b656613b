// The SQL query definition dialog as a user meets it: a command typed, test-run and saved for its
// owner; named list commands created, edited, copied and deleted in list mode.
#include "tests/forms/FormsFixture.h"

#include "controls/containers/kvPC.h"
#include "controls/memo/kvSqlMemo.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "forms/records/kvMultilangAdd.h"
#include "forms/sqlcommands/kvQueryDef.h"
#include "forms/sqlcommands/kvQueryDefinition.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kv;

namespace {

// The fixture and its tests take a command through a helper object and one or more dialogs built
// on it. A test loads the helper for an owner or for none, lets a dialog edit it, and then checks
// both the helper's fields and the rows in _SqlCommands. Several dialogs may share one helper in
// turn, so what one leaves there, such as the command's id, is what the next starts from. Messages
// and questions go to a prompt recorder, which keeps their texts and gives a preset answer.
class QueryDefinition : public kvtest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        m_prompts = std::make_unique<kvtest::PromptRecorder>();
    }
    // The recorder goes before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override {
        m_prompts.reset();
        FormsFixture::TearDown();
    }
    int Count(const QString& ASQL) { return DB()->QueryInteger(ASQL); }
    // Clicks the page's tab, as the user changes pages.
    static void ClickPage(TkvPageControl* APages, int AIndex) {
        // tabRect is in the tab bar's own coordinates, so the click is sent to the bar and not to
        // the page control.
        QTabBar* bar = APages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(AIndex).center());
    }
    // Keys go in at the caret, so text already in the editor stays unless it is selected.
    static void Type(QWidget* AEditor, const QString& AText) {
        AEditor->setFocus();
        QTest::keyClicks(AEditor, AText);
    }
    // Answers the language-add dialog that opens next with one name per row.
    void AnswerNames(const QStringList& ANames) {
        // The timer must be set before the click that opens the modal dialog, because that click
        // does not return until the dialog closes. The names are captured by value since the
        // lambda runs after this method has ended.
        QTimer::singleShot(0, [ANames] {
            auto* names = qobject_cast<TfrmMultilangAdd*>(QApplication::activeModalWidget());
            ASSERT_NE(names, nullptr);
            // The loop stops at the shorter of the two lists. With one name and three languages,
            // row 0 is filled and rows 1 and 2 stay empty.
            for (int row = 0; row < names->LanguageCount() && row < ANames.size(); ++row)
                TypeIntoCell(names->grdLang, row, 1, ANames[row]);
            QTest::mouseClick(names->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
    }
    // This is the live list of everything prompted since SetUp, so an index counts from the start
    // of the test.
    QStringList& Prompts() { return m_prompts->Prompts; }

    std::unique_ptr<kvtest::PromptRecorder> m_prompts;
};

TEST_F(QueryDefinition, CommandIsTypedTestedAndSavedForItsOwner) {
    TkvQueryDefHelper def(DB());
    // No command id is given, just an owner, so the identity checked after OK is a new one.
    def.Load(QVariant(), QStringLiteral("owner-1"));
    TfrmQueryDefinition dialog(&def, TfrmQueryDefinition::optMasterDetail, mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.pnlMDPart->isVisible());
    EXPECT_FALSE(dialog.pnlList->isVisible());
    EXPECT_FALSE(dialog.pnlConnection->isVisible());

    // Neither statement nor key field: the dialog stays open and says what is missing.
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    // The size is asserted first because Prompts()[0] needs an existing entry; value(1) further
    // down gives an empty string instead.
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_EQ(Prompts()[0], QStringLiteral("Item 'SQL Query' must be filled!"));
    // Both placeholders are replaced before the statement runs: Kind=2 turns usgType=#Kind# into
    // usgType=2, and #MDPART# becomes the master part, giving "usgType=2 ORDER BY usgName".
    Type(dialog.edSQL,
         QStringLiteral("SELECT usgID,usgName FROM _UsersGroups WHERE usgType=#Kind# #MDPART#"));
    QTest::keyClick(dialog.edSQL, Qt::Key_Return); // a new line in the statement
    EXPECT_TRUE(dialog.edSQL->toPlainText().endsWith(QLatin1Char('\n')));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(Prompts().value(1), QStringLiteral("Item 'Key field name' must be filled!"));
    Type(dialog.edKeyField, QStringLiteral("usgID"));
    QTest::keyClick(dialog.edKeyField, Qt::Key_Return); // Enter moves on
    EXPECT_FALSE(dialog.edKeyField->hasFocus());
    Type(dialog.edMasterPart, QStringLiteral("ORDER BY usgName"));
    Type(dialog.edDefParams, QStringLiteral("Kind=2"));

    // The result page runs the statement with the master part and the test values.
    ClickPage(dialog.pgcMain, 1);
    // Changing to the result page can be refused when the statement fails, so the recorded prompts
    // are printed as the reason.
    ASSERT_EQ(dialog.pgcMain->currentIndex(), 1) << Prompts().join('\n').toStdString();
    ASSERT_NE(dialog.grdResult->model(), nullptr);
    EXPECT_EQ(dialog.grdResult->model()->rowCount(),
              Count(QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgType=2")));
    Screenshot(&dialog, QStringLiteral("tools_query_definition_result"));
    EXPECT_TRUE(dialog.FinalStatement().contains(QStringLiteral("usgType=2 ORDER BY usgName")));
    // A statement that fails keeps the statement page and shows the error.
    ClickPage(dialog.pgcMain, 0);
    // The caret is still behind the newline typed earlier, so the words land after the inserted
    // ORDER BY part and make the statement invalid.
    Type(dialog.edSQL, QStringLiteral(" AND nope"));
    // Earlier prompts are already in the list, so the growth is measured: one failed run gives
    // exactly one message.
    const int before = int(Prompts().size());
    ClickPage(dialog.pgcMain, 1);
    EXPECT_EQ(dialog.pgcMain->currentIndex(), 0);
    EXPECT_EQ(Prompts().size(), before + 1);
    dialog.edSQL->setPlainText(
        QStringLiteral("SELECT usgID,usgName FROM _UsersGroups WHERE usgType=#Kind# #MDPART#"));
    Screenshot(&dialog, QStringLiteral("tools_query_definition"));

    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(def.CommandID.toString().isEmpty());
    EXPECT_EQ(def.CommandID.toString().size(), 32);
    EXPECT_TRUE(def.Modified);
    // The row is looked up after Save(), under the 32-character id the helper received on OK.
    def.Save();
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcList=0 AND sqcValid=1 "
                        "AND sqcKeyField='usgID' AND sqcMasterPart='ORDER BY usgName' AND "
                        "sqcDefParams='Kind=2'")
                        .arg(def.CommandID.toString())),
              1);

    // Clear, then Save again when the dialog opens next for the same owner: the same identity.
    const QString id = def.CommandID.toString();
    {
        TfrmQueryDefinition again(&def, 0, mainWindow);
        QTest::mouseClick(again.btnDelete, Qt::LeftButton);
    }
    // Clearing moves the id to PendingDeleteID. The third dialog takes it up again, so the new
    // statement is stored under the old id.
    EXPECT_TRUE(def.CommandID.isNull());
    EXPECT_EQ(def.PendingDeleteID, id);
    def.Load(QVariant(), QStringLiteral("owner-1"));
    TfrmQueryDefinition third(&def, 0, mainWindow);
    Type(third.edSQL, QStringLiteral("SELECT 1 AS x"));
    Type(third.edKeyField, QStringLiteral("x"));
    QTest::mouseClick(third.btnOK, Qt::LeftButton);
    EXPECT_EQ(def.CommandID.toString(), id);
    def.Save();
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcCommand='SELECT 1 AS x'")
                        .arg(id)),
              1);
}

TEST_F(QueryDefinition, NamedListsAreCreatedEditedCopiedAndDeleted) {
    TkvQueryDefHelper def(DB());
    def.Load(QVariant(), QVariant());
    // The options are bit flags and can be combined; this pair shows the list panel and leaves the
    // master part hidden.
    TfrmQueryDefinition dialog(&def, TfrmQueryDefinition::optList | TfrmQueryDefinition::optConnection,
                               mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.pnlList->isVisible());
    EXPECT_FALSE(dialog.pnlMDPart->isVisible());
    // The database may already hold named lists, so the new one is checked against this starting
    // count.
    const int lists = dialog.cboList->count();

    // The apostrophe also checks that names are quoted properly when they are written to the
    // database.
    AnswerNames({QStringLiteral("Operators' list")});
    QTest::mouseClick(dialog.spbAdd, Qt::LeftButton);
    ASSERT_EQ(dialog.cboList->count(), lists + 1);
    // The number in brackets tells how often the list is used: 0 here, and 1 for the copy once a
    // filter column refers to it.
    EXPECT_EQ(dialog.cboList->currentText(), QStringLiteral("Operators' list (0)"));
    const QString id = dialog.cboList->currentData().toString();
    EXPECT_TRUE(dialog.spbDel->isEnabled()); // not used anywhere
    // Every language got the first name (the others were left empty).
    EXPECT_GE(
        Count(
            QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=24 AND lntObjectID='%1'").arg(id)),
        1);

    Type(dialog.edSQL, QStringLiteral("SELECT usgID,usgName FROM _UsersGroups"));
    Type(dialog.edKeyField, QStringLiteral("usgID"));
    Type(dialog.edListFields, QStringLiteral("usgName"));
    Type(dialog.edListWidths, QStringLiteral("120"));
    EXPECT_TRUE(dialog.IsChanged());
    // Copying with unsaved edits asks first; Yes saves them.
    m_prompts->Answer = mrYes;
    QTest::mouseClick(dialog.spbCopy, Qt::LeftButton);
    EXPECT_EQ(Prompts().value(0), QStringLiteral("Do you want to save changes?"));
    // The edits are looked for under the original id, which shows they were saved there and not
    // just carried into the copy.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcKeyField='usgID' AND "
                             "sqcListFields='usgName' AND sqcListWidths='120'")
                  .arg(id)),
        1);
    // The copy becomes the chosen entry, with its own id, the same statement and a count of its
    // own.
    EXPECT_EQ(dialog.cboList->currentText(), QStringLiteral("Operators' list - copy (0)"));
    EXPECT_EQ(dialog.edSQL->toPlainText(), QStringLiteral("SELECT usgID,usgName FROM _UsersGroups"));
    const QString copy = dialog.cboList->currentData().toString();
    EXPECT_NE(copy, id);
    Screenshot(&dialog, QStringLiteral("tools_query_definition_lists"));

    // Renaming the chosen list in the language dialog.
    AnswerNames({QStringLiteral("Operators' copy")});
    QTest::mouseClick(dialog.spbEdit, Qt::LeftButton);
    EXPECT_EQ(dialog.cboList->currentText(), QStringLiteral("Operators' copy (0)"));
    EXPECT_EQ(dialog.cboList->currentData().toString(), copy);

    // A list used by a filter row cannot be deleted.
    Exec(QStringLiteral(
             "INSERT INTO _Filters (fltID,fltObjectID,fltType,flt_usgID,fltPublic,fltDefault,fltFilter,"
             "fltValid) VALUES ('F2000000000000000000000000000002','X',1,'%1',0,0,' ',1)")
             .arg(kvtest::kUser));
    // The reference is flc_sqcID in the column row; the _Filters row above is its parent through
    // flc_fltID.
    Exec(QStringLiteral("INSERT INTO _FiltersColumn (flcID,flc_fltID,flcRow,flc_sqcID,flcValid) VALUES "
                        "('F2000000000000000000000000000001','F2000000000000000000000000000002',1,'%1',1)")
             .arg(copy));
    // A newly built dialog is used so that its usage counts include the rows just inserted.
    TfrmQueryDefinition reopened(&def, TfrmQueryDefinition::optList, mainWindow);
    reopened.cboList->setCurrentIndex(reopened.cboList->findData(copy));
    EXPECT_TRUE(reopened.cboList->currentText().endsWith(QStringLiteral("(1)")));
    EXPECT_FALSE(reopened.spbDel->isEnabled());
    // The unused one is deleted after the question; choosing it and saving hands its id to the owner.
    reopened.cboList->setCurrentIndex(reopened.cboList->findData(id));
    EXPECT_TRUE(reopened.spbDel->isEnabled());
    QTest::mouseClick(reopened.btnOK, Qt::LeftButton);
    EXPECT_EQ(def.CommandID.toString(), id);
    TfrmQueryDefinition last(&def, TfrmQueryDefinition::optList, mainWindow);
    // The dialog opens on the list whose id the helper holds. This is asserted because the delete
    // button acts on the chosen entry.
    ASSERT_EQ(last.cboList->currentData().toString(), id);
    QTest::mouseClick(last.spbDel, Qt::LeftButton);
    EXPECT_EQ(last.cboList->findData(id), -1);
    // The count passes whether the row is gone or still there with sqcValid set to 0.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcValid<>0").arg(id)),
        0);
}

// A read-only dialog offers nothing to change and closes without a question.
TEST_F(QueryDefinition, ReadOnlyDialogChangesNothing) {
    TkvQueryDefHelper def(DB());
    def.Load(QVariant(), QVariant());
    // The statement is put straight into the helper, so the dialog has text to protect without a
    // stored command.
    def.Statement = QStringLiteral("SELECT 1 AS x");
    TfrmQueryDefinition dialog(&def, TfrmQueryDefinition::optReadOnly | TfrmQueryDefinition::optConnection,
                               mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.edSQL->isReadOnly());
    // The list type is spelled out because the controls have different classes, from which plain
    // braces could not deduce a common one. The object name in the message tells which control
    // failed.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.btnOK, dialog.btnDelete, dialog.edKeyField,
                                                      dialog.cboConnection, dialog.spbEditConn})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    Type(dialog.edSQL, QStringLiteral(" WHERE 1=0"));
    EXPECT_EQ(dialog.edSQL->toPlainText(), QStringLiteral("SELECT 1 AS x"));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // TearDown does not look at the recorded prompts, so their absence has to be checked here.
    EXPECT_TRUE(Prompts().isEmpty());
}

} // namespace
