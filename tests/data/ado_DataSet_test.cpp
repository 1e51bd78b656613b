// The ADO dataset over the SQLite ODBC driver: open and fetch, posts through
// the resolver inside the factory's transaction, events, requery, statement
// lists, parameters and files.
#include "ado_TestSupport.h"

#include "data/sql/kvSQL.h"
#include "platform/data/Field.h"

#include <QFile>

using namespace kvtest::ado;
using kv::ado::TkvDS;

namespace {

class AdoDataSetTest : public AdoFixture {};

// Reads one field from the first row to the last and leaves the dataset at its end, which is why
// tests call first() before looking at a record again.
QStringList Column(kvdata::DataSet& ds, const QString& field) {
    QStringList values;
    for (ds.first(); !ds.eof(); ds.next())
        values << ds.fieldByName(field).asString();
    return values;
}

TEST_F(AdoDataSetTest, OpensWithAllRowsAndNoOptionClause) {
    auto ds = Make("SELECT ID, Name, Qty, Made FROM Item ORDER BY ID", false);
    // These three values come from the factory's setup, not from the test.
    EXPECT_EQ(ds->CommandTimeout, 300);
    EXPECT_FALSE(ds->ParamCheck);
    EXPECT_EQ(ds->CursorLocation, TkvDS::clUseClient);
    ds->open();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_TRUE(ds->isFullyLoaded());
    EXPECT_TRUE(kv::AsDEO(ds.get())->IsFullyLoaded());
    EXPECT_EQ(Column(*ds, "Name"), QStringList({"Pump", "Valve", "Motor"}));
    ds->first();
    EXPECT_EQ(ds->fieldByName("Made").value().toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7)));
    EXPECT_EQ(ds->fieldByName("Qty").value().toInt(), 1);
    EXPECT_FALSE(ds->CommandText.contains("OPTION(FAST"));

    // The server-cursor hint never appears, with or without its marker, filtered or not.
    auto plain = Make("SELECT ID FROM Item /*INCLOAD*/", false);
    auto marked = Make("SELECT ID FROM Item /*NO_OPTION_FAST*/", false);
    for (TkvDS* d : {plain.get(), marked.get()}) {
        // Apply rebuilds CommandText from the statement and the filter without opening the
        // dataset, so the composed text can be checked by itself.
        kv::AsDEO(d)->GetSQLObject()->SetFilter("ID <> 'B'");
        d->Extension()->Composer()->Apply();
        EXPECT_FALSE(d->CommandText.contains("OPTION(FAST")) << d->CommandText.toStdString();
        // Shows that the statement really was recomposed; otherwise the missing hint would prove
        // nothing.
        EXPECT_TRUE(d->CommandText.contains("VudodIrudi")) << d->CommandText.toStdString();
    }
    // The composition keeps the SQL Server form whatever the dialect.
    EXPECT_TRUE(plain->CommandText.contains("TOP 65")) << plain->CommandText.toStdString();
    // Only this one is opened: SQLite doesn't know TOP, so the other statement is checked as text.
    // The filter removes B from the three rows.
    marked->open();
    EXPECT_EQ(marked->recordCount(), 2);
}

TEST_F(AdoDataSetTest, ReadOnlyDataSetRefusesEdits) {
    // The second argument of false makes the dataset read-only; the tests that post leave it out.
    auto ds = Make("SELECT ID, Name FROM Item", false);
    ds->open();
    EXPECT_FALSE(ds->canModify());
    EXPECT_ANY_THROW(ds->edit());
}

TEST_F(AdoDataSetTest, PostsInsertEditAndDeleteThroughTheResolver) {
    auto ds = Make("SELECT ID, Name, Qty FROM Item ORDER BY ID");
    ds->open();
    ds->append();
    ds->fieldByName("ID").setValue("D");
    // The apostrophe checks that the value reaches the table unchanged; in the Count condition it
    // has to be doubled.
    ds->fieldByName("Name").setValue("O'Neil pump");
    ds->fieldByName("Qty").setValue(4);
    ds->post();
    EXPECT_EQ(Count("ID = 'D' AND Name = 'O''Neil pump' AND Qty = 4"), 1);

    ASSERT_TRUE(ds->locate("ID", QString("B")));
    ds->edit();
    ds->fieldByName("Name").setValue("Gate valve");
    ds->post();
    EXPECT_EQ(Count("ID = 'B' AND Name = 'Gate valve'"), 1);

    ASSERT_TRUE(ds->locate("ID", QString("C")));
    ds->deleteRecord();
    EXPECT_EQ(Count("ID = 'C'"), 0);
    // Each post opens and ends its own transaction, so after three of them the counter is back at
    // 0 and the connection is free.
    EXPECT_EQ(factory->TransactionCounter(), 0);
    EXPECT_FALSE(factory->Connection().inTransaction());
}

TEST_F(AdoDataSetTest, PostJoinsTheCallersTransaction) {
    auto ds = Make("SELECT ID, Name FROM Item");
    ds->open();
    // Begin raises the counter to 1 and the post takes it to 2 and back. The real commit waits for
    // 0, so the rollback below still removes the row.
    factory->BeginTransaction();
    ds->append();
    ds->fieldByName("ID").setValue("T");
    ds->post();
    EXPECT_TRUE(factory->Connection().inTransaction()); // the post's commit only lowered the counter
    factory->RollbackTransaction();
    EXPECT_EQ(Count("ID = 'T'"), 0);
}

TEST_F(AdoDataSetTest, FailingPostRollsBackAndKeepsTheRecord) {
    auto ds = Make("SELECT ID, Name FROM Item");
    ds->open();
    // An after-post handler that fails undoes the written row.
    kv::AsDEO(ds.get())->SetOnAfterPostLate([](kvdata::DataSet*) { throw kv::Exception("refused"); });
    // The handler runs after the row is written but before the transaction ends, which is why its
    // exception can still take the row back.
    ds->append();
    ds->fieldByName("ID").setValue("X");
    EXPECT_THROW(ds->post(), kv::Exception);
    // The record stays in insert mode with its values, so it can be corrected and posted again;
    // the next step relies on that.
    EXPECT_TRUE(ds->isInserting());
    EXPECT_EQ(Count("ID = 'X'"), 0);
    EXPECT_EQ(factory->TransactionCounter(), 0);
    // The server's refusal carries the driver's message.
    kv::AsDEO(ds.get())->SetOnAfterPostLate(nullptr);
    // Works on the same pending record, without a new append. With the handler gone, the empty key
    // is the only reason left to fail.
    ds->fieldByName("ID").clear();
    ds->fieldByName("Name").setValue("no key");
    try {
        ds->post();
        FAIL() << "a row without its key posted";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.message().contains("NOT NULL", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_TRUE(ds->isInserting());
    EXPECT_FALSE(factory->Connection().inTransaction());
}

TEST_F(AdoDataSetTest, OpenErrorCarriesTheDriversMessage) {
    auto ds = Make("SELECT Nope FROM Item");
    try {
        ds->open();
        FAIL() << "opened";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.message().contains("no such column")) << e.message().toStdString();
    }
    // A failed open leaves the dataset closed, not half open.
    EXPECT_FALSE(ds->isActive());
}

// Each handler adds its name to one log, so a single comparison checks the whole order. beforeOpen
// is the dataset's own event and has to run between the early and late ones.
TEST_F(AdoDataSetTest, EventsRunEarlyStandardLate) {
    auto ds = Make("SELECT ID, Name FROM Item ORDER BY ID");
    QStringList log;
    kv::IkvDEO* deo = kv::AsDEO(ds.get());
    deo->SetOnBeforeActivate([&](kvdata::DataSet*) { log << "activate"; });
    deo->SetOnBeforeOpenEarly([&](kvdata::DataSet*) { log << "bo-early"; });
    ds->beforeOpen = [&](kvdata::DataSet&) { log << "bo"; };
    deo->SetOnBeforeOpenLate([&](kvdata::DataSet*) { log << "bo-late"; });
    deo->SetOnAfterOpenEarly([&](kvdata::DataSet*) { log << "ao-early"; });
    deo->SetOnAfterOpenLate([&](kvdata::DataSet*) { log << "ao-late"; });
    deo->SetOnAfterScrollEarly([&](kvdata::DataSet*) { log << "scroll"; });
    deo->SetOnFieldChange([&](kvdata::Field* f) { log << "change " + f->fieldName(); });
    ds->open();
    // The first scroll comes after the open events, and loading the rows raises no field change.
    EXPECT_EQ(log, QStringList({"activate", "bo-early", "bo", "bo-late", "ao-early", "ao-late", "scroll"}));

    // Locked events defer one after-scroll to the outermost unlock.
    log.clear();
    // Locks nest: two of them need two unlocks, and the scroll caused by next() waits for the
    // second.
    deo->LockEvents(true);
    deo->LockEvents(true);
    ds->next();
    deo->LockEvents(false);
    EXPECT_TRUE(log.isEmpty());
    deo->LockEvents(false);
    EXPECT_EQ(log, QStringList({"scroll"}));
    log.clear();
    // A surplus unlock must neither raise the event again nor take the counter below zero.
    deo->LockEvents(false); // no lock to end
    EXPECT_TRUE(log.isEmpty());

    ds->edit();
    ds->fieldByName("Name").setValue("x");
    EXPECT_EQ(log, QStringList({"change Name"}));
    // Drops the edit so that nothing is written to the table.
    ds->cancel();
}

TEST_F(AdoDataSetTest, RequeryReopensAndKeepsThePosition) {
    auto ds = Make("SELECT ID, Name FROM Item ORDER BY ID");
    kv::IkvDS* ids = kv::AsDS(ds.get());
    kv::AsDEO(ds.get())->GetSQLObject()->SetKeyFieldName("ID"); // bookmarks by key
    ids->Requery(false, false);                                 // closed: opens at the first record
    ASSERT_TRUE(ds->isActive());
    EXPECT_EQ(ds->fieldByName("ID").asString(), "A");
    ASSERT_TRUE(ds->locate("ID", QString("B")));
    // Written behind the dataset's back, so the value it shows tells whether the rows were read
    // again.
    Exec("UPDATE Item SET Name = 'Changed' WHERE ID = 'B'");
    ids->Requery(false, false); // open and no position to keep: nothing happens
    EXPECT_EQ(ds->fieldByName("Name").asString(), "Valve");
    ids->Requery(true, false); // not marked for rebuilding, reopened all the same
    // The reopened dataset finds B by its key, not by its row number.
    EXPECT_EQ(ds->fieldByName("ID").asString(), "B");
    EXPECT_EQ(ds->fieldByName("Name").asString(), "Changed");
    Exec("DELETE FROM Item WHERE ID = 'B'");
    ids->Requery(true, false); // the record is gone: first record, no error
    EXPECT_EQ(ds->fieldByName("ID").asString(), "A");
}

TEST_F(AdoDataSetTest, StatementListRunsBeforeTheQuery) {
    auto ds = Make(QString());
    kv::IkvDS* ids = kv::AsDS(ds.get());
    QString rest;
    ids->ExtractStatementList("CREATE TEMP TABLE Pick (ID varchar(32), Flag int) /*STMT*/ "
                              "INSERT INTO Pick VALUES ('B', #ForFields#) /*END_STMT_LIST*/"
                              "SELECT Item.ID, Pick.Flag FROM Item JOIN Pick ON Pick.ID = Item.ID",
                              rest);
    ASSERT_EQ(ids->GetStatementList()->Count(), 2);
    EXPECT_EQ(rest, "SELECT Item.ID, Pick.Flag FROM Item JOIN Pick ON Pick.ID = Item.ID");
    ids->SetSQL(rest);
    ds->open();
    // Pick holds only B, so the join returns one row; that also proves the statements ran first on
    // the same connection, since the table is temporary.
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("ID").asString(), "B");
    // #ForFields# was replaced by 0 for an ordinary open.
    EXPECT_EQ(ds->fieldByName("Flag").value().toInt(), 0);

    // A failing statement stops the list and the open, with the driver's message.
    ds->close();
    // The name is set because the error message starts with it.
    ds->name = "dstPick";
    // SetText replaces the old list and splits at the same marker. The second statement would drop
    // the table, so the count below shows whether it was sent.
    ids->GetStatementList()->SetText("INSERT INTO Nowhere VALUES (1) /*STMT*/ DROP TABLE Item");
    try {
        ds->open();
        FAIL() << "opened";
    } catch (const kv::Exception& e) {
        EXPECT_TRUE(e.message().startsWith("dstPick: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("no such table")) << e.message().toStdString();
    }
    EXPECT_EQ(Count(), 3); // the second statement was never sent
}

TEST_F(AdoDataSetTest, ExecSQLRunsTheStatementAndResetsItsOptions) {
    auto ds = Make("UPDATE Item SET Qty = Qty + 10 WHERE ID = #id#", false);
    kv::IkvDS* ids = kv::AsDS(ds.get());
    ids->GetStatementList()->Add("UPDATE Item SET Name = 'listed' WHERE ID = 'C'");
    // The value is put into the statement as SQL text, so it has to bring its own quotes.
    ids->SetParam("id", "'A'");
    ids->ExecSQL();
    EXPECT_FALSE(ds->ExecuteNoRecords);
    // A starts with a quantity of 1, and 1 + 10 = 11; a statement run twice would give 21.
    EXPECT_EQ(Count("ID = 'A' AND Qty = 11"), 1);
    EXPECT_EQ(Count("Name = 'listed'"), 1);
    ids->SetSQL("UPDATE Nowhere SET x = 1");
    EXPECT_THROW(ids->ExecSQL(), sqlclient::SqlError);
    // The option is reset after a failure too; otherwise the dataset would keep it for its next
    // use.
    EXPECT_FALSE(ds->ExecuteNoRecords);
}

TEST_F(AdoDataSetTest, Parameters) {
    auto ds = Make("SELECT ID FROM Item WHERE ID = #a# OR Name = #b#");
    kv::IkvDS* ids = kv::AsDS(ds.get());
    // Pairs are split at semicolons and each pair at its first equals sign, so the value 'x=y'
    // keeps its own.
    ids->SetParams("a='A';b='x=y'");
    EXPECT_EQ(ids->GetParam("a"), "'A'");
    // Parameter names ignore case.
    EXPECT_EQ(ids->GetParam("B"), "'x=y'");
    EXPECT_EQ(ids->GetParamCount(), 2);
    // An index outside the range gives an empty name and no error.
    EXPECT_EQ(ids->GetParamName(-1), "");
    EXPECT_EQ(ids->GetParamName(2), "");
    ds->open();
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"A"}));
    // A blank parameter text neither closes the dataset nor clears the parameters: the copy made
    // below still gets 'A' and finds its row.
    ids->SetParams("   ");
    EXPECT_TRUE(ds->isActive());

    auto copy = Make("SELECT ID FROM Item WHERE ID = #a#");
    kv::AsDS(copy.get())->CopyParams(ds.get());
    copy->open();
    EXPECT_EQ(copy->recordCount(), 1);
}

TEST_F(AdoDataSetTest, KeyFilterOnADateKeyUsesTheDialectsLiteral) {
    // Dialect 0 writes dates between # signs, month first and without leading zeros, with points
    // in the time: 13:05:07 becomes 13.5.7. Only the text is checked, as SQLite could not run it.
    factory->SetDialect(0);
    auto ds = Make("SELECT ID, Made FROM Item");
    kv::IkvSQL* sql = kv::AsDEO(ds.get())->GetSQLObject();
    sql->SetKeyFieldName("Made");
    sql->SetKeyValueFilter(QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7)));
    EXPECT_TRUE(kv::AsDS(ds.get())->GetFinalSQL().contains("#1/31/2020 13.5.7#"))
        << kv::AsDS(ds.get())->GetFinalSQL().toStdString();
}

TEST_F(AdoDataSetTest, QueryVariantReplacesTheStatement) {
    auto ds = Make("SELECT ID FROM Item");
    QVariant v;
    // The text passed in runs instead of the dataset's own query, and the dataset is closed
    // afterwards.
    EXPECT_TRUE(kv::AsDS(ds.get())->QueryVariant("SELECT Name FROM Item WHERE ID = 'C'", v));
    EXPECT_EQ(v.toString(), "Motor");
    EXPECT_FALSE(ds->isActive());
    // A failure is reported by false, a Null value and one shown message, not by an exception. The
    // single message also means that the successful call showed none.
    EXPECT_FALSE(kv::AsDS(ds.get())->QueryVariant("SELECT * FROM Nowhere", v));
    EXPECT_TRUE(kv::VarIsNull(v));
    EXPECT_EQ(shown.texts.size(), 1);
}

TEST_F(AdoDataSetTest, SavedFilesReadBackInEitherFormat) {
    auto ds = Make("SELECT ID, Name, Qty, Made FROM Item ORDER BY ID");
    ds->open();
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        const QString file = dir.filePath(QString("rows%1").arg(format));
        kv::AsDS(ds.get())->SaveToFile(file, format);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Format 1 is XML and the other two are not. peek leaves the read position alone.
        EXPECT_EQ(f.peek(5) == "<?xml", format == 1);

        // Its own query names a table that doesn't exist, so the rows can only come from the file.
        // LoadFromFile is not told the format and has to recognise it.
        auto loaded = Make("SELECT ID FROM Nowhere");
        kv::AsDS(loaded.get())->LoadFromFile(file);
        ASSERT_TRUE(loaded->isActive());
        // The fields come from the file too: four, though the query names one.
        EXPECT_EQ(loaded->fieldCount(), 4);
        EXPECT_EQ(Column(*loaded, "Name"), QStringList({"Pump", "Valve", "Motor"}));
        loaded->first();
        EXPECT_EQ(loaded->fieldByName("Made").value().toDateTime(),
                  QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7)));
        loaded->next();
        // The second row has no date, and it has to come back as null, not as a zero date.
        EXPECT_TRUE(loaded->fieldByName("Made").isNull());
    }
}

TEST_F(AdoDataSetTest, DeleteRecordCancelsAnInsertAndWarnsWhenRefused) {
    // A global service that outlives the test, so it is taken away again at the end.
    kv::SetDB(std::make_shared<FakeDB>());
    auto ds = Make("SELECT ID, Name FROM Item ORDER BY ID");
    kv::IkvDS* ids = kv::AsDS(ds.get());
    ds->open();
    ds->append();
    // The new row was never sent, so deleting it only cancels the insert and counts as success.
    EXPECT_TRUE(ids->DeleteRecord(false, false));
    EXPECT_FALSE(ds->isInserting());
    EXPECT_EQ(Count(), 3);

    // The trigger makes the server refuse to delete A, which stands in for a row that other
    // records point to.
    Exec("CREATE TRIGGER KeepA BEFORE DELETE ON Item WHEN old.ID = 'A' BEGIN SELECT RAISE(ABORT, 'kept'); "
         "END");
    ds->first();
    EXPECT_FALSE(ids->DeleteRecord(false, true));
    EXPECT_EQ(shown.warnings, 1);
    EXPECT_EQ(shown.texts.value(0), "The record can't be deleted. Probably annother record points to it.");
    EXPECT_EQ(Count("ID = 'A'"), 1);
    // The refused row must also stay in the dataset, or it would no longer match the table.
    EXPECT_EQ(ds->recordCount(), 3);
    kv::SetDB(nullptr);
}

TEST_F(AdoDataSetTest, FactoryGoingAwayCutsItsDataSetsOff) {
    auto ds = Make("SELECT ID FROM Item");
    ds->open();
    // The dataset outlives its factory here: it has to be closed and lose its pointer, so that a
    // later open fails cleanly instead of using a dead object.
    factory.reset();
    EXPECT_FALSE(ds->isActive());
    EXPECT_EQ(ds->Factory(), nullptr);
    EXPECT_ANY_THROW(ds->open());
}

} // namespace

namespace {

TEST_F(AdoDataSetTest, RefreshDataRereadsTheRowsThenScrolls) {
    auto ds = Make("SELECT ID, Name FROM Item ORDER BY ID");
    ds->open();
    ASSERT_TRUE(ds->locate("ID", QString("B")));
    int scrolls = 0;
    kv::AsDEO(ds.get())->SetOnAfterScrollLate([&](kvdata::DataSet*) { ++scrolls; });
    Exec("UPDATE Item SET Name = 'Renamed' WHERE ID = 'B'");
    Exec("INSERT INTO Item (ID, Name) VALUES ('AA', 'New')");
    kv::AsDS(ds.get())->RefreshData();
    EXPECT_EQ(ds->recordCount(), 4);
    // The new key AA sorts between A and B, so the rows were read again in query order and not
    // just updated in place.
    EXPECT_EQ(Column(*ds, "Name"), QStringList({"Pump", "New", "Renamed", "Motor"}));
    EXPECT_GE(scrolls, 1);
}

TEST_F(AdoDataSetTest, RecordOperationsNeedAnOpenDataSet) {
    auto ds = Make("SELECT ID, Name FROM Item ORDER BY ID");
    kv::IkvDS* ids = kv::AsDS(ds.get());
    // On a closed dataset these calls return false and don't throw.
    EXPECT_FALSE(ids->AppendRecord());
    EXPECT_FALSE(ids->PostChanges());
    ds->open();
    ASSERT_TRUE(ids->AppendRecord());
    ds->fieldByName("ID").setValue("E");
    ASSERT_TRUE(ids->InsertRecord()); // posts the pending row first
    EXPECT_EQ(Count("ID = 'E'"), 1);
    // Drops the row InsertRecord has just started; only E was posted.
    ds->cancel();
    // The name is built as dst + Item + List. The second call changes nothing, because a name that
    // is already set is kept.
    ids->AssignDefaultName("Item", "List");
    EXPECT_EQ(ds->name, "dstItemList");
    ids->AssignDefaultName("Other", "");
    EXPECT_EQ(ds->name, "dstItemList");
}

} // namespace

namespace {

TEST_F(AdoDataSetTest, IndexFieldNamesSortTheOpenRows) {
    kv::SetApp(std::make_shared<kvtest::NullIkvApp>()); // no collation wrapper
    auto ds = Make("SELECT ID, Name FROM Item");
    kv::AsDEO(ds.get())->GetSQLObject()->SetKeyFieldName("ID");
    ds->open();
    ASSERT_TRUE(ds->Locate("ID", {QString("C")}));
    // Sorts the rows already loaded: the query has no ORDER BY, and the new order is Motor, Pump,
    // Valve.
    kv::AsDS(ds.get())->SetIndexFieldNames("Name");
    EXPECT_EQ(ds->fieldByName("ID").asString(), "C"); // the current record stays
    EXPECT_EQ(Column(*ds, "Name"), QStringList({"Motor", "Pump", "Valve"}));
    EXPECT_EQ(ds->IndexFieldNames, "Name");
    // The application object is global, so it is removed for the tests that follow.
    kv::SetApp(nullptr);
}

} // namespace
