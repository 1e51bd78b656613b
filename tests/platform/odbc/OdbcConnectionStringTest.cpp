// Connection strings of the ODBC routes: the OLE DB forms of the named
// connections become FreeTDS and mdbtools strings; the drivers cannot be reached
// here, so the strings themselves are checked.
#include "platform/odbc/OdbcConnectionString.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace kvodbc;

TEST(OdbcConnectionString, ParsesQuotedValues) {
    const auto a =
        parseConnectionString(" Provider = SQLOLEDB.1 ;Password=\"a;\"\"b\";X={c}}d;e};Y='q''r';Bare;Z=");
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[0], (QPair<QString, QString>{"Provider", "SQLOLEDB.1"}));
    EXPECT_EQ(a[1].second, "a;\"b");
    EXPECT_EQ(a[2].second, "c}d;e");
    EXPECT_EQ(a[3].second, "q'r");
    EXPECT_EQ(a[4], (QPair<QString, QString>{"Z", ""}));
    EXPECT_EQ(attributeValue(a, "password"), "a;\"b");
}

TEST(OdbcConnectionString, QuotesValuesThatNeedIt) {
    EXPECT_EQ(quoteAttribute("plain"), "plain");
    EXPECT_EQ(quoteAttribute("a;b"), "{a;b}");
    EXPECT_EQ(quoteAttribute("x}y"), "{x}}y}");
    EXPECT_EQ(quoteAttribute(" pad"), "{ pad}");
    // What is written reads back the same.
    const QString odd = "p;w}d={ ";
    EXPECT_EQ(attributeValue(parseConnectionString(buildConnectionString({{"PWD", odd}})), "PWD"), odd);
}

TEST(OdbcConnectionString, RoutesOfTheNamedConnections) {
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        // SQL Server providers go to FreeTDS; the port moves to PORT, unknown names are dropped.
        {"Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=x;Initial Catalog=Plant;"
         "Data Source=srv01,1433",
         "DRIVER=FreeTDS;SERVER=srv01;PORT=1433;DATABASE=Plant;UID=sa;PWD=x;ClientCharset=UTF-8"},
        {"Provider=SQLNCLI11;Server=srv\\INST;Database=Plant;Integrated Security=SSPI",
         "DRIVER=FreeTDS;SERVER=srv\\INST;DATABASE=Plant;ClientCharset=UTF-8"},
        {"Provider=MSOLEDBSQL;Data Source=srv;UID=u;PWD={a;b}",
         "DRIVER=FreeTDS;SERVER=srv;UID=u;PWD={a;b};ClientCharset=UTF-8"},
        // Access files go to mdbtools' driver.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/plant.mdb;Persist Security Info=False",
         "DRIVER=MDBTools;DBQ=/data/plant.mdb"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/data/my;file.accdb\"",
         "DRIVER=MDBTools;DBQ={/data/my;file.accdb}"},
        // The OLE DB provider for ODBC carries the ODBC string itself.
        {"Provider=MSDASQL;Extended Properties=\"DSN=Stock;UID=u\"", "DSN=Stock;UID=u"},
        {"Provider=MSDASQL.1;DSN=Stock;UID=u", "DSN=Stock;UID=u"},
        // ODBC strings and providers without a driver here pass unchanged.
        {"DRIVER={SQLite3};Database=/tmp/x.db", "DRIVER={SQLite3};Database=/tmp/x.db"},
        {"Provider=OraOLEDB.Oracle;Data Source=ORCL", "Provider=OraOLEDB.Oracle;Data Source=ORCL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(odbcConnectionString(c.given).toStdString(), c.expected) << c.given;
}

TEST(OdbcConnectionString, FromClientParameters) {
    sqlclient::ConnectParams p;
    p.host = "Stock";
    p.login = "u";
    p.password = "p;w";
    EXPECT_EQ(connectionStringFromParams(p), "DSN=Stock;UID=u;PWD={p;w}");
    p.host = "DRIVER={SQLite3};Database=/tmp/a.db;UID=old";
    p.database = "/tmp/b.db";
    EXPECT_EQ(connectionStringFromParams(p), "DRIVER=SQLite3;Database=/tmp/b.db;UID=u;PWD={p;w}");
}

TEST(OdbcConnectionString, DriversAreRegistered) {
    // The Debian packages register these names; a route is only as good as its driver name.
    QFile ini("/etc/odbcinst.ini");
    if (!ini.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no odbcinst.ini";
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains("[" + FreeTdsDriver + "]"));
    EXPECT_TRUE(text.contains("[" + MdbToolsDriver + "]"));
}
