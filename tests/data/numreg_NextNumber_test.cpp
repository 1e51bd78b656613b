// Next numbers of document number registers: the counter rules, and the
// maximum read from the stored numbers of one register.
#include "data/db/kvImpl_DBRows.h"
#include "platform/data/DataSet.h"
#include "tests/data/numreg_Fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// One set of inputs with the number they must give. The counter is what follows the prefix:
// "AB000041" holds 41, the next is 42, and length 8 less two prefix characters pads it to
// "000042". An empty maximum stands for a register without numbers.
struct FollowingCase {
    const char* maximum;
    const char* prefix;
    int length;
    int minimum;
    const char* expected;
};

TEST(NumRegFollowingNumber, CounterRules) {
    const FollowingCase cases[] = {
        {"AB000041", "AB", 8, 0, "AB000042"},   // next after the greatest
        {"", "AB", 8, 0, "AB000001"},           // empty register starts at 1
        {"", "AB", 8, 500, "AB000500"},         // ... or at its minimum
        {"AB000100", "AB", 8, 500, "AB000500"}, // below the minimum: the minimum
        {"AB122", "AB", 4, 0, "AB123"},         // a long counter is not cut
        {"000009", "", 6, 0, "000010"},         // no prefix
    };
    for (const FollowingCase& c : cases)
        EXPECT_EQ(FollowingNumber(QString::fromLatin1(c.maximum), QString::fromLatin1(c.prefix), c.length,
                                  c.minimum),
                  QString::fromLatin1(c.expected))
            << c.maximum << " / " << c.prefix;
}

TEST(NumRegFollowingNumber, StoredNumberThatIsNoIntegerRaises) {
    // After the prefix, "x12" remains, which is no integer. Raising keeps such a number from
    // passing for an empty register, which would start again at 1.
    EXPECT_THROW(FollowingNumber(QStringLiteral("ABx12"), QStringLiteral("AB"), 8, 0), Exception);
}

TEST_F(NumRegTest, MaximumCountsOnlyValidNumbersOfTheRegisterAndPrefix) {
    addNumber("AB000041");
    addNumber("AB000099", kRegAB, false); // not valid
    addNumber("XY000500");                // other prefix, same register
    addNumber("AB000077", kRegOther);     // other register
    // Each of the other three numbers has a counter above 41, so including one by mistake would
    // change the result.
    EXPECT_EQ(reg->NextNumber(kRegAB), QStringLiteral("AB000042"));
    EXPECT_EQ(reg->NextNumber(kRegOther), QStringLiteral("AB000078"));
}

TEST_F(NumRegTest, UnknownOrEmptyRegisterGivesUNK) {
    // "UNK" comes back as ordinary text without an exception, so a caller that stores the result
    // has to check for it.
    EXPECT_EQ(reg->NextNumber(QString()), QStringLiteral("UNK"));
    EXPECT_EQ(reg->NextNumber(QStringLiteral("FFFF0000000000000000000000000000")), QStringLiteral("UNK"));
    EXPECT_EQ(reg->GetRegister(QStringLiteral("FFFF0000000000000000000000000000")), nullptr);
    // False is also the answer for a register that does not exist, so it does not prove that
    // numbers can be taken from it.
    EXPECT_FALSE(reg->IsRegisterReadOnly(QStringLiteral("FFFF0000000000000000000000000000")));
}

TEST_F(NumRegTest, ItemDescribesTheRegister) {
    IkvDocNumRegItem* item = reg->GetRegister(kRegAB);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTableName(), QStringLiteral("kvtDoc"));
    EXPECT_EQ(item->GetNumberFieldName(), QStringLiteral("docNumber"));
    // No row of the fixture stores this name; it is the table prefix "doc" followed by "_nrgID".
    EXPECT_EQ(item->GetFKFieldName(), QStringLiteral("doc_nrgID"));
    EXPECT_EQ(item->GetLength(), 8);
    EXPECT_EQ(item->GetPrefix(), QStringLiteral("AB"));
}

TEST_F(NumRegTest, RegisterWithoutPrefixCountsEveryNumber) {
    const QString id = QStringLiteral("AB000000000000000000000000000003");
    addRegister(id, "", 6, 0);
    addNumber("000007", id);
    addNumber("000012", id);
    EXPECT_EQ(reg->NextNumber(id), QStringLiteral("000013"));
}

TEST_F(NumRegTest, PrefixMacrosAreExpandedOnEveryCall) {
    const QString id = QStringLiteral("AB000000000000000000000000000004");
    // Length 9 counts the expanded prefix: "2026/" takes five places and leaves four digits, as in
    // "0042". The unexpanded text has seven characters and would leave only two.
    addRegister(id, "#YEAR#/", 9, 0);
    addNumber("2026/0041", id);
    EXPECT_EQ(reg->NextNumber(id), QStringLiteral("2026/0042"));
    EXPECT_EQ(reg->GetRegister(id)->GetPrefix(), QStringLiteral("2026/"));
    // The year turns while the register stays cached.
    db.Tools->Year = QStringLiteral("2027");
    // No stored number begins with "2027/", so the counter starts again at 1. An expanded prefix
    // kept in the cache would go on with the numbers of 2026.
    EXPECT_EQ(reg->NextNumber(id), QStringLiteral("2027/0001"));
    EXPECT_EQ(reg->GetRegister(id)->GetPrefix(), QStringLiteral("2027/"));
}

TEST_F(NumRegTest, TheGreatestCounterIsTakenByValueNotByText) {
    // The counter outgrew its width: "AB99" sorts after "AB100" as text.
    const QString id = QStringLiteral("AB000000000000000000000000000005");
    addRegister(id, "AB", 4, 0);
    addNumber("AB98", id);
    addNumber("AB99", id);
    addNumber("AB100", id);
    // The greatest text is "AB99", whose successor "AB100" is already stored; by value the
    // greatest is 100.
    EXPECT_EQ(reg->NextNumber(id), QStringLiteral("AB101"));
    // Without a prefix, and with numbers of an older, shorter width.
    const QString bare = QStringLiteral("AB000000000000000000000000000006");
    addRegister(bare, "", 6, 0);
    addNumber("0950", bare);
    addNumber("001001", bare);
    addNumber("999", bare);
    // By value the numbers are 950, 1001 and 999. As text "999" is the greatest, and its successor
    // 001000 would lie below the stored 001001.
    EXPECT_EQ(reg->NextNumber(bare), QStringLiteral("001002"));
}

TEST_F(NumRegTest, FailingMaximumQueryRaisesInsteadOfStartingOver) {
    addNumber("AB000041");
    // The definition names a column the table does not have.
    exec(QStringLiteral("UPDATE _NumRegDefinition SET nrdNRFieldName='docMissing' WHERE nrdID='%1'")
             .arg(kDocDefinition));
    // A failed query must not look like a register without numbers, or AB000001 would be handed
    // out although AB000041 exists.
    EXPECT_THROW(reg->NextNumber(kRegAB), Exception);
    // The raise must not leave a transaction open, because later statements on this connection
    // would then run inside it.
    EXPECT_EQ(f->TransactionDepth(), 0);
}

TEST_F(NumRegTest, TakeNumberWritesInTheSameTransactionAndRollsBackOnError) {
    addNumber("AB000041");
    const QString taken = reg->TakeNumber(kRegAB, [&](const QString& n) {
        // exec reports a failed insert to the test but does not throw, so such a failure would not
        // make TakeNumber roll back.
        exec(QStringLiteral("INSERT INTO kvtDoc (docID, docNumber, doc_nrgID) VALUES (100, '%1', '%2')")
                 .arg(n, kRegAB));
    });
    EXPECT_EQ(taken, QStringLiteral("AB000042"));
    EXPECT_THROW(
        reg->TakeNumber(kRegAB,
                        [&](const QString& n) {
                            exec(QStringLiteral("INSERT INTO kvtDoc (docID, docNumber, doc_nrgID) VALUES "
                                                "(101, '%1', '%2')")
                                     .arg(n, kRegAB));
                            // The insert above has already run with AB000043, so row 101 can only
                            // disappear through a rollback.
                            throw Exception(QStringLiteral("posting failed"));
                        }),
        Exception);
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvtDoc WHERE docID=101")), 0);
    // The failed call used up nothing: 43 is offered again, because the maximum is read from the
    // stored rows.
    EXPECT_EQ(reg->NextNumber(kRegAB), QStringLiteral("AB000043"));
}

TEST_F(NumRegTest, FilterStatementChoosesRegistersBySplitValueAndExtInfo) {
    // A second definition on the same table would not be seen: the first one splits by docKind.
    exec(QStringLiteral("UPDATE _NumRegDefinition SET nrdType=1, nrdDVFieldName='docKind' WHERE nrdID='%1'")
             .arg(kDocDefinition));
    exec(QStringLiteral("UPDATE _NumReg SET nrgDecompValInt=1 WHERE nrgID='%1'").arg(kRegAB));
    // Only %1 is a placeholder for QString::arg, so "x%y" reaches the table as written. Register
    // AB keeps kind 1 and no extra information.
    exec(QStringLiteral("UPDATE _NumReg SET nrgDecompValInt=2, nrgExtInfo='x%y' WHERE nrgID='%1'")
             .arg(kRegOther));
    for (const QString& id : {kRegAB, kRegOther})
        exec(QStringLiteral(
                 "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortText) VALUES (23, 1033, "
                 "'%1', 'Register')")
                 .arg(id));
    auto ids = [&](const QVariant& split, const QString& ext) {
        QStringList found;
        for (const TkvRow& row :
             ReadRows(f.get(), reg->FilterStatement(QStringLiteral("kvtDoc"), nullptr, split, ext)))
            found << row.Text(QStringLiteral("nrgID")).trimmed();
        return found;
    };
    // An empty extra information does not filter: this register is found although it holds 'x%y'.
    EXPECT_EQ(ids(2, QString()), QStringList{kRegOther});
    EXPECT_EQ(ids(1, QString()), QStringList{kRegAB});
    // Both registers have a split value, so Null matches neither.
    EXPECT_TRUE(ids(Null(), QString()).isEmpty());
    // The text "NULL" asks for registers without extra information, which leaves register AB.
    EXPECT_EQ(ids(1, QStringLiteral("NULL")), QStringList{kRegAB});
    EXPECT_EQ(ids(2, QStringLiteral("x%y")), QStringList{kRegOther});
    // The quote must remain part of the searched value; otherwise OR 1=1 would let registers
    // through.
    EXPECT_TRUE(ids(2, QStringLiteral("x' OR 1=1 --")).isEmpty());

    // A record whose split field is Null shows no register; one of kind 2 shows its register.
    exec("INSERT INTO kvtDoc (docID, docKind) VALUES (1, NULL)");
    exec("INSERT INTO kvtDoc (docID, docKind) VALUES (2, 2)");
    // With a record given, the split value comes from its docKind and not from the Null argument:
    // record 2 finds the register of kind 2, which Null alone would not.
    for (int id : {1, 2}) {
        std::unique_ptr<kvdata::DataSet> record(
            f->CreateDataSet(QStringLiteral("SELECT * FROM kvtDoc WHERE docID=%1").arg(id), false, true));
        record->open();
        QStringList found;
        for (const TkvRow& row : ReadRows(
                 f.get(), reg->FilterStatement(QStringLiteral("kvtDoc"), record.get(), Null(), QString())))
            found << row.Text(QStringLiteral("nrgID")).trimmed();
        EXPECT_EQ(found, id == 1 ? QStringList() : QStringList{kRegOther}) << id;
    }
}

TEST_F(NumRegTest, DefaultRegisterIsTheFirstByDefaultFlagThenName) {
    exec(QStringLiteral("UPDATE _NumReg SET nrgDefault=1 WHERE nrgID='%1'").arg(kRegOther));
    const char* names[] = {"Alpha", "Beta"};
    int i = 0;
    for (const QString& id : {kRegAB, kRegOther})
        exec(QStringLiteral(
                 "INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortText) VALUES (23, 1033, "
                 "'%1', '%2')")
                 .arg(id, QString::fromLatin1(names[i++])));
    // By name alone "Alpha", register AB, would come first; the default flag outranks it.
    EXPECT_EQ(reg->GetDefaultRegister(QStringLiteral("kvtDoc"), Null(), QString()), kRegOther);
    exec(QStringLiteral("UPDATE _NumReg SET nrgClosed=1 WHERE nrgID='%1'").arg(kRegOther));
    // A closed register is passed over even with its default flag set, so the choice falls to the
    // next one by name.
    EXPECT_EQ(reg->GetDefaultRegister(QStringLiteral("kvtDoc"), Null(), QString()), kRegAB);
    // A table without registers gives an empty identifier and does not raise.
    EXPECT_EQ(reg->GetDefaultRegister(QStringLiteral("kvtNoSuchTable"), Null(), QString()), QString());
    // After the default is chosen the registers are unfiltered again: the open one of the table and
    // those of the other tables the new database numbers (the catalogue's).
    kvdata::DataSet* registers = reg->GetRegisters();
    ASSERT_NE(registers, nullptr);
    registers->fetchAll();
    QStringList shown;
    for (registers->first(); !registers->eof(); registers->next())
        shown << registers->fieldByName(QStringLiteral("nrgID")).asString().trimmed();
    EXPECT_TRUE(shown.contains(kRegAB));
    EXPECT_FALSE(shown.contains(kRegOther)) << "closed";
    EXPECT_GT(shown.size(), 1) << "the registers of other tables too";
}

} // namespace
