// A dataset on the embedded engine keeps its rows packed as the engine hands them
// over (texts as UTF-8, dates as their stored parts): every field reads the value,
// the date-time and the display text the engine's own result rows give, whatever
// the stored form, in a zone with daylight saving, also when the cursor had to
// read its rows ahead because another statement ran.
#include "common/ScopedTimeZone.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "tests/data/dataset_MSFixture.h"

#include <QDateTime>

namespace kvtest {
namespace {

class EngineValues : public MSDataSetFixture {
protected:
    void SetUp() override {
        MSDataSetFixture::SetUp();
        exec("CREATE TABLE kvt_Val (vID int NOT NULL PRIMARY KEY, vWhen datetime NULL, vDay date NULL, "
             "vTime time NULL, vText varchar(40) NULL, vNText nvarchar(40) NULL, vBit bit NULL, "
             "vBig bigint NULL, vMoney money NULL, vBin varbinary(8) NULL, vAny sql_variant NULL)");
        // The stored forms written as they stand, past the engine's conversions.
        const char* whens[] = {
            "NULL",
            "'2024-05-06 07:08:09.010'",
            "'1969-12-31 23:59:59.999'", // before 1970
            "'1753-01-01 00:00:00.000'",
            "'1900-01-01 08:30:00.000'", // time only
            "'2024-05-06 00:00:00.000'", // date only
            "'2024-03-31 02:30:00.000'", // skipped by the clock
            "'2024-10-27 02:30:00.000'", // comes twice
            "'2024-05-06'",              // other stored forms
            "'2024-05-06T07:08:09'",
            "'2024-02-30 00:00:00.000'", // no such day
            "'2024-01-01 25:00:00.000'", // no such time
            "'not a date'",
            "45000.25", // a day count
            "''",
            "'2024-02-29 12:00:00.000'", // leap days and their absence
            "'2023-02-29 12:00:00.000'",
            "'1900-02-29 12:00:00.000'",
            "'2000-02-29 12:00:00.000'",
            "'0001-01-01 00:00:00.000'",
            "'9999-12-31 23:59:59.999'",
            "'0000-01-01 00:00:00.000'",
            "'2024-04-31 00:00:00.000'",
            "'2024-13-01 00:00:00.000'",
            "'2024-12-31 23:60:00.000'",
            "'2024-1x-01 00:00:00.000'",
        };
        auto& engine = dynamic_cast<tsql::EmbeddedConnection&>(f->Connection());
        int id = 0;
        for (const char* when : whens) {
            ++id;
            engine.executeNative(
                QStringLiteral("INSERT INTO kvt_Val VALUES (%1, %2, %2, %2, %3, %4, %5, %6, %7, %8, %9)")
                    .arg(id)
                    .arg(QLatin1String(when))
                    .arg(id % 4 == 0   ? QStringLiteral("NULL")
                         : id % 4 == 1 ? QStringLiteral("''")
                                       : QStringLiteral("'WO-%1'").arg(id))
                    .arg(id % 3 == 0 ? QStringLiteral("NULL") : QStringLiteral("'Pumpe ä € %1'").arg(id))
                    .arg(id % 5 == 0 ? QStringLiteral("'true'") : QString::number(id % 2))
                    .arg(id % 2 ? QStringLiteral("9007199254740993") : QString::number(-id))
                    .arg(id % 3 ? QStringLiteral("12.3456") : QStringLiteral("NULL"))
                    .arg(id % 3 == 0 ? QStringLiteral("x''") : QStringLiteral("x'00ff10'"))
                    .arg(id % 2 ? QString::number(id * 1000000000LL * 10) : QStringLiteral("'text'")));
        }
    }

    static QString select() { return QStringLiteral("SELECT * FROM kvt_Val ORDER BY vID"); }

    // The engine's own result rows in a plain dataset of the same columns.
    std::unique_ptr<kvdata::DataSet> expected() {
        auto cursor = f->Connection().openCursor(select());
        auto p = std::make_shared<kvdata::VectorRowProvider>();
        p->columns = cursor->columns();
        p->rows = f->Connection().execute(select()).resultSets.first().rows;
        auto ds = std::make_unique<kvdata::DataSet>("Expected");
        ds->setProvider(p);
        ds->open();
        ds->fetchAll();
        return ds;
    }

    void expectSameRows(kvdata::DataSet& actual, kvdata::DataSet& want) {
        ASSERT_EQ(actual.recordCount(), want.recordCount());
        ASSERT_EQ(actual.fieldCount(), want.fieldCount());
        for (int r = 0; r < want.recordCount(); ++r) {
            actual.setRecNo(r + 1);
            want.setRecNo(r + 1);
            for (int c = 0; c < want.fieldCount(); ++c) {
                const kvdata::Field& a = *actual.field(c);
                const kvdata::Field& w = *want.field(c);
                const std::string where = QStringLiteral("row %1 %2 (%3)")
                                              .arg(r + 1)
                                              .arg(w.fieldName(), w.value().toString())
                                              .toStdString();
                EXPECT_EQ(a.value().metaType(), w.value().metaType()) << where;
                EXPECT_EQ(a.value(), w.value()) << where;
                EXPECT_EQ(a.isNull(), w.isNull()) << where;
                EXPECT_EQ(a.value().toString().isNull(), w.value().toString().isNull()) << where;
                EXPECT_EQ(a.displayText(), w.displayText()) << where;
                if (w.dataType() == kvdata::FieldType::DateTime) {
                    EXPECT_EQ(a.asDateTime(), w.asDateTime()) << where;
                }
            }
        }
    }
};

TEST_F(EngineValues, EveryStoredFormReadsAsTheEnginesResultGivesIt) {
    ScopedTimeZone zone(ScopedTimeZone::kCentralEurope);
    auto ds = make(select(), false);
    ds->open();
    ds->fetchAll();
    auto want = expected();
    expectSameRows(*ds, *want);

    // What the forms above stand for, pinned.
    auto when = [&](int id) {
        ds->setRecNo(id);
        return ds->fieldByName("vWhen").value();
    };
    EXPECT_TRUE(kvdata::isNullValue(when(1)));
    EXPECT_EQ(when(2), QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10))));
    EXPECT_EQ(when(3), QVariant(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999))));
    EXPECT_EQ(when(3).toDateTime().toMSecsSinceEpoch(), -3600001);
    EXPECT_EQ(when(5), QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30))));
    EXPECT_EQ(when(6), QVariant(QDateTime(QDate(2024, 5, 6), QTime(0, 0))));
    EXPECT_TRUE(kvdata::isNullValue(when(7))); // no such local time: Null, as the engine reads it
    EXPECT_EQ(when(8).toDateTime().time(), QTime(2, 30));
    EXPECT_EQ(when(9), QVariant(QDateTime(QDate(2024, 5, 6), QTime(0, 0))));
    EXPECT_TRUE(kvdata::isNullValue(when(11)));
    EXPECT_EQ(when(12), QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
}

TEST_F(EngineValues, RowsReadAheadForAnotherStatementReadTheSame) {
    ScopedTimeZone zone(ScopedTimeZone::kCentralEurope);
    auto ds = make(select(), false);
    ds->setFetchWindow(3);
    ds->open();
    ASSERT_LT(ds->recordCount(), 26);
    // Another statement on the connection makes the open cursor read its rest.
    exec("UPDATE kvt_Part SET prtQty = 1 WHERE prtID = 'none'");
    ds->fetchAll();
    auto want = expected();
    expectSameRows(*ds, *want);
}

} // namespace
} // namespace kvtest
