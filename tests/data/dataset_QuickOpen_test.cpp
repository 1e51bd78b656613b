// Quick open of the SQL Server dataset: a normal open takes the columns as the
// client describes them; a field-definition open (empty result) or a dataset
// whose quick open is disabled also takes the key columns from the catalogue
// (asked once per link and table), so its columns are complete for updates.
#include "data/db/kvImpl_DB.h"
#include "tests/data/dataset_MSFixture.h"

using namespace kv;

namespace {

class QuickOpenTest : public kvtest::MSDataSetFixture {
protected:
    // The trace lines of opening ds; whether the catalogue was asked for a primary key.
    bool opensAskingForKeys(TkvDS& ds) {
        DBSys()->SetSQLTrace(true);
        const auto* service = dynamic_cast<TkvDBImpl*>(DB());
        const int before = service->TraceLines().size();
        ds.open();
        const QStringList lines = service->TraceLines().mid(before);
        DBSys()->SetSQLTrace(false);
        return lines.join(QLatin1Char('\n')).contains(QStringLiteral("@objname = N'kvt_Part'"));
    }
};

} // namespace

TEST_F(QuickOpenTest, OnlyTheFieldDefinitionOpenOrADisabledQuickOpenAsksTheCatalogue) {
    fill(3);
    const QString sql = QStringLiteral("SELECT prtID, prtName, prtQty FROM kvt_Part ORDER BY prtID");
    struct Case {
        const char* what;
        bool emptyResult;
        bool disabled;
        bool quick;
    } cases[] = {
        {"normal open", false, false, true},
        {"field-definition open", true, false, false},
        {"quick open disabled", false, true, false},
        {"disabled, empty result", true, true, false},
    };
    // The link keeps the catalogue's answer: only the first completing open asks for it.
    bool asked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = make(sql);
        if (c.emptyResult) AsDEO(ds.get())->GetSQLObject()->SetEmptyResult(true);
        if (c.disabled) AsDEO(ds.get())->DisableQuickOpen();
        EXPECT_EQ(opensAskingForKeys(*ds), !c.quick && !asked);
        asked = asked || !c.quick;
        EXPECT_EQ(ds->QuickOpen(), c.quick);
        if (!c.quick) {
            EXPECT_TRUE(ds->fieldDefs()[0].column.isKey);
        }
        EXPECT_EQ(ds->recordCount(), c.emptyResult ? 0 : 3);
    }
}

TEST_F(QuickOpenTest, FieldDefinitionOpenDeliversTheColumnsForUpdates) {
    auto ds = make(QStringLiteral("SELECT prtID, prtName, prtQty * 2 AS Twice FROM kvt_Part"));
    AsDEO(ds.get())->GetSQLObject()->SetEmptyResult(true);
    ds->open();
    ASSERT_FALSE(ds->QuickOpen());
    ASSERT_EQ(ds->fieldDefs().size(), 3);
    const kvdata::FieldDef& id = ds->fieldDefs()[0];
    EXPECT_TRUE(id.required);
    EXPECT_EQ(id.size, 32);
    EXPECT_EQ(id.column.baseTable.toLower(), QStringLiteral("kvt_part"));
    EXPECT_EQ(id.column.baseColumn, QStringLiteral("prtID"));
    EXPECT_TRUE(id.column.isKey);
    const kvdata::FieldDef& name = ds->fieldDefs()[1];
    EXPECT_FALSE(name.required);
    EXPECT_EQ(name.size, 40);
    EXPECT_EQ(name.column.baseColumn, QStringLiteral("prtName"));
    EXPECT_FALSE(name.column.isKey);
    EXPECT_TRUE(ds->fieldDefs()[2].column.baseTable.isEmpty());

    // The same dataset opened with rows is quick again: the flag is read at every open.
    ds->close();
    AsDEO(ds.get())->GetSQLObject()->SetEmptyResult(false);
    ds->open();
    EXPECT_TRUE(ds->QuickOpen());
}
