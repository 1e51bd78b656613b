// Stored SQL commands: defined, test-run, used as a default value, cleared and deleted.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "forms/tools/kvQueryDef.h"
#include "platform/data/DataSet.h"

using namespace kv;

namespace {

// Takes stored SQL commands through their life in _SqlCommands, with the helper object and with
// the function that deletes list commands. The fixture puts its own prompter in place, which
// records the text of each question and returns the current answer, so no dialog waits for a user.
// The prompter refers to the fixture, so TearDown puts the previous one back before the fixture
// goes away. Tests check the table with Count, because the helper's own state alone would not show
// what was written.
class SqlCommands : public kvtest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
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
    // Read when a question is asked, so a test can change it between two calls.
    int answer = mrYes;

private:
    TkvPrompter m_previous;
};

TEST_F(SqlCommands, DefinedTestedUsedAndDeleted) {
    TkvQueryDefHelper def(DB());
    // A null id starts a new command; the second argument names its owner.
    def.Load(QVariant(), QStringLiteral("owner-1"));
    def.Define(QStringLiteral("SELECT usgLoginName FROM _UsersGroups WHERE usgLoginName='tester' #MDPART#"),
               QStringLiteral("usgLoginName"));
    // This text takes the place of #MDPART# in the statement when it runs.
    def.MasterPart = QStringLiteral("AND usgType=1");
    std::unique_ptr<kvdata::DataSet> result = def.RunTest();
    EXPECT_EQ(result->recordCount(), 1);
    def.Save();
    // Kept as text, because the same id must load the command again and still be there after
    // clearing.
    const QString id = def.CommandID.toString();
    EXPECT_FALSE(def.New);

    // Used: the first value of its first row is what a default-value command proposes.
    EXPECT_EQ(TkvQueryDefHelper::FirstValue(DB(), id).toString().trimmed(), QStringLiteral("tester"));

    TkvQueryDefHelper again(DB());
    again.Load(id, QStringLiteral("owner-1"));
    EXPECT_EQ(again.KeyField, QStringLiteral("usgLoginName"));
    EXPECT_EQ(again.MasterPart, QStringLiteral("AND usgType=1"));

    // Cleared and saved again keeps its identity; cleared for good it is deleted.
    again.MarkDeleted(true);
    // Marking clears the id that the owner would store, but the helper remembers it: the next
    // Define brings the same id back.
    EXPECT_TRUE(again.CommandID.isNull());
    again.Define(QStringLiteral("SELECT 1"), QStringLiteral("x"));
    EXPECT_EQ(again.CommandID.toString(), id);
    again.Save();
    again.MarkDeleted(true);
    // The marking alone leaves the row in place; this call carries out the deletion.
    again.ApplyDelete();
    const QString where = QStringLiteral(" FROM _SqlCommands WHERE sqcID='%1'").arg(id);
    // With physical deletion no row may remain. Otherwise the row stays and only loses its valid
    // flag, so the count is limited to valid rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*)") + where +
                    (DB()->GetPhysicalDelete() ? QString() : QStringLiteral(" AND sqcValid=1"))),
              0);
}

// A write that fails raises and leaves nothing behind, so no owner can point to a missing row.
TEST_F(SqlCommands, FailedWriteRaisesAndRollsBack) {
    TkvQueryDefHelper def(DB());
    def.Define(QStringLiteral("SELECT 1 AS x"), QStringLiteral("x"));
    // Define has already given the command its id, so a row with that id can be planted before
    // Save to make the insert collide.
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcValid,sqcList) VALUES ('%1','SELECT 2',1,0)")
             .arg(def.CommandID.toString()));
    EXPECT_ANY_THROW(def.Save()); // the id exists: the insert fails
    // The command still counts as new after the failure, so its state matches the table.
    EXPECT_TRUE(def.New);
    // The planted row keeps its own text: the failed save did not overwrite it.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcCommand='SELECT 2'")
                  .arg(def.CommandID.toString())),
        1);
}

TEST_F(SqlCommands, DeletingAListAsksAndRespectsItsUsers) {
    const QString id = QStringLiteral("0D000000000000000000000000000001");
    // sqcList=1 marks the command as a list, the kind that DeleteListCommand is called for here.
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcValid,sqcList) VALUES ('%1','SELECT 1',1,1)")
             .arg(id));
    QString error;
    answer = mrNo;
    // Answering no returns false and leaves the row valid, after exactly one question.
    EXPECT_FALSE(DeleteListCommand(DB(), id, &error));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcValid=1").arg(id)),
        1);
    answer = mrYes;
    EXPECT_TRUE(DeleteListCommand(DB(), id, &error)) << error.toStdString();
    // Counting only valid rows holds for both ways of deleting, a removed row and a cleared flag.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1' AND sqcValid=1").arg(id)),
        0);
}

} // namespace
