// The dataset component's ties to other datasets and statements: lookup
// fields, persistent fields, delete statements, the master link and the
// component that owns a dataset.
#include "data/dataset/kvDataSet.h"
#include "data/dataset/kvDataSetFields.h"
#include "data/dataset/kvEntityExtender.h"
#include "platform/data/DataError.h"
#include "tests/data/db_TestSupport.h"
#include "tests/data/kvDataSet_Fakes.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;
using namespace kvtest::dsfake;

namespace {

// Runs the dataset component against a fake back end and checks what it does with other datasets
// and extra statements. The SQL texts are the keys under which the fixture registers its tables,
// so a component made with the same text gets those rows. Opening a component's dataset opens its
// lookup datasets and makes the fields, and a delete runs the registered statements around the
// write. What was executed is read back from the fixture's shared log, which some tests clear
// after opening so that only the later steps remain.
const QString kItems = QStringLiteral("SELECT * FROM Item");
const QString kUnits = QStringLiteral("SELECT * FROM Unit");

// Nullability is set after makeColumn(). Passing false makes the field required, as the Kind
// column shows later.
sqlclient::ColumnInfo Col(const QString& name, const QString& type, int size = 0, bool nullable = true) {
    sqlclient::ColumnInfo c = kvdata::makeColumn(name, type, size);
    c.nullable = nullable;
    return c;
}

// The first item row is built for the tests: a null Name, a quote inside Code, and unit keys 2 and
// 1 that lead to m and kg. Make() passes the address of factory to each component, so components
// must be gone before the fixture is; as locals of the test bodies they are.
class DataSetLinks : public ::testing::Test {
protected:
    void SetUp() override {
        const QVariant null = kvdata::nullValue();
        factory.tables.insert(
            kItems, FakeTable{{Col(QStringLiteral("ID"), QStringLiteral("int")),
                               Col(QStringLiteral("Name"), QStringLiteral("varchar"), 50),
                               Col(QStringLiteral("Code"), QStringLiteral("varchar"), 20),
                               Col(QStringLiteral("UnitID"), QStringLiteral("int")),
                               Col(QStringLiteral("Unit2ID"), QStringLiteral("int")),
                               Col(QStringLiteral("Kind"), QStringLiteral("smallint"), 0, false),
                               Col(QStringLiteral("VudodIrudi_Order"), QStringLiteral("int"))},
                              {{1, null, QStringLiteral("A'B"), 2, 1, 1, 0},
                               {2, QStringLiteral("second"), QStringLiteral("C"), null, null, 0, 1}}});
        factory.tables.insert(kUnits,
                              FakeTable{{Col(QStringLiteral("UnitID"), QStringLiteral("int")),
                                         Col(QStringLiteral("UnitName"), QStringLiteral("varchar"), 30)},
                                        {{1, QStringLiteral("kg")}, {2, QStringLiteral("m")}}});
    }
    std::unique_ptr<TkvDataSet> Make(const QString& ASQL, const QString& AKey) {
        return std::make_unique<TkvDataSet>(ASQL, AKey, true, 0, QString(), true, &factory);
    }
    // Keeps the order of the log, so the result can be compared as a list as well as counted.
    QStringList LinesStarting(const QString& APrefix) const {
        QStringList result;
        for (const QString& line : factory.log)
            if (line.startsWith(APrefix)) result << line;
        return result;
    }

    FakeServices services;
    FakeFactory factory;
};

TEST_F(DataSetLinks, LookupFieldsShowTheLookupDataSetsTextAndShareOneRequery) {
    auto units = Make(kUnits, QStringLiteral("UnitID"));
    auto items = Make(kItems, QStringLiteral("ID"));
    // The list names two result fields. The first, UnitName, becomes ResultField, and the whole
    // text is kept in ResultFields.
    items->AddLookup(QStringLiteral("UnitName"), QStringLiteral("UnitID"), units.get(),
                     QStringLiteral("UnitName;UnitID"));
    items->AddLookupWithDefault(QStringLiteral("Unit2Name"), QStringLiteral("Unit2ID"), units.get(),
                                QStringLiteral("UnitName"), 1);

    TkvLookupInfo* info = items->FindLookupInfo(QStringLiteral("UnitName"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ResultField, QStringLiteral("UnitName"));
    EXPECT_EQ(info->ResultFields, QStringLiteral("UnitName;UnitID"));
    EXPECT_EQ(info->LookupKeyField, QStringLiteral("UnitID")); // the lookup component's key
    EXPECT_EQ(info->KeyField, QStringLiteral("UnitID"));
    EXPECT_EQ(info->LookupDataSet, units->GetDataSet());
    ASSERT_EQ(items->AutoFillRules().size(), 1u); // the default of the second lookup
    EXPECT_EQ(items->AutoFillRules()[0].FieldName, QStringLiteral("Unit2ID"));
    EXPECT_EQ(items->AutoFillRules()[0].Kind, 1);

    items->GetDataSet()->open(); // opens the lookup dataset and makes the fields
    EXPECT_TRUE(units->GetDataSet()->isActive());
    EXPECT_TRUE(items->FieldsCreated());
    kvdata::DataSet* ds = items->GetDataSet();
    // The first row has UnitID 2, which finds m, and Unit2ID 1, which finds kg. Two lookups on one
    // lookup dataset thus resolve independently.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("UnitName")).asString(), QStringLiteral("m"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("Unit2Name")).asString(), QStringLiteral("kg"));
    // The key fields are hidden because the looked-up text is shown in their place.
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("UnitID")).isVisible());
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("Unit2ID")).isVisible());

    auto* unitsDS = dynamic_cast<FakeDS*>(units->GetDataSet());
    // Both lookups use the same dataset, so the counter must rise by one, not by two. The starting
    // count is saved because opening may already have changed it.
    const int before = unitsDS->requeries;
    items->RequeryLookups(true);
    EXPECT_EQ(unitsDS->requeries, before + 1);
}

// The mandatory item names the lookup field UnitName, but what the user fills is UnitID. The first
// post stops with the caption in a message box and leaves the record in insert state, so setting
// UnitID to 1 and posting again succeeds and shows kg.
TEST_F(DataSetLinks, MandatoryLookupTestsItsKeyField) {
    ScriptedAnswerer boxes;
    auto units = Make(kUnits, QStringLiteral("UnitID"));
    auto items = Make(kItems, QStringLiteral("ID"));
    items->AddLookup(QStringLiteral("UnitName"), QStringLiteral("UnitID"), units.get(),
                     QStringLiteral("UnitName"));
    auto* item = new TkvMandatoryValue;
    item->FieldName = QStringLiteral("UnitName");
    item->Caption = QStringLiteral("Unit");
    items->DEO()->GetMandatoryValues()->AddObject(item->FieldName, item);
    kvdata::DataSet* ds = items->GetDataSet();
    ds->open();
    ds->append();
    // Kind is not nullable, so it gets a value to keep its own required check out of the result.
    ds->fieldByName(QStringLiteral("Kind")).setValue(0);
    EXPECT_THROW(ds->post(), kvp::Abort);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("\r\nUnit")));
    ds->fieldByName(QStringLiteral("UnitID")).setValue(1);
    ds->post();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("UnitName")).asString(), QStringLiteral("kg"));
}

// Opening items opens the lookup dataset first. Its failure is raised again as the same exception
// class, with the lookup field's name put before the original text, and items stays closed.
TEST_F(DataSetLinks, LookupDataSetThatCannotOpenNamesTheLookupField) {
    auto broken = Make(QStringLiteral("FAIL SELECT * FROM Missing"), QStringLiteral("ID"));
    auto items = Make(kItems, QStringLiteral("ID"));
    items->AddLookup(QStringLiteral("BadName"), QStringLiteral("UnitID"), broken.get(),
                     QStringLiteral("Name"));
    try {
        items->GetDataSet()->open();
        FAIL() << "no error";
    } catch (const kvdata::DataSetError& e) { // the class of the original error
        EXPECT_EQ(e.message(), QStringLiteral("Error on openning lookup field 'BadName'. Error:\r\n"
                                              "Invalid object name 'Missing'."));
    }
    EXPECT_FALSE(items->GetDataSet()->isActive());
}

TEST_F(DataSetLinks, CreateFieldsReadsTheEmptyResultOnceWhileClosed) {
    auto items = Make(kItems, QStringLiteral("ID"));
    auto* ds = dynamic_cast<FakeDS*>(items->GetDataSet());
    // The parameter and the leading statement are set before the first field is added, because
    // adding it already runs the query. The log line shows both: the value under the lower-case
    // name #flt#, and the statement after which the read took place.
    ds->SetParam(QStringLiteral("Flt"), QStringLiteral("'x'"));
    ds->statements.Add(QStringLiteral("SET NOCOUNT ON"));
    items->HiddenFields = QStringLiteral("Code");

    // Adding a calculated field to a closed dataset first makes the fields for the real columns,
    // which takes one read of an empty result.
    kvdata::Field* calc = items->AddCalculatedField(kvdata::FieldType::Float, QStringLiteral("Rate"), 0);
    ASSERT_TRUE(items->FieldsCreated());
    EXPECT_EQ(LinesStarting(QStringLiteral("open-empty")),
              QStringList({QStringLiteral("open-empty SELECT * FROM Item #flt#='x' after SET NOCOUNT ON")}));
    EXPECT_TRUE(calc->isCalculated());
    // Seven table columns plus the calculated Rate.
    EXPECT_EQ(ds->fieldCount(), 8);
    EXPECT_NE(dynamic_cast<TkvSmallIntField*>(ds->findField(QStringLiteral("Kind"))), nullptr);
    EXPECT_NE(dynamic_cast<TkvStringField*>(ds->findField(QStringLiteral("Name"))), nullptr);
    EXPECT_EQ(ds->findField(QStringLiteral("Name"))->size(), 50);
    EXPECT_TRUE(ds->findField(QStringLiteral("Kind"))->isRequired());
    // ID is hidden as the key and Code through HiddenFields. VudodIrudi_Order is hidden without
    // being listed there.
    EXPECT_FALSE(ds->findField(QStringLiteral("ID"))->isVisible());
    EXPECT_FALSE(ds->findField(QStringLiteral("VudodIrudi_Order"))->isVisible());
    EXPECT_FALSE(ds->findField(QStringLiteral("Code"))->isVisible());
    EXPECT_TRUE(ds->findField(QStringLiteral("Name"))->isVisible());

    items->CreateFields(); // made once
    EXPECT_EQ(LinesStarting(QStringLiteral("open-empty")).size(), 1);
    ds->open();
    // Hiding affects visibility alone: the value of Code can still be read.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("Code")).asString(), QStringLiteral("A'B"));

    ds->close();
    // Clearing is done while the dataset is closed, and it resets the flag as well as the field
    // list. The open that follows works without fields made beforehand, and CreateFields() then
    // leaves the flag false and reads nothing.
    items->ClearFields();
    EXPECT_FALSE(items->FieldsCreated());
    EXPECT_EQ(ds->fieldCount(), 0);
    ds->open();
    items->CreateFields(); // nothing on an open dataset
    EXPECT_FALSE(items->FieldsCreated());
    EXPECT_EQ(LinesStarting(QStringLiteral("open-empty")).size(), 1);
}

// Statements added with false run before the write and those added with true after it. The later
// one still gets Code from the deleted record, so its text must be filled in while the record
// exists. Values become SQL literals: the null Name turns into NULL, and A'B is quoted as 'A''B'.
// The marker #id# finds the field ID, so case does not matter.
TEST_F(DataSetLinks, DeleteStatementsTakeTheRecordsValuesBeforeTheDelete) {
    auto items = Make(kItems, QStringLiteral("ID"));
    items->AddDeleteStatement(true, QStringLiteral("DELETE Log WHERE Code=#Code#"));
    items->AddDeleteStatement(false, QStringLiteral("DELETE Child WHERE ItemID=#ID# AND Name=#Name#"));
    items->AddDeleteStatement(false, QStringLiteral("DELETE Note WHERE ItemID=#id#"));
    kvdata::DataSet* ds = items->GetDataSet();
    ds->open();
    factory.log.clear();
    ds->deleteRecord();
    EXPECT_EQ(factory.log,
              QStringList({QStringLiteral("DELETE Child WHERE ItemID=1 AND Name=NULL"),
                           QStringLiteral("DELETE Note WHERE ItemID=1"), QStringLiteral("write delete"),
                           QStringLiteral("DELETE Log WHERE Code='A''B'")}));
}

// The unknown name is found before anything is executed: the log stays empty and both records
// remain.
TEST_F(DataSetLinks, DeleteStatementNamingAMissingFieldStopsTheDelete) {
    auto items = Make(kItems, QStringLiteral("ID"));
    items->AddDeleteStatement(false, QStringLiteral("DELETE Child WHERE ItemID=#Nowhere#"));
    kvdata::DataSet* ds = items->GetDataSet();
    ds->open();
    factory.log.clear();
    EXPECT_THROW(ds->deleteRecord(), kvdata::DataSetError);
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_TRUE(factory.log.isEmpty());
}

// Passing no master clears the master pointer and the master field names, even though a detail
// field name is still given.
TEST_F(DataSetLinks, SetMasterLinksToTheMastersKeyAndNoneRemovesTheLink) {
    auto master = Make(kUnits, QStringLiteral("UnitID"));
    auto items = Make(kItems, QStringLiteral("ID"));
    auto* ds = dynamic_cast<FakeDS*>(items->GetDataSet());
    items->SetMaster(master.get(), QStringLiteral("UnitID"));
    EXPECT_EQ(ds->masterLink.master, master->GetDataSet());
    EXPECT_EQ(ds->masterLink.detailFields, QStringLiteral("UnitID"));
    EXPECT_EQ(ds->masterLink.masterFields, QStringLiteral("UnitID"));
    EXPECT_FALSE(ds->masterLink.noLinkRequery);
    items->SetMaster(nullptr, QStringLiteral("UnitID"));
    EXPECT_EQ(ds->masterLink.master, nullptr);
    EXPECT_EQ(ds->masterLink.masterFields, QString());
}

TEST_F(DataSetLinks, OwningComponentIsFoundThroughTheExtension) {
    auto items = Make(kItems, QStringLiteral("ID"));
    EXPECT_EQ(FindOwningDataSet(items->GetDataSet()), items.get());
    kvdata::DataSet plain;
    EXPECT_EQ(FindOwningDataSet(&plain), nullptr);
    EXPECT_EQ(FindOwningDataSet(nullptr), nullptr);
    // This dataset is of the same class as a component's own, but it was made directly and belongs
    // to no component, so the search must return null instead of taking the class as proof.
    FakeDS foreign(factory, kItems, false);
    EXPECT_EQ(FindOwningDataSet(&foreign), nullptr);
}

// Without a handler the call does nothing. With one, the sender is the component itself. The
// Booleans print as numbers, so in the expected line the leading 1 means the sender matched and
// the final 0 is AOpening.
TEST_F(DataSetLinks, DoLookupTellsTheOwner) {
    auto items = Make(kItems, QStringLiteral("ID"));
    QStringList heard;
    items->DoLookup(QStringLiteral("cbUnit"), QStringLiteral("UnitID"), true); // no handler: nothing
    items->OnLookup = [&](TkvDataSet* ASender, const QString& AName, const QString& AFieldName,
                          bool AOpening) {
        heard
            << QStringLiteral("%1 %2 %3 %4").arg(ASender == items.get()).arg(AName, AFieldName).arg(AOpening);
    };
    items->DoLookup(QStringLiteral("cbUnit"), QStringLiteral("UnitID"), false);
    EXPECT_EQ(heard, QStringList({QStringLiteral("1 cbUnit UnitID 0")}));
}

} // namespace
