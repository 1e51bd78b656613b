// Incremental load of the SQL Server dataset: a search that loads more tells the
// reload how far to read, and the reload comes back to the record that was current.
#include "tests/data/dataset_MSFixture.h"

using namespace kv;

namespace {

class IncrementalSearchTest : public kvtest::MSDataSetFixture {
protected:
    std::unique_ptr<TkvDS> makeList() {
        return make(QStringLiteral("/*INCLOAD*/SELECT prtID, prtQty FROM kvt_Part ORDER BY prtID"), false);
    }
    static QString id(const TkvDS& ds) { return ds.fieldByName(QStringLiteral("prtID")).asString(); }
};

} // namespace

TEST_F(IncrementalSearchTest, LocateReadsEachReloadUpToItsTargetAndStopsWhenFound) {
    fill(1000);
    auto ds = makeList();
    TkvDEO& x = ds->Extension();
    QList<QPair<int, int>> reloads; // (limit, search target) of each open
    x.SetOnAfterOpenLate(
        [&](kvdata::DataSet*) { reloads << qMakePair(x.GetLoadLimit(), x.SearchTargetRow()); });
    ds->open();
    ds->setRecNo(10);
    reloads.clear();

    ASSERT_TRUE(ds->Locate(QStringLiteral("prtID"), {QStringLiteral("P00200")}));
    EXPECT_EQ(reloads, (QList<QPair<int, int>>{{128, 66}, {256, 130}}));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).asInteger(), 200);
    EXPECT_EQ(x.SearchTargetRow(), 0);
    // The load grew only as far as the row needed: the rest stays on the server.
    EXPECT_EQ(x.GetLoadLimit(), 256);
    EXPECT_FALSE(x.IsFullyLoaded());

    // A row within the load is found without a reload; a plain LoadMore has no target.
    reloads.clear();
    EXPECT_TRUE(ds->Locate(QStringLiteral("prtID"), {QStringLiteral("P00003")}));
    x.LoadMore(false);
    EXPECT_EQ(reloads, (QList<QPair<int, int>>{{512, 0}}));
}

TEST_F(IncrementalSearchTest, LoadMoreComesBackToTheRecordThatWasCurrent) {
    fill(300);
    struct Case {
        int recNo;
        bool all;
    } cases[] = {{1, false}, {40, false}, {64, false}, {65, true}, {65, false}, {40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RecNo " << c.recNo << (c.all ? ", all" : ""));
        auto ds = makeList();
        ds->open();
        ds->setRecNo(c.recNo);
        const QString current = id(*ds);
        int scrolls = 0;
        ds->Extension().SetOnAfterScrollLate([&](kvdata::DataSet*) { ++scrolls; });
        AsDEO(ds.get())->LoadMore(c.all);
        EXPECT_EQ(ds->Extension().GetLoadLimit(), c.all ? -1 : 128);
        EXPECT_EQ(ds->recNo(), c.recNo);
        EXPECT_EQ(id(*ds), current);
        EXPECT_GE(scrolls, 1); // the views follow the restored record
    }
}

TEST_F(IncrementalSearchTest, TheDatasetsOwnSearchesLoadMoreThroughTheRowProvider) {
    fill(300);
    auto list = makeList();
    list->Extension().Composer().SetKeyFieldName(QStringLiteral("prtID"));
    kvdata::DataSet& ds = *list; // as grids, viewers and tools hold it
    ds.open();
    int scrolls = 0;
    list->Extension().SetOnAfterScrollLate([&](kvdata::DataSet*) { ++scrolls; });

    ASSERT_TRUE(ds.locate(QStringLiteral("prtID"), QStringLiteral("P00250")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("prtQty")).asInteger(), 250);
    EXPECT_EQ(scrolls, 1); // the reloads on the way scroll nobody
    EXPECT_FALSE(ds.locate(QStringLiteral("prtID"), QStringLiteral("P99999")));
    EXPECT_EQ(id(*list), QStringLiteral("P00250"));

    // A bookmark taken before a reopen that starts over with the first rows.
    const kvdata::Bookmark mark = ds.bookmark();
    ds.close();
    list->Extension().SetLoadLimit(TkvSQL::DefaultLoadLimit);
    list->Extension().Composer().SetRebuildNeeded(true);
    ds.open();
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(id(*list), QStringLiteral("P00250"));

    ds.close();
    list->Extension().SetLoadLimit(TkvSQL::DefaultLoadLimit);
    list->Extension().Composer().SetRebuildNeeded(true);
    ds.open();
    EXPECT_EQ(
        ds.lookup(QStringLiteral("prtID"), {QStringLiteral("P00290")}, QStringLiteral("prtQty")).toInt(),
        290);
    EXPECT_TRUE(kvdata::isNullValue(
        ds.lookup(QStringLiteral("prtID"), {QStringLiteral("P99999")}, QStringLiteral("prtQty"))));
}
