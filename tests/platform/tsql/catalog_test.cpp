// The catalogue API and the SQL Server catalogue views over it.
#include "platform/tsql/Catalog.h"
#include "runtime_fixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using tsqltest::RuntimeDb;
using tsqltest::shown;

namespace {

// Shortens the column lists below. The defaults describe a nullable column without size, precision
// or default text, so a call states just what differs.
tsql::CatalogColumn col(const char* name, const char* type, int size = 0, bool nullable = true,
                        int precision = 0, int scale = 0, const char* def = "") {
    tsql::CatalogColumn c;
    c.name = QString::fromLatin1(name);
    c.typeName = QString::fromLatin1(type);
    c.size = size;
    c.nullable = nullable;
    c.precision = precision;
    c.scale = scale;
    c.defaultText = QString::fromLatin1(def);
    return c;
}

// Gives the tests three tables: _Forms with a named key, Orders with an index, a key of two
// columns and a reference to _Forms, and Heap with neither key nor index. Several tests rely on
// exact positions and ids, so a change to the order of columns or calls in SetUp changes their
// expected texts.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The catalogue is looked up by the SQLite handle, which RuntimeDb supplies.
        cat = tsql::Catalog::of(db.handle());
        ASSERT_NE(cat, nullptr);
        // The columns cover the cases that the information schema reports differently: sized text,
        // int, bit, a decimal with a scale, datetime and a size of -1.
        cat->addTable(QStringLiteral("_Forms"),
                      {col("frmID", "char", 32, false), col("frmName", "varchar", 50),
                       col("frmOrder", "int", 0, true, 0, 0, "((0))"), col("frmValid", "bit"),
                       col("frmPrice", "decimal", 0, true, 10, 2), col("frmDate", "datetime"),
                       col("frmNote", "nvarchar", -1)});
        cat->setPrimaryKey(QStringLiteral("_Forms"), QStringLiteral("PK__Forms"), {QStringLiteral("frmID")});
        // The name is given with schema and brackets, yet the table is listed as plain Orders.
        cat->addTable(
            QStringLiteral("dbo.[Orders]"),
            {col("ordA", "int", 0, false), col("ordB", "char", 32, false), col("ord_frmID", "char", 32)});
        // The index is added before the key, and the key still has to get indid 1 and the index 2.
        cat->addIndex(QStringLiteral("Orders"), QStringLiteral("IX_Orders_Form"),
                      {QStringLiteral("ord_frmID")}, false);
        // With an empty name the catalogue makes one from the table's own spelling, PK_Orders,
        // although the call says orders. The columns are given against table order, so key order
        // and table order can be told apart.
        cat->setPrimaryKey(QStringLiteral("orders"), QString(),
                           {QStringLiteral("ordB"), QStringLiteral("ordA")});
        cat->addReference(QStringLiteral("FK_Orders_Forms"), QStringLiteral("Orders"),
                          {QStringLiteral("ord_frmID")}, QStringLiteral("_Forms"), {QStringLiteral("frmID")});
        cat->addTable(QStringLiteral("Heap"), {col("x", "int")});
    }

    // What the key-fields batch computes: the primary-key index found through
    // sysindexes and object_id, then its columns through index_col.
    QString keyFields(const QString& table) {
        const QString indid = db.rows(QStringLiteral("SELECT indid FROM kv_sysindexes WHERE id = "
                                                     "tsql_object_id('%1') AND indid > 0 AND indid < 255"
                                                     " AND (status & 64) = 0 AND (status & 2048) <> 0")
                                          .arg(table));
        // No key index was found, either because the table has none or because object_id gave NULL
        // for its name. Going on would put an empty index id into the next query.
        if (indid.isEmpty()) return QString();
        QStringList keys;
        // Index positions count from 1. The loop has no upper limit and relies on index_col giving
        // NULL just past the last column.
        for (int i = 1;; ++i) {
            // The table and the index id are filled in by one arg call, so a percent sign in the
            // name cannot be taken for the next placeholder.
            const QVariant k =
                db.value(QStringLiteral("SELECT tsql_index_col('%1', %2, %3)").arg(table, indid).arg(i));
            if (shown(k) == QLatin1String("NULL")) break;
            keys << k.toString();
        }
        return keys.join(QLatin1Char(';'));
    }

    // Declared before cat, which points to a catalogue found through this database and is not
    // owned by the fixture.
    RuntimeDb db;
    tsql::Catalog* cat = nullptr;
};

// Text types report a length and no precision, int reports 10 and 0 and decimal its own pair,
// while bit and datetime have no numbers at all. The default comes back with its parentheses.
TEST_F(CatalogTest, InformationSchemaColumnsReportsSqlServerValues) {
    EXPECT_EQ(
        db.rows(
            "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE,"
            " IS_NULLABLE, COLUMN_DEFAULT, ORDINAL_POSITION FROM kv_is_columns WHERE TABLE_NAME = '_forms'"
            " ORDER BY ORDINAL_POSITION"),
        "frmID|char|32|NULL|NULL|NO|NULL|1;"
        "frmName|varchar|50|NULL|NULL|YES|NULL|2;"
        "frmOrder|int|NULL|10|0|YES|((0))|3;"
        "frmValid|bit|NULL|NULL|NULL|YES|NULL|4;"
        "frmPrice|decimal|NULL|10|2|YES|NULL|5;"
        "frmDate|datetime|NULL|NULL|NULL|YES|NULL|6;"
        "frmNote|nvarchar|-1|NULL|NULL|YES|NULL|7");
    EXPECT_EQ(db.text("SELECT TABLE_SCHEMA FROM kv_is_columns LIMIT 1"), "dbo");
    // The integer-column test the dataset layer runs, with names in another case.
    const char* isInteger =
        "SELECT COUNT(*) FROM kv_is_columns WHERE COLUMN_NAME = '%1' AND TABLE_NAME = '_FORMS'"
        " AND ((NUMERIC_PRECISION IS NOT NULL AND NUMERIC_SCALE = 0) OR DATA_TYPE = 'BIT')";
    // frmOrder passes because it has a precision and a scale of 0.
    EXPECT_EQ(db.value(QString::fromLatin1(isInteger).arg("FRMORDER")).toInt(), 1);
    // bit has no precision, so it passes only through the type test, which also has to ignore
    // case: the view says bit and the query BIT.
    EXPECT_EQ(db.value(QString::fromLatin1(isInteger).arg("frmvalid")).toInt(), 1);
    // frmPrice has a precision but its scale is 2, and frmName below has no precision, so neither
    // counts as an integer.
    EXPECT_EQ(db.value(QString::fromLatin1(isInteger).arg("frmPrice")).toInt(), 0);
    EXPECT_EQ(db.value(QString::fromLatin1(isInteger).arg("frmName")).toInt(), 0);
    // The underscore sorts first here, although its character code comes after the capital
    // letters, so names are not ordered by their raw bytes.
    EXPECT_EQ(db.rows("SELECT TABLE_NAME, TABLE_TYPE FROM kv_is_tables ORDER BY TABLE_NAME"),
              "_Forms|BASE TABLE;Heap|BASE TABLE;Orders|BASE TABLE");
}

TEST_F(CatalogTest, SysObjectsListsTablesAndConstraints) {
    EXPECT_EQ(db.rows("SELECT name FROM kv_sysobjects WHERE xtype = 'U' ORDER BY name"),
              "_Forms;Heap;Orders");
    // A constraint is an object of its own, tied to its table by parent_obj. The lower-case pk in
    // the filter also has to match.
    EXPECT_EQ(db.rows("SELECT o.name, p.name FROM kv_sysobjects o JOIN kv_sysobjects p ON p.id = o.parent_obj"
                      " WHERE o.xtype = 'pk' ORDER BY o.name"),
              "PK__Forms|_Forms;PK_Orders|Orders");
    // In column order: 56 for the int ordA, then 175 for each of the two char columns.
    EXPECT_EQ(
        db.rows(
            "SELECT c.xtype FROM kv_syscolumns c JOIN kv_sysobjects o ON o.id = c.id WHERE o.name = 'Orders'"
            " ORDER BY colid"),
        "56;175;175");
}

// Orders answers in key order, and a table without a key gives the same empty text as an unknown
// one. In the last check the status 2066 is 2048 + 18, so it passes the key filter: bit 2048 is
// set and bit 64 is not. The other rows have status 0 and fall out.
TEST_F(CatalogTest, KeyFieldsComeFromSysIndexesAndIndexCol) {
    EXPECT_EQ(keyFields(QStringLiteral("Orders")), "ordB;ordA");
    EXPECT_EQ(keyFields(QStringLiteral("_FORMS")), "frmID");
    EXPECT_EQ(keyFields(QStringLiteral("Heap")), "");
    EXPECT_EQ(keyFields(QStringLiteral("NoSuchTable")), "");
    // The other index keeps its own id; the heap has its indid 0 row.
    EXPECT_EQ(db.rows("SELECT i.indid, i.name, i.status, i.keycnt FROM kv_sysindexes i JOIN kv_sysobjects o "
                      "ON o.id = i.id"
                      " WHERE o.name IN ('Orders', 'Heap') ORDER BY o.name, i.indid"),
              "0|Heap|0|0;1|PK_Orders|2066|2;2|IX_Orders_Form|0|1");
}

// The view holds ids and column numbers, so the query joins the object list three times: for the
// constraint, the table pointed at and the table that points.
TEST_F(CatalogTest, SysReferencesJoinsToTheConstraintAndBothTables) {
    EXPECT_EQ(
        db.rows(
            "SELECT C.name AS fkname, FT.name AS tablename FROM kv_sysreferences R"
            " INNER JOIN kv_sysobjects C ON R.constid = C.id INNER JOIN kv_sysobjects RT ON R.rkeyid = RT.id"
            " INNER JOIN kv_sysobjects FT ON R.fkeyid = FT.id WHERE UPPER(RT.name) = '_FORMS'"),
        "FK_Orders_Forms|Orders");
    // One column pair: ord_frmID is column 3 of Orders and frmID is column 1 of _Forms. The second
    // pair is NULL, and the last 1 is the indid of the key of _Forms.
    EXPECT_EQ(db.rows("SELECT keycnt, fkey1, rkey1, fkey2, rkeyindid FROM kv_sysreferences"), "1|3|1|NULL|1");
    // Asked from the side of the table pointed at, the answer names the table and columns that
    // hold the reference.
    const auto refs = cat->referencesTo(QStringLiteral("_forms"));
    ASSERT_EQ(refs.size(), 1);
    EXPECT_EQ(refs[0].table, "Orders");
    EXPECT_EQ(refs[0].columns, QStringList{QStringLiteral("ord_frmID")});
}

TEST_F(CatalogTest, LooksUpTablesAndColumnsCaseInsensitively) {
    // Schema, brackets and letter case are all set aside in the lookup, but the name returned is
    // the one given at creation.
    const tsql::CatalogTable* t = cat->table(QStringLiteral("dbo.[_FORMS]"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "_Forms");
    EXPECT_EQ(t->primaryKey, QStringList{QStringLiteral("frmID")});
    const tsql::CatalogColumn* c = cat->column(QStringLiteral("_forms"), QStringLiteral("FRMPRICE"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeName, "decimal");
    EXPECT_EQ(c->precision, 10);
    EXPECT_EQ(c->scale, 2);
    // The API gives the default without its outer parentheses, 0, where the COLUMN_DEFAULT view
    // keeps ((0)).
    EXPECT_EQ(cat->column(QStringLiteral("_Forms"), QStringLiteral("frmOrder"))->defaultText, "0");
    EXPECT_EQ(cat->table(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(cat->column(QStringLiteral("_Forms"), QStringLiteral("missing")), nullptr);
    // The SQL function and the API have to agree on the id. The dereference relies on Orders
    // existing from SetUp.
    EXPECT_EQ(shown(db.value("SELECT tsql_object_id('dbo.[orders]')")),
              QString::number(*cat->objectId(QStringLiteral("Orders"))));
    EXPECT_EQ(shown(db.value("SELECT tsql_object_id('nothing')")), "NULL");
}

TEST_F(CatalogTest, DdlChangesAreSeenThroughTheCache) {
    // Reading the table before changing it matters: a copy kept from this read would show up as
    // stale in the checks that follow.
    ASSERT_EQ(cat->table(QStringLiteral("Heap"))->columns.size(), 1);
    cat->addColumn(QStringLiteral("Heap"), col("y", "varchar", 10));
    EXPECT_EQ(cat->table(QStringLiteral("heap"))->columns.size(), 2);
    // The column is found as Y but keeps its stored name y, as the listing after the drop below
    // shows. Both the view and the API have to report the new size.
    cat->alterColumn(QStringLiteral("Heap"), col("Y", "varchar", 20, false));
    EXPECT_EQ(
        db.rows("SELECT CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE FROM kv_is_columns WHERE TABLE_NAME = 'Heap'"
                " AND COLUMN_NAME = 'y'"),
        "20|NO");
    EXPECT_EQ(cat->column(QStringLiteral("Heap"), QStringLiteral("y"))->size, 20);

    // The rename has to reach the key as well, both in the index that index_col reads and in the
    // table's primaryKey list.
    cat->renameColumn(QStringLiteral("Orders"), QStringLiteral("ORDB"), QStringLiteral("ordKey"));
    EXPECT_EQ(keyFields(QStringLiteral("Orders")), "ordKey;ordA");
    EXPECT_EQ(cat->table(QStringLiteral("Orders"))->primaryKey,
              (QStringList{QStringLiteral("ordKey"), QStringLiteral("ordA")}));

    // y was column 2 and moves up to 1, so positions stay without gaps after a drop.
    cat->dropColumn(QStringLiteral("Heap"), QStringLiteral("x"));
    EXPECT_EQ(db.rows("SELECT COLUMN_NAME, ORDINAL_POSITION FROM kv_is_columns WHERE TABLE_NAME = 'Heap'"),
              "y|1");

    try {
        cat->dropTable(QStringLiteral("_Forms"));
        ADD_FAILURE() << "dropped a table a foreign key points at";
    } catch (const sqlclient::SqlError& e) {
        // 3726 is SQL Server's number for dropping a table that a foreign key refers to.
        EXPECT_EQ(e.number(), 3726);
    }
    // Dropping the table that holds the reference is allowed, and its key and foreign key have to
    // go with it. The object list then keeps _Forms, Heap and PK__Forms.
    cat->dropTable(QStringLiteral("orders"));
    EXPECT_EQ(cat->table(QStringLiteral("Orders")), nullptr);
    EXPECT_EQ(db.value("SELECT count(*) FROM kv_sysreferences").toInt(), 0);
    EXPECT_EQ(db.rows("SELECT name FROM kv_sysobjects ORDER BY name"), "_Forms;Heap;PK__Forms");
}

TEST_F(CatalogTest, RejectsDuplicatesAndUnknownNames) {
    EXPECT_THROW(cat->addTable(QStringLiteral("_FORMS"), {col("a", "int")}), sqlclient::SqlError);
    try {
        cat->addTable(QStringLiteral("Heap"), {});
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 2714);
    }
    // X differs from the existing x only in case, which still makes it a duplicate.
    EXPECT_THROW(cat->addColumn(QStringLiteral("Heap"), col("X", "int")), sqlclient::SqlError);
    EXPECT_THROW(cat->dropTable(QStringLiteral("Nope")), sqlclient::SqlError);
    EXPECT_THROW(cat->setPrimaryKey(QStringLiteral("Heap"), QString(), {QStringLiteral("nope")}),
                 sqlclient::SqlError);
    // _Forms already has its key from SetUp, so a second one is refused.
    EXPECT_THROW(cat->setPrimaryKey(QStringLiteral("_Forms"), QString(), {QStringLiteral("frmName")}),
                 sqlclient::SqlError);
    // An index that does not exist is answered with false here, while the calls above throw.
    EXPECT_FALSE(cat->dropIndex(QStringLiteral("Heap"), QStringLiteral("IX_None")));
}

TEST_F(CatalogTest, DroppingThePrimaryKeyLeavesAHeap) {
    // The key is removed through the index call, by its constraint name in another case.
    EXPECT_TRUE(cat->dropIndex(QStringLiteral("_Forms"), QStringLiteral("pk__forms")));
    EXPECT_EQ(keyFields(QStringLiteral("_Forms")), "");
    // Index, key list and constraint object describe the same key in three places, so all of them
    // are checked after the drop.
    EXPECT_TRUE(cat->table(QStringLiteral("_Forms"))->primaryKey.isEmpty());
    EXPECT_EQ(
        db.value("SELECT count(*) FROM kv_sysobjects WHERE xtype = 'PK' AND name = 'PK__Forms'").toInt(), 0);
}

TEST(CatalogPersistence, CatalogueRowsSurviveReopeningTheFile) {
    // The process id in the name keeps test runs that overlap from sharing a file.
    const QString path =
        QDir::temp().filePath(QStringLiteral("kv_catalog_%1.db").arg(QCoreApplication::applicationPid()));
    // A file left over under the same name would already hold Kept, and adding the table would
    // then fail.
    QFile::remove(path);
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // The runtime has to be registered on a handle before its catalogue can be looked up.
        tsql::registerRuntime(db);
        tsql::Catalog::of(db)->addTable(QStringLiteral("Kept"), {col("k", "int")});
        sqlite3_close(db);
        // Closing has to take the catalogue out of the lookup; otherwise a new handle that got the
        // same address could be given the old one.
        EXPECT_EQ(tsql::Catalog::of(db), nullptr);
    }
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        tsql::registerRuntime(db);
        EXPECT_NE(tsql::Catalog::of(db)->table(QStringLiteral("kept")), nullptr);
        // SQLite reports busy when statements are still open on the handle, so SQLITE_OK also
        // shows that the catalogue had finalised its own.
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }
    // The file is removed after both handles are closed, since some systems refuse to delete an
    // open file.
    QFile::remove(path);
}

} // namespace
