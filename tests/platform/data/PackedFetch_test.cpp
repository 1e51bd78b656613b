// Rows a reader hands over value by value are packed as they come: every value
// reads back as the same QVariant a plain fetch would have given, whichever way
// it is read, and dates become local date-times only when read.
#include "common/ScopedTimeZone.h"
#include "DataTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDateTime>

using namespace kvdata;
using namespace kvdata::test;

namespace {

using Cell = std::function<void(sqlclient::RowSink&)>;

// Hands each row over through the sink, never through fetch().
class SinkProvider : public RowProvider {
public:
    // An inner vector is one row with one callable per value. The callables run when a reader
    // reaches the row, not here, so whatever they send must be captured by value.
    SinkProvider(QVector<sqlclient::ColumnInfo> columns, QVector<QVector<Cell>> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}
    // Each open starts a new reader at row 0. The reader keeps a reference to this provider, so
    // the provider has to outlive it.
    std::unique_ptr<RowReader> open() override { return std::make_unique<Reader>(*this); }

private:
    class Reader : public RowReader {
    public:
        explicit Reader(SinkProvider& p) : m_p(p) {}
        const QVector<sqlclient::ColumnInfo>& columns() const override { return m_p.m_columns; }
        // Throwing makes a dataset that ignores fetchesInto() fail loudly; otherwise the tests
        // could pass by the plain route without packing a value.
        bool fetch(Row&) override { throw std::logic_error("fetch() on a reader that hands rows to a sink"); }
        bool fetchesInto() const override { return true; }
        bool fetchInto(sqlclient::RowSink& sink) override {
            // False means the end of the rows and must come before anything is sent to the sink.
            if (m_next >= m_p.m_rows.size()) return false;
            for (const Cell& c : m_p.m_rows[m_next++])
                c(sink);
            return true;
        }
        void close() override {}

    private:
        SinkProvider& m_p;
        int m_next = 0;
    };
    QVector<sqlclient::ColumnInfo> m_columns;
    QVector<QVector<Cell>> m_rows;
};

// The value is copied into the lambda because it is sent later, during the fetch. A failing
// ASSERT_TRUE leaves only this lambda, so the row's remaining cells still run.
Cell send(const QVariant& v) {
    return [v](sqlclient::RowSink& s) { ASSERT_TRUE(sqlclient::sendValue(v, s)) << v.typeName(); };
}

// Equality alone is too weak here: Qt treats a null string or byte array as equal to an empty one,
// and two date-times as equal when they mean the same instant. Type, nullness and time spec are
// therefore compared separately.
void expectSame(const QVariant& actual, const QVariant& expected, const QString& what) {
    EXPECT_EQ(actual.metaType(), expected.metaType()) << what.toStdString();
    EXPECT_EQ(actual, expected) << what.toStdString();
    if (expected.typeId() == QMetaType::QString) {
        EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull()) << what.toStdString();
    }
    if (expected.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(actual.toByteArray().isNull(), expected.toByteArray().isNull()) << what.toStdString();
    }
    if (expected.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(actual.toDateTime().timeSpec(), Qt::LocalTime) << what.toStdString();
    }
}

// ID plus one value column, each row read back every way a dataset offers.
void expectReadsBack(const QVector<QVariant>& values, const QVector<Cell>& cells) {
    // The running ID goes in front, which puts the tested value at index 1 of a row. V is declared
    // as sql_variant because its rows hold values of different types.
    QVector<QVector<Cell>> rows;
    for (int i = 0; i < cells.size(); ++i)
        rows.append({send(i), cells[i]});
    DataSet ds("Packed");
    ds.setProvider(std::make_shared<SinkProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int"), makeColumn("V", "sql_variant")}, rows));
    ds.open();
    ds.fetchAll();
    // Fatal on purpose, since the loop below uses the size of values to index the records.
    ASSERT_EQ(ds.recordCount(), values.size());
    Field& v = ds.fieldByName("V");
    for (int i = 0; i < values.size(); ++i) {
        const QString what = QStringLiteral("row %1 (%2)").arg(i).arg(values[i].toString());
        // The view is read before setRecNo() makes the record current, so both routes are tried on
        // the same row. withRecord() counts from 0 and setRecNo() from 1: i = 0 pairs with record
        // number 1.
        expectSame(ds.withRecord(i, [&v] { return v.value(); }), values[i], what + " in a view");
        ds.setRecNo(i + 1);
        expectSame(v.value(), values[i], what + " as the current record");
        // A second read must give the same result, so reading may not use up or alter what is
        // stored.
        expectSame(v.value(), values[i], what + " read again");
        expectSame(ds.recordValues(i).at(1), values[i], what + " as the whole row");
    }
}

TEST(PackedFetch, EveryValueACursorGivesReadsBackTheSame) {
    // Set before the values are built: local date-times are resolved in the zone in force, and the
    // expected and the read ones must agree on it.
    kvtest::ScopedTimeZone zone(kvtest::ScopedTimeZone::kCentralEurope);
    // The values sit at the edges of their types. One shifted by 40 bits no longer fits 32, one
    // text has a character outside the 16-bit range, and empty and null strings and byte arrays
    // appear side by side because they must stay distinct. The byte array with a leading zero
    // needs its explicit length of 3, or it would end at once.
    const QVector<QVariant> values{
        null(),
        QVariant(false),
        QVariant(true),
        QVariant(-123456),
        QVariant(qlonglong(1) << 40),
        QVariant(2.5e-7),
        QVariant(QStringLiteral("WO-0000001")),
        QVariant(QStringLiteral(u"Pumpe \u00e4 \u20ac \U0001F527")),
        QVariant(QString("")),
        QVariant(QString()),
        QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10))),
        QVariant(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999))), // before 1970
        QVariant(QDateTime(QDate(1753, 1, 1), QTime(0, 0))),
        QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30))),   // time only
        QVariant(QDateTime(QDate(2024, 10, 27), QTime(2, 30))), // comes twice
        QVariant(QByteArray("\0\1\2", 3)),
        QVariant(QByteArray("")),
        QVariant(QByteArray()),
    };
    QVector<Cell> cells;
    for (const QVariant& v : values)
        cells.append(send(v));
    expectReadsBack(values, cells);
}

TEST(PackedFetch, DateTimePartsBecomeALocalDateTimeOrNullWhenTheClockSkipsThem) {
    kvtest::ScopedTimeZone zone(kvtest::ScopedTimeZone::kCentralEurope);
    // Sends the day number and the milliseconds of the day directly. Going through a QDateTime
    // could not express a time the clock skips.
    auto parts = [](QDate d, QTime t) {
        return Cell([d, t](sqlclient::RowSink& s) { s.dateTime(d.toJulianDay(), t.msecsSinceStartOfDay()); });
    };
    // In this zone the clock jumps from 02:00 to 03:00 on 31 March 2024, so 02:30 does not exist
    // and reads as Null. The last millisecond before the gap and the first moment after it must
    // come through unchanged.
    expectReadsBack({QVariant(QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59, 999))), null(),
                     QVariant(QDateTime(QDate(2024, 3, 31), QTime(3, 0))),
                     QVariant(QDateTime(QDate(1601, 2, 3), QTime(4, 5, 6, 7)))},
                    {parts(QDate(2024, 3, 31), QTime(1, 59, 59, 999)),
                     parts(QDate(2024, 3, 31), QTime(2, 30)), parts(QDate(2024, 3, 31), QTime(3, 0)),
                     parts(QDate(1601, 2, 3), QTime(4, 5, 6, 7))});
}

TEST(PackedFetch, RepeatedDateTimesFollowTheZoneTheyAreReadIn) {
    auto parts = [](QDate d, QTime t) {
        return Cell([d, t](sqlclient::RowSink& s) { s.dateTime(d.toJulianDay(), t.msecsSinceStartOfDay()); });
    };
    // The same parts many times over, read in one zone and then in another: each read gives
    // the local time of the zone it is read in (a time the clock skips there is Null).
    const QDate spring(2024, 3, 31);
    struct Case {
        const char* Zone;
        // What 02:30 on the spring day reads as in this zone: a normal date-time in UTC, Null
        // where the clock jumps over it.
        QVariant Skipped;
        // In seconds, so 7200 is two hours ahead of UTC.
        int Offset; // of the summer noon
    } cases[] = {{"UTC0", QVariant(QDateTime(spring, QTime(2, 30))), 0},
                 {kvtest::ScopedTimeZone::kCentralEurope, null(), 7200},
                 {"UTC0", QVariant(QDateTime(spring, QTime(2, 30))), 0}};
    // UTC comes again after the other zone, so a result kept from an earlier zone would show up as
    // a wrong value in either direction.
    for (const Case& c : cases) {
        // First in the loop body, so that the expected values and the reads below share the zone.
        kvtest::ScopedTimeZone zone(c.Zone);
        QVector<QVariant> values;
        QVector<Cell> cells;
        for (int i = 0; i < 300; ++i) {
            // Seven different days plus the one spring time make eight distinct date-times,
            // repeated over 600 rows.
            const QDate day = QDate(2024, 6, 1).addDays(i % 7);
            values << QVariant(QDateTime(day, QTime(12, 0))) << c.Skipped;
            cells << parts(day, QTime(12, 0)) << parts(spring, QTime(2, 30));
        }
        expectReadsBack(values, cells);
        // Confirms that the zone switch really took effect; the comparisons above could also agree
        // if it had not.
        EXPECT_EQ(values[0].toDateTime().offsetFromUtc(), c.Offset) << c.Zone;
    }
}

TEST(PackedFetch, WideAndShortRowsKeepEveryColumnInPlace) {
    // 200 values need a two-byte count; a row shorter than the columns reads
    // Unassigned in the rest, as a fetched row resized to the columns does.
    QVector<sqlclient::ColumnInfo> columns;
    for (int c = 0; c < 200; ++c)
        columns.append(makeColumn(QStringLiteral("C%1").arg(c), "int"));
    QVector<Cell> wide, shortRow;
    for (int c = 0; c < 200; ++c)
        wide.append(send(c * 3));
    // Texts go into columns declared as int on purpose: a value reads back in the type it was sent
    // in, not in the column's type.
    for (int c = 0; c < 3; ++c)
        shortRow.append(send(QStringLiteral("s%1").arg(c)));
    DataSet ds("Wide");
    ds.setProvider(std::make_shared<SinkProvider>(columns, QVector<QVector<Cell>>{wide, shortRow}));
    ds.open();
    ds.fetchAll();
    ASSERT_EQ(ds.recordCount(), 2);
    // Checks the first and last columns and the pair around 128, the first number that does not
    // fit seven bits.
    for (int c : {0, 127, 128, 199})
        EXPECT_EQ(ds.fieldByName(QStringLiteral("C%1").arg(c)).value(), QVariant(c * 3)) << c;
    ds.next();
    EXPECT_EQ(ds.fieldByName("C2").value(), QVariant(QStringLiteral("s2")));
    // C3 is the first column the short row lacks.
    EXPECT_FALSE(ds.fieldByName("C3").value().isValid());
    EXPECT_EQ(ds.recordValues(1).size(), 200);
}

TEST(PackedFetch, ValuesNoSinkFormTakesAreRefused) {
    // Each call is a failure, so a refusal must come before the sink is touched. Returning false
    // after sending something would shift the columns that follow.
    struct Refuses : sqlclient::RowSink {
        void null() override { ADD_FAILURE(); }
        void boolean(bool) override { ADD_FAILURE(); }
        void int32(qint32) override { ADD_FAILURE(); }
        void int64(qint64) override { ADD_FAILURE(); }
        void real(double) override { ADD_FAILURE(); }
        void text(const char*, qsizetype) override { ADD_FAILURE(); }
        void dateTime(qint64, int) override { ADD_FAILURE(); }
        void bytes(const char*, qsizetype) override { ADD_FAILURE(); }
    } sink;
    // The sink's date-time form carries a day and milliseconds but no zone, so a UTC value would
    // lose its meaning on the way.
    EXPECT_FALSE(sqlclient::sendValue(QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC)), sink));
    EXPECT_FALSE(sqlclient::sendValue(QVariant(QTime(10, 11)), sink));
    // An invalid QVariant is refused too, not passed on as null.
    EXPECT_FALSE(sqlclient::sendValue(QVariant(), sink));
}

} // namespace
