// What the FreeTDS client does without a server: lost-link codes and type names.
#include "platform/freetds/FreeTdsErrors.h"
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using sqlclient::freetds::isLinkLostError;

// The link counts as lost on either of two grounds: a DB-Library code that says so by itself, or
// 20018 together with an operating system error that does. That is why 20018 also stands in the
// negative list below, where the OS error is 0.
TEST(FreeTdsErrors, LinkLostCodesAreRecognised) {
    for (int dbErr : {10005, 10010, 10025, 20004, 20006, 20017, 20047})
        EXPECT_TRUE(isLinkLostError(dbErr, 0)) << dbErr;
    for (int osErr : {10050, 10052, 10053, 10054, ECONNRESET, ECONNABORTED, ENETDOWN, ENETRESET, EPIPE})
        EXPECT_TRUE(isLinkLostError(20018, osErr)) << osErr;
    // Ordinary failures leave the link alone: server message, timeout, conversion, bad login.
    for (int dbErr : {0, 20018, 20003, 20014, 20049, 10007})
        EXPECT_FALSE(isLinkLostError(dbErr, 0)) << dbErr;
    // A network error number is not enough by itself: 20003 stays a timeout even beside ETIMEDOUT,
    // and 10051 beside a first code of 0 is no lost link.
    EXPECT_FALSE(isLinkLostError(20003, ETIMEDOUT));
    EXPECT_FALSE(isLinkLostError(0, 10051));
}

TEST(FreeTdsErrors, DbLibTypeCodesGiveSqlServerTypeNames) {
    using sqlclient::freetds::typeNameOfDbType;
    EXPECT_EQ(typeNameOfDbType(47, false), "char");
    // The flag separates types that share a code: 47 is char when it is false and varchar when it
    // is true.
    EXPECT_EQ(typeNameOfDbType(47, true), "varchar");
    EXPECT_EQ(typeNameOfDbType(56, false), "int");
    EXPECT_EQ(typeNameOfDbType(52, false), "smallint");
    EXPECT_EQ(typeNameOfDbType(127, false), "bigint");
    EXPECT_EQ(typeNameOfDbType(50, false), "bit");
    EXPECT_EQ(typeNameOfDbType(61, false), "datetime");
    EXPECT_EQ(typeNameOfDbType(62, false), "float");
    EXPECT_EQ(typeNameOfDbType(60, false), "money");
    EXPECT_EQ(typeNameOfDbType(106, false), "decimal");
    EXPECT_EQ(typeNameOfDbType(34, false), "image");
    EXPECT_EQ(typeNameOfDbType(36, false), "uniqueidentifier");
    EXPECT_TRUE(typeNameOfDbType(9999, false).isEmpty());
}

TEST(FreeTdsErrors, TypeDeclarationsSplitIntoNameAndSizes) {
    // One struct serves all the calls, so the parser must reset what the previous declaration
    // left: size is -1 after nvarchar(max) and has to be 0 after decimal(10,2).
    sqlclient::freetds::DeclaredType t;
    ASSERT_TRUE(sqlclient::freetds::parseTypeDeclaration(QStringLiteral("VARCHAR(50)"), t));
    EXPECT_EQ(t.name, "varchar");
    EXPECT_EQ(t.size, 50);
    ASSERT_TRUE(sqlclient::freetds::parseTypeDeclaration(QStringLiteral("nvarchar(max)"), t));
    EXPECT_EQ(t.size, -1);
    ASSERT_TRUE(sqlclient::freetds::parseTypeDeclaration(QStringLiteral("decimal(10,2)"), t));
    EXPECT_EQ(t.name, "decimal");
    EXPECT_EQ(t.precision, 10);
    EXPECT_EQ(t.scale, 2);
    EXPECT_EQ(t.size, 0);
    ASSERT_TRUE(sqlclient::freetds::parseTypeDeclaration(QStringLiteral("int"), t));
    EXPECT_EQ(t.name, "int");
    EXPECT_FALSE(sqlclient::freetds::parseTypeDeclaration(QString(), t));
}

} // namespace
