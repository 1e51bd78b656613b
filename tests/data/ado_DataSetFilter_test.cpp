// The ADO dataset's record filter (master check before the local column
// filters) and the open markers it writes to the SQL trace.
#include "ado_TestSupport.h"

#include "platform/data/Field.h"

#include <QObject>
#include <QRegularExpression>

using namespace kvtest::ado;

namespace {

// Grid columns stand for dataset fields.
class ColumnTools : public kv::TkvToolsImpl {
public:
    // The test fills this in; a component that isn't listed has no field.
    std::map<QObject*, kvdata::Field*> fields;
    kvdata::Field* GetComponentField(QObject* AComponent) override {
        auto it = fields.find(AComponent);
        return it == fields.end() ? nullptr : it->second;
    }
};

class AdoRecordFilterTest : public AdoFixture {
protected:
    // The base SetUp runs first because Exec needs the connection it prepares. The rows mix 'A'
    // and 'a' to show how the link treats case.
    void SetUp() override {
        AdoFixture::SetUp();
        tools = std::make_shared<ColumnTools>();
        kv::SetTools(tools);
        Exec("CREATE TABLE Part (PartID varchar(8) PRIMARY KEY, ItemID varchar(32), Name varchar(50))");
        Exec("INSERT INTO Part VALUES ('1', 'A', 'Seal'), ('2', 'A', 'Bearing'), ('3', 'a', 'Seal ring'), "
             "('4', 'B', 'Seal'), ('5', 'B', 'Shaft')");
    }
    std::shared_ptr<ColumnTools> tools;
};

// Walks the rows that pass the filter and leaves the dataset at its end, not on the record it
// started from.
QStringList Ids(kvdata::DataSet& ds) {
    QStringList ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids << ds.fieldByName("PartID").asString();
    return ids;
}

TEST_F(AdoRecordFilterTest, LocalColumnFiltersOfADetailFollowTheMaster) {
    auto master = Make("SELECT ID FROM Item ORDER BY ID", false);
    auto detail = Make("SELECT PartID, ItemID, Name FROM Part ORDER BY PartID", false);
    master->open();
    kv::AsDS(detail.get())->SetMasterLink(master.get(), "ItemID", "ID", false);
    detail->open();
    kv::IkvDEO* deo = kv::AsDEO(detail.get());
    // Installing the routine is not enough: the filter takes effect once the dataset is also set
    // to filtered.
    deo->InstallFilterRoutine();
    detail->setFiltered(true);
    EXPECT_EQ(Ids(*detail), QStringList({"1", "2", "3"})); // the link compares texts ignoring case

    QObject nameColumn;
    tools->fields[&nameColumn] = &detail->fieldByName("Name");
    // Kind 2 matches a pattern without regard to case: of rows 1 to 3, "seal%" keeps Seal and Seal
    // ring and drops Bearing.
    deo->GetSQLObject()->AddPopupFilter(2, &nameColumn, QString("seal%"));
    detail->refilter();
    EXPECT_EQ(Ids(*detail), QStringList({"1", "3"}));

    // No refilter is called here: moving the master is enough. Item B has rows 4 and 5, and the
    // pattern still in force keeps only Seal.
    master->next(); // B
    EXPECT_EQ(Ids(*detail), QStringList({"4"}));

    deo->GetSQLObject()->ClearPopupFilters();
    // Kind 4 excludes the equal text, again ignoring case, so row 4 goes and Shaft remains.
    deo->GetSQLObject()->AddPopupFilter(4, &nameColumn, QString("SEAL"));
    detail->refilter();
    EXPECT_EQ(Ids(*detail), QStringList({"5"}));
}

// The database service's trace switch and log.
class TracingDB : public FakeDB, public kvtest::NullIkvDBSys {
public:
    bool GetSQLTrace() override { return true; }
    void LogSQL(const QString& SQL, const QString&) override { lines << SQL; }
    QStringList lines;
};

TEST_F(AdoRecordFilterTest, OpenWritesOnlyItsMarkersToTheTrace) {
    auto db = std::make_shared<TracingDB>();
    kv::SetDB(db);
    auto ds = Make("SELECT ID FROM Item", false);
    ds->open();
    // Runs through the factory with the trace on and must add no line, so the two lines expected
    // below both come from the open.
    factory->QueryInteger("SELECT COUNT(*) FROM Item");
    ASSERT_EQ(db->lines.size(), 2);
    EXPECT_EQ(db->lines[0], ">>>");
    EXPECT_TRUE(QRegularExpression("^<<< Total duration: \\d+\\.\\d{3}$").match(db->lines[1]).hasMatch())
        << db->lines[1].toStdString();
}

} // namespace
