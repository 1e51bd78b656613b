// The key-fields batch the dataset layer sends, run whole through the embedded
// connection: sysindexes, object_id, index_col and a cursor must give the
// primary-key columns joined by ';', and an empty text without a key or table.
#include "platform/tsql/EmbeddedConnection.h"
#include <gtest/gtest.h>

namespace {

// Builds the batch as one text, with the table name as a literal in it.
QString keyFieldsBatch(const QString& table) {
    QString quoted = table;
    // An apostrophe in the name is doubled so that it does not end the literal: a'b becomes a''b.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // The outer loop walks the matching indexes and the inner one the columns of an index. The
    // first column sets @keys afresh, and later ones are added behind a semicolon until index_col
    // gives null. For a key on lnkB and lnkA, @keys is lnkB, then lnkB;lnkA, and position 3 ends
    // the loop.
    const QStringList lines = {
        QStringLiteral("declare @objname nvarchar(776)"),
        QStringLiteral("declare @keys nvarchar(2126)"),
        QStringLiteral("declare @indid smallint"),
        QStringLiteral("select @objname = N'") + quoted + QLatin1Char('\''),
        QStringLiteral("select @keys = ''"),
        QStringLiteral("declare cur cursor local static for"),
        QStringLiteral("  select indid from sysindexes"),
        QStringLiteral("  where id = object_id(@objname) and indid > 0 and indid < 255 and (status & 64)=0 "
                       "and (status & 2048)<>0"),
        QStringLiteral("open cur"),
        QStringLiteral("fetch cur into @indid"),
        QStringLiteral("while @@fetch_status >= 0"),
        QStringLiteral("begin"),
        QStringLiteral("  declare @i int, @thiskey nvarchar(131)"),
        QStringLiteral("  select @keys = index_col(@objname, @indid, 1), @i = 2"),
        QStringLiteral("  select @thiskey = index_col(@objname, @indid, @i)"),
        QStringLiteral("  while (@thiskey is not null )"),
        QStringLiteral("  begin"),
        QStringLiteral("    select @keys = @keys + ';' + @thiskey, @i = @i + 1"),
        QStringLiteral("    select @thiskey = index_col(@objname, @indid, @i)"),
        QStringLiteral("  end"),
        QStringLiteral("  fetch cur into @indid"),
        QStringLiteral("end"),
        QStringLiteral("deallocate cur"),
        QStringLiteral("select @keys as keys"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

TEST(CatalogKeyFields, BatchAnswersThePrimaryKeyColumns) {
    tsql::EmbeddedConnection conn;
    sqlclient::ConnectParams p;
    p.host = QStringLiteral(":memory:");
    conn.open(p);
    // The key of Link lists its columns against their order in the table, so an answer in table
    // order would be wrong. IX_Link_Note is unique but not the key, and the status test in the
    // batch has to pass over it.
    conn.execute(QStringLiteral(
        "CREATE TABLE Link (lnkA char(32) NOT NULL, lnkB int NOT NULL, lnkNote varchar(20) NULL, "
        "CONSTRAINT PK_Link PRIMARY KEY (lnkB, lnkA)) "
        "CREATE UNIQUE INDEX IX_Link_Note ON Link (lnkNote) "
        "CREATE TABLE Single (sglID char(32) NOT NULL PRIMARY KEY, sglName varchar(10)) "
        "CREATE TABLE NoKey (x int)"));
    auto keys = [&](const QString& table) {
        const sqlclient::BatchResult r = conn.execute(keyFieldsBatch(table));
        // The declarations and the assigning selects must add no result sets; only the final
        // select may.
        EXPECT_EQ(r.resultSets.size(), 1) << table.toStdString();
        return r.resultSets.value(0).rows.value(0).value(0).toString();
    };
    EXPECT_EQ(keys(QStringLiteral("Link")), QStringLiteral("lnkB;lnkA"));
    // The table was created as Single, so the lookup ignores case. Its key was declared on the
    // column and has no name of its own.
    EXPECT_EQ(keys(QStringLiteral("single")), QStringLiteral("sglID"));
    // No index passes the filter, the loop body never runs and @keys keeps its initial empty text.
    // A null QString compares equal to an empty one.
    EXPECT_EQ(keys(QStringLiteral("NoKey")), QString());
    // object_id gives null for an unknown table, and a comparison with null selects no index.
    EXPECT_EQ(keys(QStringLiteral("Nothing")), QString());
}

} // namespace
