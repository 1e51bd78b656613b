// Fetched rows are kept packed: every kind of value a row provider hands out
// reads back the same, with the same type, whichever way it is read.
#include "DataTestSupport.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QTimeZone>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// The value serves twice: it is stored in the row and is also what the reads are compared with.
// The name only labels failures.
struct Case {
    const char* name;
    QVariant value;
};

// Several entries differ only in ways a packed form could lose: unassigned against null, empty
// against null text, a local against a UTC time, and an int64 of 2^40 that needs more than 32
// bits.
QVector<Case> cases() {
    return {
        {"unassigned", QVariant()},
        {"null", null()},
        {"false", QVariant(false)},
        {"true", QVariant(true)},
        {"int", QVariant(-123456)},
        {"int64", QVariant(qlonglong(1) << 40)},
        {"double", QVariant(2.5e-7)},
        {"ascii", QVariant(QStringLiteral("WO-0000001"))},
        {"non-ascii", QVariant(QStringLiteral(u"Pumpe \u00e4 \u20ac \U0001F527"))},
        {"empty text", QVariant(QString(""))},
        {"null text", QVariant(QString())},
        {"local datetime", QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 250)))},
        {"utc datetime", QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc()))},
        {"invalid datetime", QVariant(QDateTime())},
        {"date", QVariant(QDate(1899, 12, 30))},
        {"bytes", QVariant(QByteArray("\0\1\2", 3))},
        {"empty bytes", QVariant(QByteArray(""))},
        {"null bytes", QVariant(QByteArray())},
        {"time (kept as it is)", QVariant(QTime(10, 11))},
    };
}

// The type is compared on its own because QVariant equality converts between numeric types, so an
// int 1 equals an int64 1. The checks are EXPECT, so one bad case does not hide the rest.
void expectSame(const QVariant& actual, const QVariant& expected, const char* name, const char* how) {
    EXPECT_EQ(actual.metaType(), expected.metaType()) << name << " " << how;
    EXPECT_EQ(actual, expected) << name << " " << how;
    // QString() == QString("") is true, so only isNull() tells these two cases apart.
    if (expected.metaType().id() == QMetaType::QString) {
        EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull()) << name << " " << how;
    }
    // QDateTime equality compares moments, so a UTC time returned as the same moment in local time
    // would pass without this check.
    if (expected.metaType().id() == QMetaType::QDateTime) {
        EXPECT_EQ(actual.toDateTime().timeSpec(), expected.toDateTime().timeSpec()) << name << " " << how;
    }
}

TEST(StoredValues, EveryKindReadsBackTheSame) {
    const QVector<Case> all = cases();
    QVector<sqlclient::ColumnInfo> columns{makeColumn("ID", "int"), makeColumn("V", "sql_variant")};
    QVector<Row> rows;
    for (int i = 0; i < all.size(); ++i)
        rows.append(Row{i, all[i].value});
    DataSet ds("Values");
    ds.setProvider(std::make_shared<VectorRowProvider>(columns, rows));
    ds.open();
    ds.fetchAll();
    // This stops the test early because the loop below uses i for both the case and the record.
    ASSERT_EQ(ds.recordCount(), all.size());
    Field& v = ds.fieldByName("V");
    for (int i = 0; i < all.size(); ++i) {
        // withRecord counts from 0 and setRecNo from 1. From the second case on, the current
        // record is still the previous one here, so the view has to read a row other than the
        // current one.
        expectSame(ds.withRecord(i, [&v] { return v.value(); }), all[i].value, all[i].name, "in a view");
        ds.setRecNo(i + 1);
        expectSame(v.value(), all[i].value, all[i].name, "as the current record");
        expectSame(v.value(), all[i].value, all[i].name, "read again");
        // Index 1 is V, as ID is the first column.
        expectSame(ds.recordValues(i).at(1), all[i].value, all[i].name, "as the whole row");
    }
}

TEST(StoredValues, EditedRecordKeepsItsNewValueBesidePackedOnes) {
    DataSet ds("Values");
    ds.setProvider(generatedProvider(10));
    ds.open();
    ds.fetchAll();
    ds.setRecNo(5);
    ds.edit();
    ds.fieldByName("Name").setValue(QStringLiteral("Changed"));
    ds.post();
    // Moving away and back makes the later read come from the stored record, with an unedited one
    // read in between.
    ds.first();
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Row 1");
    ds.setRecNo(5);
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Changed");
    // Index 5 is the sixth record, the neighbour of the edited RecNo 5 (index 4), and must be
    // unchanged.
    EXPECT_EQ(ds.withRecord(5, [&ds] { return ds.fieldByName("Name").asString(); }), "Row 6");
}

} // namespace
