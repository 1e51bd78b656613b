// Stored SQL commands: defined, test-run, used as a default value, cleared and deleted.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "forms/sqlcommands/kvQueryDef.h"
#include "platform/data/DataSet.h"

using namespace kv;

namespace {

// Drives stored SQL commands and connection records through their helpers and checks the result in
// the database tables. The fixture puts its own prompter in place of the program's, which notes
// the text of a question and returns a preset answer, so confirmations run without a dialog.
// TkvQueryDefHelper is taken from Define through Save to ApplyDelete, while DeleteListCommand is
// called on a row inserted by hand. The last test works a modal editor from a timer and reads the
// saved row back.
class SqlCommands : public kvtest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // The lambda holds this, so it must not stay installed after the fixture is gone; the
        // earlier prompter is kept for TearDown.
        m_previous = SetPrompter([this](const TkvPrompt& APrompt) {
            prompts << APrompt.Text;
            return answer;
        });
    }
    void TearDown() override {
        SetPrompter(m_previous);
        FormsFixture::TearDown();
    }
    int Count(const QString& ASQL) { return DB()->QueryInteger(ASQL); }
    QStringList prompts;
    // Read at the moment of the prompt, so a test can change it between two calls.
    int answer = mrYes;

private:
    TkvPrompter m_previous;
};

TEST_F(SqlCommands, DefinedTestedUsedAndDeleted) {
    TkvQueryDefHelper def(DB());
    def.Load(QVariant(), QStringLiteral("owner-1"));
    def.Define(QStringLiteral("SELECT usgLoginName FROM _UsersGroups WHERE usgLoginName='tester' #MDPART#"),
               QStringLiteral("usgLoginName"));
    // The statement carries the marker #MDPART# and the condition is given separately; the test
    // run must still yield the one matching row.
    def.MasterPart = QStringLiteral("AND usgType=1");
    std::unique_ptr<kvdata::DataSet> result = def.RunTest();
    EXPECT_EQ(result->recordCount(), 1);
    def.Save();
    // Taken as text now, because MarkDeleted later empties CommandID.
    const QString id = def.CommandID.toString();
    EXPECT_FALSE(def.New);

    // Used: the first value of its first row is what a default-value command proposes.
    EXPECT_EQ(TkvQueryDefHelper::FirstValue(DB(), id).toString().trimmed(), QStringLiteral("tester"));

    // A second helper reads the command by its id, so these checks cannot pass on values left in
    // def.
    TkvQueryDefHelper again(DB());
    again.Load(id, QStringLiteral("owner-1"));
    EXPECT_EQ(again.KeyField, QStringLiteral("usgLoginName"));
    EXPECT_EQ(again.MasterPart, QStringLiteral("AND usgType=1"));

    // Cleared and saved again keeps its identity; cleared for good it is deleted.
    again.MarkDeleted(true);
    EXPECT_TRUE(again.CommandID.isNull());
    again.Define(QStringLiteral("SELECT 1"), QStringLiteral("x"));
    // Define after a clear brings back the earlier id instead of a new one, so an owner that
    // stored the id still finds its command.
    EXPECT_EQ(again.CommandID.toString(), id);
    again.Save();
    again.MarkDeleted(true);
    again.ApplyDelete();
    // Without physical deletes the row may remain, so only valid rows are counted then; with them
    // no row at all may be left.
    const QString where = QStringLiteral(" FROM _SqlCommands WHERE sqcID='%1'").arg(id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*)") + where +
                    (DB()->GetPhysicalDelete() ? QString() : QStringLiteral(" AND sqcValid=1"))),
              0);
}

// A write that fails raises and leaves nothing behind, so no owner can point to a missing row.
TEST_F(SqlCommands, FailedWriteRaisesAndRollsBack) {
    TkvQueryDefHelper def(DB());
    def.Define(QStringLiteral("SELECT 1 AS x"), QStringLiteral("x"));
    // Define has already given the helper an id. Planting a row under it makes the insert in Save
    // collide.
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcValid,sqcList) VALUES ('%1','SELECT 2',1,0)")
             .arg(def.CommandID.toString()));
    EXPECT_ANY_THROW(def.Save()); // the id exists: the insert fails
    EXPECT_TRUE(def.New);
    // The text SELECT 2 tells the planted row from the helper's own SELECT 1 AS x, so a count of 1
    // shows it was not overwritten.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcCommand='SELECT 2'")
                  .arg(def.CommandID.toString())),
        1);
}

TEST_F(SqlCommands, DeletingAListAsksAndRespectsItsUsers) {
    const QString id = QStringLiteral("0D000000000000000000000000000001");
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcValid,sqcList) VALUES ('%1','SELECT 1',1,1)")
             .arg(id));
    QString error;
    answer = mrNo;
    // A refusal returns false and leaves the row valid, after exactly one question.
    EXPECT_FALSE(DeleteListCommand(DB(), id, &error));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcValid=1").arg(id)),
        1);
    answer = mrYes;
    EXPECT_TRUE(DeleteListCommand(DB(), id, &error)) << error.toStdString();
    // Counting valid rows holds whether the row is removed or only marked invalid.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcValid=1").arg(id)),
        0);
}

} // namespace

#include "core/util/kvScramble.h"
#include "forms/sqlcommands/kvConnectionEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

// The connection editor as a user meets it: the stored login and password are shown in clear,
// edited and written back scrambled.
TEST_F(SqlCommands, ConnectionEditorStoresLoginAndPasswordScrambled) {
    Exec(QStringLiteral(
             "INSERT INTO _Connections (conID,conCode,conType,conConnection,conLogin,conValid) VALUES "
             "('C0000000000000000000000000000001','ERP','1','DSN=erp;UID=#LOGIN#;PWD=#PASS#','%1',1)")
             .arg(ScrambleToHex(QStringLiteral("olduser"))));
    QString shownUser;
    // Queued before the editor opens, because EditConnectionByID blocks in its modal loop; the
    // timer fires inside that loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmEditConnection*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownUser = dialog->edUser->text();
        // Without the selection the typed text would be inserted into olduser instead of replacing
        // it. The apostrophe in the new login also has to survive being written to the database.
        dialog->edUser->selectAll();
        QTest::keyClicks(dialog->edUser, QStringLiteral("erp'user"));
        QTest::keyClicks(dialog->edPswd, QStringLiteral("s3cret"));
        Screenshot(dialog, QStringLiteral("tools_connection_editor"));
        dialog->accept();
    });
    ASSERT_TRUE(TfrmEditConnection::EditConnectionByID(QStringLiteral("C0000000000000000000000000000001"),
                                                       mainWindow));
    EXPECT_EQ(shownUser, QStringLiteral("olduser"));
    QString login, pass;
    DB()->QueryString(
        QStringLiteral("SELECT conLogin FROM _Connections WHERE conID='C0000000000000000000000000000001'"),
        login);
    DB()->QueryString(
        QStringLiteral("SELECT conPass FROM _Connections WHERE conID='C0000000000000000000000000000001'"),
        pass);
    EXPECT_EQ(UnscrambleHex(login.trimmed()), QStringLiteral("erp'user"));
    EXPECT_EQ(UnscrambleHex(pass.trimmed()), QStringLiteral("s3cret"));
    EXPECT_NE(pass.trimmed(), QStringLiteral("s3cret"));
}

} // namespace
