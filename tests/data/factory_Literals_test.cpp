// SQL literals of the four dialects and the factory's formatter.
#include "data/mssql/kvMS_DSFactory.h"
#include "data/sql/kvSQLDialect.h"
#include "platform/data/FieldType.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks how values become SQL text, first through the dialect functions for numbers 0 to 3 and
// then through factories that are never connected. The tests are tables of a value and its exact
// expected text, walked in a loop. They share this one moment, chosen so that mistakes show: day
// 31 cannot pass for a month, the minute and second have one digit and reveal padding, and the 250
// milliseconds reveal whether a form keeps them.
const QDateTime kSample(QDate(2020, 1, 31), QTime(13, 5, 7, 250));

// One dialect number with the exact texts expected for the shared sample moment and for the server
// time query.
struct DialectCase {
    quint8 dialect;
    const char* date;
    const char* dateTime;
    const char* serverTime;
};

// The forms differ in small ways. Dialect 0 puts the month first and separates unpadded time parts
// with dots; dialect 1 is the only one that keeps the milliseconds; dialect 2 leaves minutes and
// seconds unpadded, as in 13:5:7; dialect 3 pads them all.
const DialectCase kDialects[] = {
    {0, "#1/31/2020#", "#1/31/2020 13.5.7#", "SELECT Now()"},
    {1, "'2020-01-31'", "'2020-01-31 13:05:07.250'", "SELECT GETDATE()"},
    {2, "TO_DATE('2020-01-31','YYYY-MM-DD')", "TO_DATE('2020-01-31 13:5:7','YYYY-MM-DD HH24:MI:SS')",
     "SELECT SYSDATE FROM DUAL"},
    {3, "'01/31/2020'", "'01/31/2020 13:05:07'", "SELECT current_date"},
};

} // namespace

TEST(FactoryLiterals, DateFormsOfEveryDialect) {
    for (const DialectCase& c : kDialects) {
        // Converted to int because a quint8 would be printed as a character.
        SCOPED_TRACE(int(c.dialect));
        EXPECT_EQ(SQLDateLiteral(c.dialect, kSample.date()), QString::fromLatin1(c.date));
        EXPECT_EQ(SQLDateTimeLiteral(c.dialect, kSample), QString::fromLatin1(c.dateTime));
        EXPECT_EQ(SQLServerTimeQuery(c.dialect), QString::fromLatin1(c.serverTime));
        // A date-time variant is a date-time everywhere; anything else is NULL.
        EXPECT_EQ(SQLVarLiteral(c.dialect, kSample), QString::fromLatin1(c.dateTime));
        // A date-time asked for as a date loses its time part. Text gives NULL even when it reads
        // like a date, as the next line shows.
        EXPECT_EQ(SQLDateVarLiteral(c.dialect, kSample), QString::fromLatin1(c.date));
        EXPECT_EQ(SQLDateVarLiteral(c.dialect, QStringLiteral("2020-01-31")), QStringLiteral("NULL"));
        EXPECT_EQ(SQLDateTimeVarLiteral(c.dialect, QVariant::fromValue(nullptr)), QStringLiteral("NULL"));
    }
    // Single-digit years keep four digits; small parts keep no leading zeros in Jet.
    EXPECT_EQ(SQLDateLiteral(0, QDate(987, 2, 3)), QStringLiteral("#2/3/0987#"));
    // Midnight is still written out in full, down to the milliseconds.
    EXPECT_EQ(SQLDateTimeLiteral(1, QDateTime(QDate(2021, 3, 4), QTime(0, 0))),
              QStringLiteral("'2021-03-04 00:00:00.000'"));
}

TEST(FactoryLiterals, ValuesByTheirOwnType) {
    // Here the variant's own type chooses the form. A null QString is still text and gives '',
    // whereas an invalid variant and a nullptr give NULL. The shifted value, 2 to the power 40,
    // does not fit 32 bits and must come out whole.
    const struct {
        QVariant value;
        const char* sql;
    } cases[] = {
        {QVariant(3.5), "3.5"},
        {QVariant(-0.25f), "-0.25"},
        {QVariant(42), "42"},
        {QVariant(qint64(1) << 40), "1099511627776"},
        {QVariant(true), "1"},
        {QVariant(false), "0"},
        {QVariant(QStringLiteral("O'Neil")), "'O''Neil'"},
        {QVariant(QString()), "''"},
        {QVariant::fromValue(nullptr), "NULL"},
        {QVariant(), "NULL"},
        {QVariant(QStringLiteral("x'; DROP TABLE t; --")), "'x''; DROP TABLE t; --'"},
    };
    TkvDSFactory f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(f.VarToSQL(c.value), QString::fromLatin1(c.sql));
    }
}

TEST(FactoryLiterals, ValuesByFieldType) {
    using kvdata::FieldType;
    TkvDSFactory f;
    // Here the field type decides, not the value's own: the text "12" becomes a bare number for an
    // Integer field, while the number 5 is quoted for a WideString field. A decimal comma turns
    // into a point, so "3,25" gives 3.25, and a Blob value gives NULL.
    const struct {
        QVariant value;
        FieldType type;
        const char* sql;
    } cases[] = {
        {QVariant::fromValue(nullptr), FieldType::Integer, "NULL"},
        {QVariant(QStringLiteral("12")), FieldType::Integer, "12"},
        {QVariant(7), FieldType::LargeInt, "7"},
        {QVariant(QStringLiteral("3,25")), FieldType::Float, "3.25"},
        {QVariant(2.5), FieldType::Currency, "2.5"},
        {QVariant(QStringLiteral("It's")), FieldType::String, "'It''s'"},
        {QVariant(5), FieldType::WideString, "'5'"},
        {QVariant(true), FieldType::Boolean, "1"},
        {QVariant(QStringLiteral("False")), FieldType::Boolean, "0"},
        {QVariant(kSample), FieldType::Date, "'2020-01-31'"},
        {QVariant(kSample), FieldType::DateTime, "'2020-01-31 13:05:07.250'"},
        {QVariant(QByteArray("x")), FieldType::Blob, "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(f.FieldValueToSQL(c.value, c.type), QString::fromLatin1(c.sql));
    }
    // A number followed by a letter must be refused as a whole, not read as 12, for integer and
    // fractional types alike.
    for (FieldType t : {FieldType::Integer, FieldType::SmallInt, FieldType::Float, FieldType::Currency}) {
        try {
            f.FieldValueToSQL(QStringLiteral("12a"), t);
            ADD_FAILURE() << "no error for 12a";
        } catch (const kvp::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Value '12a' is not a valid number."));
        }
    }
    // Words the double conversion reads as numbers would reach the statement as words.
    for (const char* text : {"inf", "-Infinity", "nan", "0x1F", "1.2.3"}) {
        SCOPED_TRACE(text);
        try {
            f.FieldValueToSQL(QString::fromLatin1(text), FieldType::Float);
            ADD_FAILURE() << "accepted";
        } catch (const kvp::Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Value '%1' is not a valid number.").arg(QString::fromLatin1(text)));
        }
    }
}

TEST(FactoryLiterals, FactoryStaysWithSqlServerFormsAndQuotesNames) {
    TkvDSFactory f;
    // The request for dialect 0 has no effect: GetDialect still gives 1 and the literals keep that
    // form.
    f.SetDialect(0);
    EXPECT_EQ(f.GetDialect(), 1);
    EXPECT_EQ(f.DateToSQL(kSample), QStringLiteral("'2020-01-31'"));
    EXPECT_EQ(f.DateTimeVarToSQL(kSample), QStringLiteral("'2020-01-31 13:05:07.250'"));
    EXPECT_EQ(f.QuoteName(QString()), QString());
    EXPECT_EQ(f.QuoteName(QStringLiteral("Users")), QStringLiteral("[Users]"));
    // The closing bracket inside the name is doubled, so the whole text stays one quoted name. An
    // empty name, by contrast, gets no brackets.
    EXPECT_EQ(f.QuoteName(QStringLiteral("a]; DROP TABLE x; --")), QStringLiteral("[a]]; DROP TABLE x; --]"));
    EXPECT_EQ(f.GetBackEndKind(), 2);
}
