// Statements the SQL resolver writes for a select over two base tables.
#include "DataTestSupport.h"

#include "platform/data/DataError.h"
#include "platform/data/FieldTypes.h"
#include "platform/data/SqlResolver.h"

#include <gtest/gtest.h>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// Edits a one-row result joined from three tables and compares the exact SQL text that reaches a
// recording executor in place of a server. A post or delete goes from the dataset to the resolver,
// which splits the fields by base table and sends one statement for each table that takes part, in
// table order. The executor logs the text, answers selects with prepared rows and can be told to
// fail. A derived executor also logs bound values, for the tests in which placeholders replace the
// literals. The last tests check the literal and identifier formatting by itself.
class RecordingExecutor : public StatementExecutor {
public:
    void execute(const QString& sql) override {
        // Throws before logging, so a failed statement leaves no trace in the list.
        if (!failWith.isEmpty()) throw kvp::Exception(failWith);
        statements << sql;
    }
    // Gives the same rows whatever table is asked for, so with two tables re-read both get the
    // same data.
    QVector<Row> select(const QString& sql) override {
        selects << sql;
        return selectRows;
    }
    QStringList statements, selects;
    QVector<Row> selectRows;
    QString failWith;
};

// SELECT P.posID, P.posName, P.pos_nodeID, N.nodeID, N.nodeName,
//        <expression> AS CirPath, D.dtName
// FROM Position P JOIN Node N ON ... LEFT JOIN DocType D ON ...
// DocType's key is not in the select list, CirPath has no base column.
class TwoTableSelect : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument marks a key column. posID and nodeID are marked, while no DocType
        // column is.
        provider->columns = {makeColumn("posID", "int", 0, "Position", true),
                             makeColumn("posName", "varchar", 50, "Position"),
                             makeColumn("pos_nodeID", "char", 32, "Position"),
                             makeColumn("nodeID", "char", 32, "Node", true),
                             makeColumn("nodeName", "varchar", 50, "Node"),
                             makeColumn("CirPath", "varchar", 200),
                             makeColumn("dtName", "varchar", 30, "DocType")};
        provider->rows = {{7, QString("Inlet"), QString("N1"), QString("N1"), QString("Pump"),
                           QString("/Plant/Pump"), QString("Manual")}};
        // The order matters: the first table is the one that gets the plain insert and the delete,
        // the later ones count as joined.
        resolver->setTableOrder({"Position", "Node", "DocType"});
        // Off by default in this fixture, so a post sends only its writes and the edited values
        // are not replaced by the prepared rows.
        resolver->refreshAfterPost = false;
        ds.setProvider(provider);
        ds.setResolver(resolver);
        ds.open();
    }
    Field& f(const char* name) { return ds.fieldByName(name); }
    std::shared_ptr<VectorRowProvider> provider = std::make_shared<VectorRowProvider>();
    // Declared before the resolver, which is built on a reference to it, and so destroyed after
    // the resolver and the dataset.
    RecordingExecutor executor;
    std::shared_ptr<SqlResolver> resolver = std::make_shared<SqlResolver>(executor);
    DataSet ds{"Positions"};
};

TEST_F(TwoTableSelect, EditUpdatesTheChangedColumnsOfEachTableByTheOriginalKey) {
    ds.edit();
    f("posName").setAsString("Outlet");
    f("nodeName").setAsString("Pump 'A'");
    f("CirPath").setAsString("/Plant/Pump 'A'"); // written in the buffer only
    f("dtName").setAsString("Drawing");          // DocType does not take part
    f("pos_nodeID").setAsString("N1");           // assigned but unchanged
    ds.post();
    // One statement per table with a real change, each with its own key in WHERE. posName and
    // nodeName are the only columns set, and the quotes inside the value are doubled.
    EXPECT_EQ(executor.statements, (QStringList{"UPDATE Position SET posName='Outlet' WHERE posID=7",
                                                "UPDATE Node SET nodeName='Pump ''A''' WHERE nodeID='N1'"}));
    EXPECT_EQ(f("CirPath").asString(), "/Plant/Pump 'A'");
}

TEST_F(TwoTableSelect, ChangingTheKeyUpdatesWhereTheOldKeyWas) {
    ds.edit();
    f("posID").setAsInteger(8);
    ds.post();
    // SET carries the new key 8 and WHERE the old 7, since the stored row still has 7 at that
    // moment. Using the new value in both places would match no row.
    EXPECT_EQ(executor.statements, QStringList{"UPDATE Position SET posID=8 WHERE posID=7"});
}

TEST_F(TwoTableSelect, AnUnchangedRecordSendsNothing) {
    ds.edit();
    // Assigns the value the field already has. The resolver goes by a difference in value, not by
    // the assignment, so no statement is sent.
    f("posName").setAsString("Inlet");
    ds.post();
    EXPECT_TRUE(executor.statements.isEmpty());
}

TEST_F(TwoTableSelect, InsertWritesTheFirstTablePlainlyAndUpsertsTheJoinedOnes) {
    ds.append();
    f("posID").setAsInteger(8);
    f("posName").setAsString("Drain");
    f("pos_nodeID").setAsString("N2");
    f("nodeID").setAsString("N2");
    f("nodeName").setAsString("Valve");
    f("CirPath").setAsString("/Plant/Valve");
    f("dtName").setAsString("Manual");
    ds.post();
    // The position is new and is simply inserted. The node may already exist, so its statement
    // tests the key first and then updates or inserts; the update leaves the key itself out of
    // SET. The assigned dtName and CirPath appear nowhere, as one belongs to a table without a key
    // and the other to none.
    EXPECT_EQ(executor.statements,
              (QStringList{"INSERT INTO Position (posID,posName,pos_nodeID) VALUES (8,'Drain','N2')",
                           "IF EXISTS (SELECT * FROM Node WHERE nodeID='N2') UPDATE Node SET "
                           "nodeName='Valve' WHERE nodeID='N2' ELSE INSERT INTO Node (nodeID,nodeName) "
                           "VALUES ('N2','Valve')"}));
}

TEST_F(TwoTableSelect, InsertSkipsTablesWithNothingAssignedAndInsertsPlainlyWithoutAKey) {
    // posID stays unassigned below, and a required field without a value would stand in the way of
    // the post.
    f("posID").setRequired(false); // an identity column
    ds.append();
    f("posName").setAsString("Server keyed");
    f("nodeID").setAsString("N1"); // only the key of an existing node
    ds.post();
    // Only assigned columns are listed, so the key is absent from the first insert. With nothing
    // but the key given for Node there is nothing to update, and the statement shrinks to an
    // insert if the row is missing.
    EXPECT_EQ(executor.statements,
              (QStringList{"INSERT INTO Position (posName) VALUES ('Server keyed')",
                           "IF NOT EXISTS (SELECT * FROM Node WHERE nodeID='N1') INSERT INTO Node "
                           "(nodeID) VALUES ('N1')"}));
}

TEST_F(TwoTableSelect, DeleteRemovesTheRowOfTheFirstTableOnly) {
    ds.deleteRecord();
    // The joined Node row stays, since other positions may refer to it.
    EXPECT_EQ(executor.statements, QStringList{"DELETE FROM Position WHERE posID=7"});
    EXPECT_TRUE(ds.isEmpty());
}

TEST_F(TwoTableSelect, ValuesReachTheTextOnlyThroughTheLiteralFormatter) {
    // Marks each value with its field name, so a value that bypassed the formatter would stand out
    // in the text.
    auto custom = std::make_shared<SqlResolver>(executor, [](const QVariant& v, const Field& fld) {
        return QStringLiteral("<%1:%2>").arg(fld.fieldName(), v.toString());
    });
    custom->setTableOrder({"Position"});
    custom->refreshAfterPost = false;
    ds.setResolver(custom);
    ds.edit();
    f("posName").setAsString("x'; DROP TABLE Position --");
    ds.post();
    // Both the SET value and the key in WHERE carry the mark. The text inside is unaltered,
    // because quoting is wholly the formatter's job and the resolver adds none.
    EXPECT_EQ(executor.statements,
              QStringList{
                  "UPDATE Position SET posName=<posName:x'; DROP TABLE Position --> WHERE posID=<posID:7>"});
}

// An executor that binds values: each statement with the values of its stand-ins.
class BindingExecutor : public RecordingExecutor {
public:
    // Tells the resolver that it may call the overloads taking a list of values.
    bool bindsValues() const override { return true; }
    // Text and values are logged together. A statement sent through the inherited one-argument
    // form adds to statements but not to bound.
    void execute(const QString& sql, const QVector<QVariant>& values) override {
        statements << sql;
        bound << values;
    }
    QVector<Row> select(const QString& sql, const QVector<QVariant>& values) override {
        selects << sql;
        bound << values;
        return selectRows;
    }
    // One entry per bound call, with executes and selects mixed in the order they were made.
    QVector<QVector<QVariant>> bound;
};

TEST_F(TwoTableSelect, BoundValuesFollowTheirStandInsInTextOrder) {
    BindingExecutor binding;
    auto bound = std::make_shared<SqlResolver>(binding);
    bound->setTableOrder({"Position", "Node", "DocType"});
    bound->standIn = [](const QVariant& v, const Field&, QString& standIn, QVariant& value) {
        if (v.typeId() == QMetaType::QString && v.toString() == "literal") return false; // written as text
        standIn = v.typeId() == QMetaType::QString ? QStringLiteral("''") : QStringLiteral("0");
        value = v;
        return true;
    };
    // refreshAfterPost is left alone on this resolver and the post does re-read, so the record
    // ends up with these values, among them the key 8 used further down.
    binding.selectRows = {{8, QString("Drain"), QString("N2")}};
    ds.setResolver(bound);
    ds.append();
    f("posID").setAsInteger(8);
    f("posName").setAsString("literal");
    f("pos_nodeID").setAsString("N2");
    f("nodeID").setAsString("N2");
    f("nodeName").setAsString("Valve");
    ds.post();
    EXPECT_EQ(binding.statements,
              (QStringList{"INSERT INTO Position (posID,posName,pos_nodeID) VALUES (0,'literal','')",
                           "IF EXISTS (SELECT * FROM Node WHERE nodeID='') UPDATE Node SET nodeName='' WHERE "
                           "nodeID='' ELSE INSERT INTO Node (nodeID,nodeName) VALUES ('','')"}));
    EXPECT_EQ(binding.selects, (QStringList{"SELECT posID,posName,pos_nodeID FROM Position WHERE posID=0",
                                            "SELECT nodeID,nodeName FROM Node WHERE nodeID=''"}));
    // The values follow the text from left to right and are repeated where a field is repeated.
    // The node statement needs five: the key in EXISTS, the name in SET, the key in WHERE, then
    // key and name in VALUES. The first list lacks "literal", which was written as text. The last
    // two lists belong to the re-reads.
    const QVector<QVector<QVariant>> values = {
        {8, QString("N2")},
        {QString("N2"), QString("Valve"), QString("N2"), QString("N2"), QString("Valve")},
        {8},
        {QString("N2")}};
    EXPECT_EQ(binding.bound, values);
    EXPECT_TRUE(executor.statements.isEmpty());
    // An executor that cannot bind gets the values written in, stand-ins or not.
    auto unbound = std::make_shared<SqlResolver>(executor);
    // The same callback as before, so the different result below is due to the executor alone.
    unbound->standIn = bound->standIn;
    unbound->setTableOrder({"Position"});
    unbound->refreshAfterPost = false;
    ds.setResolver(unbound);
    ds.edit();
    f("posName").setAsString("Sump");
    ds.post();
    EXPECT_EQ(executor.statements, QStringList{"UPDATE Position SET posName='Sump' WHERE posID=8"});
}

TEST_F(TwoTableSelect, AnExecutorThatCannotMixGetsEveryValueWrittenInWhenOneHasNoStandIn) {
    BindingExecutor binding;
    auto bound = std::make_shared<SqlResolver>(binding);
    bound->setTableOrder({"Position"});
    bound->mixesLiterals = false;
    bound->standIn = [](const QVariant& v, const Field&, QString& standIn, QVariant& value) {
        if (v.typeId() == QMetaType::QString && v.toString() == "literal") return false; // a decimal, say
        standIn = v.typeId() == QMetaType::QString ? QStringLiteral("''") : QStringLiteral("0");
        value = v;
        return true;
    };
    binding.selectRows = {{8, QString("literal"), QString("N2")}};
    ds.setResolver(bound);
    ds.append();
    f("posID").setAsInteger(8);
    f("posName").setAsString("literal");
    f("pos_nodeID").setAsString("N2");
    f("nodeID").setAsString("N2");
    ds.post();
    // The writes have all values written in; the re-read by the key alone is bound again.
    EXPECT_EQ(binding.statements.value(0).toStdString(),
              "INSERT INTO Position (posID,posName,pos_nodeID) VALUES (8,'literal','N2')");
    EXPECT_EQ(binding.selects.value(0).toStdString(),
              "SELECT posID,posName,pos_nodeID FROM Position WHERE posID=0");
    // The first bound entry belongs to the re-read, which shows that the insert went out without
    // bound values.
    EXPECT_EQ(binding.bound.value(0), QVector<QVariant>{8});
    // A record whose values all have stand-ins is still bound.
    binding.statements.clear();
    binding.bound.clear();
    ds.edit();
    f("pos_nodeID").setAsString("N3");
    ds.post();
    EXPECT_EQ(binding.statements.value(0).toStdString(), "UPDATE Position SET pos_nodeID='' WHERE posID=0");
    EXPECT_EQ(binding.bound.value(0), (QVector<QVariant>{QString("N3"), 8}));
}

TEST_F(TwoTableSelect, CatalogueKeysDecideWhichTablesTakePart) {
    // Node's key has a second column the select list lacks: Node is not written.
    resolver->primaryKey = [](const QString& table) {
        return table == "Node" ? QStringList{"nodeID", "nodeVersion"} : QStringList{"posID"};
    };
    ds.edit();
    f("posName").setAsString("A");
    f("nodeName").setAsString("B");
    ds.post();
    EXPECT_EQ(executor.statements, QStringList{"UPDATE Position SET posName='A' WHERE posID=7"});
}

TEST_F(TwoTableSelect, AfterPostTheWrittenTablesAreReRead) {
    resolver->refreshAfterPost = true;
    // The middle value differs from the one typed below, so the final check can tell a re-read
    // value from the edited one.
    executor.selectRows = {{7, QString("Set by trigger"), QString("N1")}};
    ds.edit();
    f("posName").setAsString("Outlet");
    ds.post();
    // Node is read again as well, although the edit changed only a Position column.
    EXPECT_EQ(executor.selects, (QStringList{"SELECT posID,posName,pos_nodeID FROM Position WHERE posID=7",
                                             "SELECT nodeID,nodeName FROM Node WHERE nodeID='N1'"}));
    // The Node read returned the Position row's layout: only the first two slots.
    EXPECT_EQ(f("posName").asString(), "Set by trigger");
}

TEST_F(TwoTableSelect, AFailingStatementLeavesTheRecordInEditState) {
    executor.failWith = "Violation of PRIMARY KEY constraint";
    ds.edit();
    f("posName").setAsString("Outlet");
    // The executor's exception passes through post() unchanged, and the user's input is kept for
    // another try or a cancel.
    EXPECT_THROW(ds.post(), kvp::Exception);
    EXPECT_TRUE(ds.isEditing());
    EXPECT_EQ(f("posName").asString(), "Outlet");
}

TEST(SqlResolverErrors, AResultWithoutAnyKeyCannotBeWritten) {
    RecordingExecutor executor;
    // The column names neither a base table nor a key, so there is nothing to build a WHERE from.
    auto provider = std::make_shared<VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("Total", "int")}, QVector<Row>{{1}});
    DataSet ds("Totals");
    ds.setProvider(provider);
    ds.setResolver(std::make_shared<SqlResolver>(executor));
    ds.open();
    // Editing itself is allowed; the missing key is noticed only when the change has to be
    // written.
    ds.edit();
    ds.fieldByName("Total").setAsInteger(2);
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_TRUE(ds.isEditing());
    // The failed post has left the record in edit state, so the edit is dropped before the delete
    // is tried.
    ds.cancel();
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
    // The failed delete keeps the record in the dataset.
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST(SqlLiterals, DefaultFormatterAndIdentifiers) {
    // The form of a literal follows the type of the value, not of the field: 42 stays unquoted
    // even with this string field.
    StringField f;
    EXPECT_EQ(defaultSqlLiteral(nullValue(), f), "NULL");
    EXPECT_EQ(defaultSqlLiteral(QVariant(), f), "NULL");
    EXPECT_EQ(defaultSqlLiteral(QString("O'Brien"), f), "'O''Brien'");
    EXPECT_EQ(defaultSqlLiteral(QString(""), f), "''");
    EXPECT_EQ(defaultSqlLiteral(true, f), "1");
    EXPECT_EQ(defaultSqlLiteral(42, f), "42");
    EXPECT_EQ(defaultSqlLiteral(2.5, f), "2.5");
    EXPECT_EQ(defaultSqlLiteral(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)), f),
              "'2024-03-05T10:20:30.000'");
    EXPECT_EQ(defaultSqlLiteral(QDate(2024, 3, 5), f), "'2024-03-05'");
    EXPECT_EQ(defaultSqlLiteral(QByteArray("\x00\xff", 2), f), "0x00ff");
    EXPECT_EQ(quoteSqlIdentifier("posName"), "posName");
    // A name is split at its dots and each part is judged separately, so only the part with the
    // space gets brackets. A closing bracket inside a part is doubled, as the next check shows.
    EXPECT_EQ(quoteSqlIdentifier("dbo.Order Lines"), "dbo.[Order Lines]");
    EXPECT_EQ(quoteSqlIdentifier("a]b"), "[a]]b]");
    // Pairs of a name and its expected form. A leading digit or dollar sign needs brackets while a
    // later one does not, a letter outside ASCII needs them too, a part already in brackets is not
    // wrapped again, and an empty part becomes an empty pair.
    const std::pair<const char*, const char*> names[] = {
        {"#tmp", "#tmp"},       {"@v", "@v"},       {"a$1_b", "a$1_b"},       {"1abc", "[1abc]"},
        {"$x", "[$x]"},         {"[x y]", "[x y]"}, {"Příloha", "[Příloha]"}, {"db.dbo.T", "db.dbo.T"},
        {"x.[a b]", "x.[a b]"}, {"", "[]"},         {"a..b", "a.[].b"}};
    for (const auto& [name, quoted] : names)
        EXPECT_EQ(quoteSqlIdentifier(QString::fromUtf8(name)), QString::fromUtf8(quoted)) << name;
}

} // namespace
