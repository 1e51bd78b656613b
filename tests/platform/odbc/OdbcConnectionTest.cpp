// The ODBC client against the SQLite ODBC driver.
#include "OdbcTestDatabase.h"

#include <gtest/gtest.h>
#include <QDateTime>

using namespace kvodbc;
using kvodbc::test::TempSqliteFile;

namespace {

// The client delivers SQL NULL as a variant holding nullptr. Checking the type keeps it apart from
// an invalid variant and from an empty string.
bool isNull(const QVariant& v) {
    return v.metaType().id() == QMetaType::Nullptr;
}

class OdbcConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.connect(file.connectionString());
        db.execute("CREATE TABLE Item (ID varchar(32) NOT NULL PRIMARY KEY, Name nvarchar(50), Qty integer, "
                   "Price float, Made datetime, Data blob)");
    }
    // Declared before the connection, so the connection is destroyed first and the database file
    // is no longer open when its directory is removed.
    TempSqliteFile file;
    OdbcConnection db;
};

TEST_F(OdbcConnectionTest, ReadsColumnsAndValuesByTheClientConventions) {
    auto r =
        db.execute("INSERT INTO Item VALUES ('A', 'Pump ü', 3, 2.5, '2020-01-31 13:05:07.250', X'0102')");
    EXPECT_EQ(r.rowsAffected, 1);
    // Leaves every column but the key NULL for the checks on the second row.
    db.execute("INSERT INTO Item (ID) VALUES ('B')");

    auto res = db.execute("SELECT ID, Name, Qty, Price, Made, Data FROM Item ORDER BY ID");
    ASSERT_EQ(res.resultSets.size(), 1);
    const auto& set = res.resultSets.first();
    ASSERT_EQ(set.columns.size(), 6);
    QStringList types;
    for (const auto& c : set.columns)
        types << c.typeName;
    // These are the client's type names, not the declared ones: integer becomes int and blob
    // becomes binary.
    EXPECT_EQ(types.join(",").toStdString(), "varchar,nvarchar,int,float,datetime,binary");
    EXPECT_EQ(set.columns[0].name, "ID");
    EXPECT_EQ(set.columns[0].size, 32);
    // (The SQLite driver reports every column as nullable, NOT NULL or not.)
    EXPECT_TRUE(set.columns[1].nullable);
    EXPECT_EQ(set.columns[1].baseTable, "Item");
    EXPECT_EQ(set.columns[1].baseColumn, "Name");

    ASSERT_EQ(set.rows.size(), 2);
    const auto& a = set.rows[0];
    EXPECT_EQ(a[0].toString(), "A");
    EXPECT_EQ(a[1].toString(), QString::fromUtf8("Pump ü"));
    // Checks the stored type as well, because toInt() would also accept the text "3".
    EXPECT_EQ(a[2].metaType().id(), QMetaType::Int);
    EXPECT_EQ(a[2].toInt(), 3);
    EXPECT_DOUBLE_EQ(a[3].toDouble(), 2.5);
    EXPECT_EQ(a[4].toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7, 250)));
    EXPECT_EQ(a[5].toByteArray(), QByteArray("\x01\x02", 2));
    const auto& b = set.rows[1];
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(isNull(b[i])) << i;
}

TEST_F(OdbcConnectionTest, LongTextArrivesWhole) {
    // 20000 characters of three UTF-8 bytes each, 60000 bytes in all, in a column declared with
    // 50: the declared size must not limit what is read.
    const QString text(20000, QChar(0x263A));
    db.execute(QStringLiteral("INSERT INTO Item (ID, Name) VALUES ('L', '%1')").arg(text));
    auto res = db.execute("SELECT Name FROM Item");
    EXPECT_EQ(res.resultSets[0].rows[0][0].toString(), text);
}

TEST_F(OdbcConnectionTest, CursorHandsOutRowsOnDemand) {
    for (int i = 0; i < 5; ++i)
        db.execute(QStringLiteral("INSERT INTO Item (ID, Qty) VALUES ('%1', %1)").arg(i));
    auto cursor = db.openCursor("SELECT Qty FROM Item ORDER BY Qty");
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->columns().size(), 1);
    QVector<QVariant> row;
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row[0].toInt(), 0);
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row[0].toInt(), 1);
    // Closes with three of the five rows unread; after that the cursor counts as finished and
    // hands out nothing more.
    cursor->close();
    EXPECT_TRUE(cursor->atEnd());
    EXPECT_FALSE(cursor->fetch(row));
    // The connection takes the next statement after an abandoned cursor, too.
    auto next = db.openCursor("SELECT COUNT(*) FROM Item");
    // Running a statement ends the cursor still open on this connection, so its unread count row
    // is gone.
    db.execute("DELETE FROM Item WHERE ID = '0'");
    EXPECT_TRUE(next->atEnd());
    // A statement without a result set yields no cursor at all, so callers must test for null.
    EXPECT_EQ(db.openCursor("DELETE FROM Item"), nullptr);
}

TEST_F(OdbcConnectionTest, ErrorsCarryTheDriversMessage) {
    try {
        db.execute("SELECT * FROM NoSuchTable");
        FAIL() << "no error";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.message().contains("no such table")) << e.message().toStdString();
        // A faulty statement must not be mistaken for a broken connection.
        EXPECT_FALSE(e.connectionLost());
    }
    db.execute("INSERT INTO Item (ID) VALUES ('A')");
    try {
        db.execute("INSERT INTO Item (ID) VALUES ('A')");
        FAIL() << "no error";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.message().contains("UNIQUE", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    // The connection is still usable.
    EXPECT_EQ(db.execute("SELECT COUNT(*) FROM Item").resultSets[0].rows[0][0].toInt(), 1);
}

// Works without the fixture because the connection has to fail: the driver name does not exist.
// The message must leave out the password, and the object stays closed, so execute() throws.
TEST(OdbcConnect, FailureNamesNoPassword) {
    OdbcConnection db;
    try {
        db.connect("DRIVER={No Such Driver 42};UID=me;PWD=Secret99");
        FAIL() << "connected";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains("Secret99"));
    }
    EXPECT_FALSE(db.isOpen());
    EXPECT_THROW(db.execute("SELECT 1"), sqlclient::SqlError);
}

TEST_F(OdbcConnectionTest, ManualCommitTransactions) {
    db.beginTransaction();
    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(db.transactionCount(), 1);
    // A second begin is refused but leaves the first transaction running, as the rollback below
    // shows.
    EXPECT_THROW(db.beginTransaction(), sqlclient::SqlError);
    db.execute("INSERT INTO Item (ID) VALUES ('R')");
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    db.beginTransaction();
    db.execute("INSERT INTO Item (ID) VALUES ('C')");
    db.commit();
    // Autocommit is back: this row stays without a commit.
    db.execute("INSERT INTO Item (ID) VALUES ('D')");
    db.close();
    // A second connection reads what is really in the file: R was rolled back, C committed and D
    // stored by autocommit.
    OdbcConnection other;
    other.connect(file.connectionString());
    auto rows = other.execute("SELECT ID FROM Item ORDER BY ID").resultSets[0].rows;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "C");
    EXPECT_EQ(rows[1][0].toString(), "D");
    EXPECT_THROW(other.commit(), sqlclient::SqlError);
}

TEST_F(OdbcConnectionTest, ClosingRollsBackAnOpenTransaction) {
    db.beginTransaction();
    db.execute("INSERT INTO Item (ID) VALUES ('X')");
    db.close();
    OdbcConnection other;
    other.connect(file.connectionString());
    EXPECT_EQ(other.execute("SELECT COUNT(*) FROM Item").resultSets[0].rows[0][0].toInt(), 0);
}

TEST_F(OdbcConnectionTest, CatalogueTablesAndKeys) {
    // The key order B, A is the reverse of the alphabetical one, so a sorted key list would be
    // noticed.
    db.execute("CREATE TABLE Pair (B integer NOT NULL, A integer NOT NULL, V text, PRIMARY KEY (B, A))");
    db.execute("CREATE TABLE Loose (V text)");
    db.execute("CREATE VIEW LooseView AS SELECT V FROM Loose");
    QStringList tables = db.tableNames();
    // Sorted so that the order from the driver does not matter; the view must be absent from the
    // list.
    tables.sort();
    EXPECT_EQ(tables, QStringList({"Item", "Loose", "Pair"}));
    EXPECT_EQ(db.primaryKeyColumns("Pair"), QStringList({"B", "A"}));
    EXPECT_EQ(db.primaryKeyColumns("Item"), QStringList({"ID"}));
    EXPECT_TRUE(db.primaryKeyColumns("Loose").isEmpty());
    EXPECT_EQ(db.dbmsName(), "SQLite");
}

} // namespace

namespace {

TEST_F(OdbcConnectionTest, RowsAffectedAlsoWhenNothingMatched) {
    db.execute("INSERT INTO Item (ID, Qty) VALUES ('A', 1)");
    db.execute("INSERT INTO Item (ID, Qty) VALUES ('B', 1)");
    EXPECT_EQ(db.execute("UPDATE Item SET Qty = 2").rowsAffected, 2);
    // ODBC answers an update that matches no row with SQL_NO_DATA, which has to come back as 0,
    // neither as an error nor as the 2 of the statement before.
    EXPECT_EQ(db.execute("UPDATE Item SET Qty = 3 WHERE ID = 'none'").rowsAffected, 0);
    EXPECT_EQ(db.execute("DELETE FROM Item WHERE ID = 'none'").rowsAffected, 0);
    EXPECT_TRUE(db.execute("DELETE FROM Item WHERE ID = 'none'").resultSets.isEmpty());
}

} // namespace
