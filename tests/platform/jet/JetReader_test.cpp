/*
 * Runs real .mdb fixtures through jet::StagingDatabase and checks what comes out by SQL queries
 * and column types. The expected values are tied to the contents of the two fixture files, so a
 * changed fixture needs new literals. The tests for damaged or altered input take the bytes of a
 * good fixture, change them, and write them to a QTemporaryDir before loading. Each test builds
 * its own staging databases, so the tests share no state and can run in any order.
 */
#include "platform/jet/JetReader.h"
#include "platform/jet/StagingDatabase.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

// KV_TEST_DATA_DIR must expand to a string literal, because it is joined to "/" at compile time.
QString fixture(const char* name) {
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Column names are matched exactly, including case. A missing column records a failure without
// stopping the test; the Text returned then is only a filler.
jet::ColumnType typeOf(jet::StagingDatabase& db, const QString& table, const QString& column) {
    for (const jet::StagingColumn& c : db.columns(table))
        if (c.name == column) return c.type;
    ADD_FAILURE() << "no column " << qPrintable(column);
    return jet::ColumnType::Text;
}

TEST(JetReader, Jet4TableWithDatesAcrossTheCalendar) {
    EXPECT_EQ(jet::inspectJetFile(fixture("DateTestDatabase.mdb")).jetVersion, 4);
    jet::StagingDatabase db;
    db.loadFile(fixture("DateTestDatabase.mdb"));
    ASSERT_EQ(db.tableNames(), QStringList{QStringLiteral("DateTest")});
    EXPECT_EQ(typeOf(db, QStringLiteral("DateTest"), QStringLiteral("IDCol")), jet::ColumnType::Integer);
    EXPECT_EQ(typeOf(db, QStringLiteral("DateTest"), QStringLiteral("DateTimeCol")),
              jet::ColumnType::DateTime);
    EXPECT_EQ(typeOf(db, QStringLiteral("DateTest"), QStringLiteral("LongTextCol")), jet::ColumnType::Text);

    // The checks below address rows by index, so they depend on this ORDER BY, and the size
    // assertion stops the test before an index could run past the end.
    const jet::Rows rows = db.query(QStringLiteral("SELECT * FROM [DateTest] ORDER BY IDCol"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.value(0, QStringLiteral("DateTimeCol")).toDateTime(),
              QDateTime(QDate(2021, 12, 2), QTime(0, 0)));
    // Dates libmdb's own text form gets wrong: year 9999, before 1900, before 1000.
    EXPECT_EQ(rows.value(1, QStringLiteral("DateCol")).toDateTime().date(), QDate(9999, 1, 1));
    EXPECT_EQ(rows.value(2, QStringLiteral("DateTimeCol")).toDateTime().date(), QDate(1898, 1, 1));
    EXPECT_EQ(rows.value(3, QStringLiteral("TimeCol")).toDateTime().date(), QDate(634, 1, 1));
    EXPECT_EQ(rows.value(5, QStringLiteral("LongTextCol")).toString(),
              QStringLiteral("New line\r\nin field"));
    // Dates compare in the staging database as Jet's date literals say.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM DateTest WHERE DateCol < #1/1/1900#")).rows[0][0],
              2);
}

TEST(JetReader, Jet3TablesWithNonAsciiTextMemosAndOle) {
    EXPECT_EQ(jet::inspectJetFile(fixture("nwind.mdb")).jetVersion, 3);
    jet::StagingDatabase db;
    db.loadFile(fixture("nwind.mdb"));
    ASSERT_TRUE(db.hasTable(QStringLiteral("Umsätze")));
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM [Umsätze]")).rows[0][0], 830);
    EXPECT_EQ(db.query(QStringLiteral("SELECT City FROM Customers WHERE CustomerID='ottik'")).rows[0][0],
              QStringLiteral("Köln")); // text keys compare without regard to case, as in Jet
    EXPECT_EQ(db.query(QStringLiteral("SELECT ShipName FROM [Umsätze] WHERE OrderID=10332")).rows[0][0],
              QStringLiteral("Mère Paillarde"));
    EXPECT_EQ(typeOf(db, QStringLiteral("Products"), QStringLiteral("Discontinued")),
              jet::ColumnType::Boolean);
    EXPECT_EQ(typeOf(db, QStringLiteral("Order Details"), QStringLiteral("UnitPrice")),
              jet::ColumnType::Real);
    EXPECT_EQ(typeOf(db, QStringLiteral("Employees"), QStringLiteral("Photo")), jet::ColumnType::Blob);
    const jet::Rows e =
        db.query(QStringLiteral("SELECT BirthDate, Photo, Notes FROM Employees WHERE EmployeeID=1"));
    EXPECT_EQ(e.rows[0][0].toDateTime().date(), QDate(1948, 12, 8));
    // 20000 bytes cannot fit in one 2048-byte page of this file, so the photo passes only if its
    // data was gathered from many pages.
    EXPECT_GT(e.rows[0][1].toByteArray().size(), 20000);
    EXPECT_GT(e.rows[0][2].toString().size(), 100);
    const jet::Rows money = db.query(QStringLiteral("SELECT Freight FROM Orders WHERE OrderID=10330"));
    EXPECT_DOUBLE_EQ(money.rows[0][0].toDouble(), 12.75);
}

// RC4 over the encrypted part of the header, to set a database password the way Access stores it.
void xorHeaderKeystream(QByteArray& file) {
    // Key and start state are the same on every call, so a second call undoes the first. The bytes
    // change in place, and the file must hold at least 0x18 + 126 = 150 bytes, since no size is
    // checked here.
    const quint8 key[4] = {0xc7, 0xda, 0x39, 0x6b};
    quint8 s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    // Key setup: the table is shuffled by the repeated key. In the first step j = 0 + 0 + 0xc7 =
    // 199, so entries 0 and 199 trade places.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xff;
        std::swap(s[i], s[j]);
    }
    // Both indexes start again at zero while the shuffled table is kept. The loop covers offsets
    // 0x18 to 0x95.
    for (int n = 0, i = 0, j = 0; n < 126; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        file[0x18 + n] = char(quint8(file[0x18 + n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

TEST(JetReader, PasswordOfAJet4FileDoesNotHideItsPages) {
    QFile in(fixture("DateTestDatabase.mdb"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray file = in.readAll();
    xorHeaderKeystream(file); // plain header
    // Must happen between the two keystream calls, while the header is plain. The 40 bytes at 0x42
    // to 0x69 lie inside the encrypted range, and none becomes zero, as i stays below 0x5A.
    for (int i = 0; i < 40; ++i)
        file[0x42 + i] = char(0x5A ^ i); // a password field that is not empty
    xorHeaderKeystream(file);
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("protected.mdb")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes buffered bytes, which loadFile needs because it gets the file by name.
    out.close();
    jet::StagingDatabase db;
    // The load has to succeed although this argument was not used to make the password field; the
    // count of 6 matches the unaltered fixture.
    db.loadFile(out.fileName(), QStringLiteral("wrong password"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM DateTest")).rows[0][0], 6);
}

TEST(JetReader, BadFilesGiveClearErrors) {
    QFile in(fixture("DateTestDatabase.mdb"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    QTemporaryDir dir;
    // One damaged file: its name on disk, its content, and a fragment the error message must
    // contain.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    QByteArray wrongMagic = good;
    wrongMagic[6] = 'X';
    // Half of a file made of whole 4096-byte pages is a multiple of 2048, so the extra 100 bytes
    // keep the cut off any page boundary.
    const Case cases[] = {
        {"text.mdb", QByteArray("just some text, no database"), "not a Jet database"},
        {"magic.mdb", wrongMagic, "not a Jet database"},
        {"truncated.mdb", good.left(good.size() / 2 + 100), "truncated or damaged"},
        {"empty.mdb", QByteArray(), "not a Jet database"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        jet::StagingDatabase db;
        try {
            db.loadFile(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const jet::JetError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.name << ": " << e.what();
        }
    }
    // No case above writes this name, so this covers a path that does not exist, which must raise
    // the same exception type.
    jet::StagingDatabase db;
    EXPECT_THROW(db.loadFile(dir.filePath(QStringLiteral("missing.mdb"))), jet::JetError);
}

// Every table with every row, as text: what a package gives the merge.
QString contentOf(jet::StagingDatabase& db) {
    QString text;
    for (const QString& table : db.tableNames()) {
        // There is no ORDER BY, so two texts are equal only if the rows also come back in the same
        // order.
        const jet::Rows rows = db.query(QStringLiteral("SELECT * FROM [%1]").arg(table));
        text += table + u':' + QString::number(rows.size()) + u'\n';
        for (const auto& row : rows.rows)
            for (const QVariant& v : row)
                text += v.toString() + u'|';
    }
    return text;
}

// A file cut short at a page boundary passes the size check; libmdb then reads the missing
// pages as none. Such a file is refused, or (when only free pages were cut) reads whole.
TEST(JetReader, FileCutAtAPageBoundaryIsRefusedOrReadWhole) {
    struct Fixture {
        const char* name;
        int pageSize;
        int step; // every step-th page boundary, and the last few
    };
    for (const Fixture& f : {Fixture{"DateTestDatabase.mdb", 4096, 1}, Fixture{"nwind.mdb", 2048, 41}}) {
        QFile in(fixture(f.name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray good = in.readAll();
        jet::StagingDatabase whole;
        whole.loadFile(fixture(f.name));
        const QString expected = contentOf(whole);
        const int pages = int(good.size() / f.pageSize);
        QTemporaryDir dir;
        int refused = 0;
        // The bound leaves out the complete file, so every copy written here lacks at least one
        // page.
        for (int kept = 3; kept < pages; ++kept) {
            // With step 1 nothing is skipped. With step 41 and, say, 100 pages, the cuts kept are
            // 41, 82, 97, 98 and 99.
            if (kept % f.step != 0 && kept < pages - 3) continue;
            const QString path = dir.filePath(QStringLiteral("cut%1.mdb").arg(kept));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(good.left(qsizetype(kept) * f.pageSize));
            out.close();
            jet::StagingDatabase db;
            try {
                db.loadFile(path);
            } catch (const jet::JetError& e) {
                // Either message counts as a refusal; a JetError with other text fails the test.
                EXPECT_TRUE(e.message().contains(QLatin1String("truncated or damaged")) ||
                            e.message().contains(QLatin1String("cannot be read")))
                    << f.name << " cut after " << kept << " pages: " << e.what();
                ++refused;
                continue;
            }
            // Reached only when the load did not throw, so the content must then equal that of the
            // uncut file.
            EXPECT_EQ(contentOf(db), expected)
                << f.name << " cut after " << kept << " pages was read in part";
        }
        // Without this, a reader that never refused a cut file but returned full content would
        // pass.
        EXPECT_GT(refused, 0) << f.name;
    }
}

TEST(JetReader, StagingSnapshotRoundTrip) {
    jet::StagingDatabase db;
    db.loadFile(fixture("DateTestDatabase.mdb"));
    QTemporaryDir dir;
    const QString snap = dir.filePath(QStringLiteral("snap.dat"));
    db.saveTo(snap);
    jet::StagingDatabase again;
    // A second, new object is used so that the data can come only from the snapshot file.
    again.loadFile(snap);
    EXPECT_EQ(again.query(QStringLiteral("SELECT MAX(DateCol) FROM DateTest")).rows[0][0].toDateTime().date(),
              QDate(9999, 1, 1));
}

} // namespace
