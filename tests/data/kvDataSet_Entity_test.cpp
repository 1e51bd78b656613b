// EntityItem rows, who/when columns, language texts and entity extenders of the
// dataset component, on the fake back end.
#include "data/dataset/kvAutoSetEntityItem.h"
#include "data/dataset/kvDataSet.h"
#include "data/dataset/kvEntityExtender.h"
#include "platform/data/DataError.h"
#include "tests/data/kvDataSet_Fakes.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;
using namespace kvtest::dsfake;

namespace {

// FakeProvider looks the table up by this exact SQL text, so a test must open its dataset with the
// same constant that SetUp used as the key.
const QString kAssets = QStringLiteral("SELECT * FROM Asset");
const QString kTexts = QStringLiteral("SELECT * FROM [_LangText]");

// Size stays 0 for types without a length, such as datetime and int.
sqlclient::ColumnInfo Col(const QString& name, const QString& type, int size = 0) {
    return kvdata::makeColumn(name, type, size);
}

// Fixture that holds one scripted asset table and one language text table, with the user "tester"
// and language 7 from FakeApp. Tests build the component with Make, drive its dataset through
// open, edit, post and delete, and then compare field values or the factory's log. Each test gets
// a new fixture, so changes to the tables, the log or the services do not reach the next test.
class DataSetEntity : public ::testing::Test {
protected:
    void SetUp() override {
        const QVariant null = kvdata::nullValue();
        // Both rows hold the same value in astID and eitID, so a test can use either column as the
        // key. The first key, K'1, contains an apostrophe to show that it is doubled in SQL. The
        // insert stamps are old and the update stamps null, so a test can tell which of them a
        // post has changed.
        factory.tables.insert(
            kAssets, FakeTable{{Col(QStringLiteral("astID"), QStringLiteral("varchar"), 32),
                                Col(QStringLiteral("eitID"), QStringLiteral("varchar"), 32),
                                Col(QStringLiteral("eit_entID"), QStringLiteral("varchar"), 32),
                                Col(QStringLiteral("eitWhenInserted"), QStringLiteral("datetime")),
                                Col(QStringLiteral("eitWhoInserted"), QStringLiteral("varchar"), 50),
                                Col(QStringLiteral("eitWhenUpdated"), QStringLiteral("datetime")),
                                Col(QStringLiteral("eitWhoUpdated"), QStringLiteral("varchar"), 50),
                                Col(QStringLiteral("astName"), QStringLiteral("varchar"), 50)},
                               {{QStringLiteral("K'1"), QStringLiteral("K'1"), QStringLiteral("430"), kOld,
                                 QStringLiteral("old"), null, null, QStringLiteral("pump")},
                                {QStringLiteral("K2"), QStringLiteral("K2"), QStringLiteral("430"), kOld,
                                 QStringLiteral("old"), null, null, QStringLiteral("valve")}}});
        // The single row is in language 7, the same number FakeApp reports. Its object identifier
        // O'1 appears in both lntObjectID and ObjID, again with an apostrophe to exercise quoting.
        factory.tables.insert(kTexts,
                              FakeTable{{Col(QStringLiteral("lnt_obtID"), QStringLiteral("varchar"), 32),
                                         Col(QStringLiteral("lnt_lngID"), QStringLiteral("int")),
                                         Col(QStringLiteral("lntObjectID"), QStringLiteral("varchar"), 32),
                                         Col(QStringLiteral("lntShortcut"), QStringLiteral("varchar"), 20),
                                         Col(QStringLiteral("lntShortText"), QStringLiteral("varchar"), 100),
                                         Col(QStringLiteral("lntLongText"), QStringLiteral("varchar"), 500),
                                         Col(QStringLiteral("lntLastUpdated"), QStringLiteral("datetime")),
                                         Col(QStringLiteral("ObjID"), QStringLiteral("varchar"), 32)},
                                        {{QStringLiteral("12"), 7, QStringLiteral("O'1"), null,
                                          QStringLiteral("Pump"), null, kOld, QStringLiteral("O'1")}}});
    }
    // The component receives the address of the fixture's factory, so it must be destroyed before
    // the fixture. The tests ensure this by holding it in a local variable.
    std::unique_ptr<TkvDataSet> Make(const QString& ASQL, const QString& AKey) {
        return std::make_unique<TkvDataSet>(ASQL, AKey, true, 0, QString(), true, &factory);
    }
    // The statements and writes, without opens and transaction steps.
    QStringList Statements() const {
        QStringList result;
        // The prefix test on "open" also drops the "open-empty" lines. ROLLBACK is not filtered
        // out, so an unexpected rollback would make a comparison fail.
        for (const QString& line : factory.log)
            if (!line.startsWith(QStringLiteral("open")) && line != QStringLiteral("BEGIN") &&
                line != QStringLiteral("COMMIT"))
                result << line;
        return result;
    }
    static kvdata::Field& F(TkvDataSet& ds, const char* name) {
        return ds.GetDataSet()->fieldByName(QLatin1String(name));
    }

    const QDateTime kOld{QDate(2001, 2, 3), QTime(4, 5, 6)};
    // Declared before the factory and therefore destroyed after it, so the services are still
    // installed while the factory goes away.
    FakeServices services;
    FakeFactory factory;
};

TEST_F(DataSetEntity, SetupEntityItemChoosesHowEitIDIsFilled) {
    // A component key of eitID in any letter case, or no key at all, gives kind 0 with no source
    // field. Another key gives kind 2, whose value names the field to take the identifier from. An
    // explicit key field name wins over the component key: "astID" with "astOther" yields
    // "astOther".
    struct Case {
        const char* componentKey;
        const char* keyFieldName;
        quint8 kind;
        const char* value;
    };
    const Case cases[] = {
        {"eitID", "", 0, ""},
        {"EITID", "", 0, ""},
        {"", "", 0, ""},
        {"astID", "", 2, "astID"},
        {"astID", "astOther", 2, "astOther"},
    };
    for (const Case& c : cases) {
        auto ds = Make(kAssets, QLatin1String(c.componentKey));
        ds->SetupEntityItem(QStringLiteral("430"), QLatin1String(c.keyFieldName));
        const auto& rules = ds->AutoFillRules();
        // Stops the test here on a wrong count, because the lines below index the first two rules
        // directly.
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_EQ(rules[0].FieldName, QStringLiteral("eitID"));
        EXPECT_EQ(rules[0].Kind, c.kind) << c.componentKey << "/" << c.keyFieldName;
        // The value is compared for kind 2 alone, where it carries a field name.
        if (c.kind == 2) {
            EXPECT_EQ(rules[0].Value.toString(), QLatin1String(c.value));
        }
        EXPECT_FALSE(rules[0].Visible);
        EXPECT_EQ(rules[1].FieldName, QStringLiteral("eit_entID"));
        // The entity number is a constant, 430, so its rule has the same kind and value in all the
        // cases.
        EXPECT_EQ(rules[1].Kind, 1);
        EXPECT_EQ(rules[1].Value.toString(), QStringLiteral("430"));
    }
}

TEST_F(DataSetEntity, EntityRowsGetANewIdentifierAndWhoWhenStampsAndLoseTheirEntityItem) {
    // One second of slack keeps the later comparisons true even if a stamp is cut to whole
    // seconds: a start at 10:00:05.900 becomes 10:00:04.900, which is still before a stamp of
    // 10:00:05.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    auto ds = Make(kAssets, QStringLiteral("eitID"));
    // The component key is eitID and no key field is named, so the first rule is kind 0 and the
    // post has to produce the identifier itself.
    ds->SetupEntityItem(QStringLiteral("430"), QString());
    kvdata::DataSet* data = ds->GetDataSet();
    data->open();
    EXPECT_FALSE(F(*ds, "eit_entID").isVisible());

    data->append();
    F(*ds, "astName").setValue(QStringLiteral("motor"));
    data->post();
    // The new identifier fills the 32 characters that the eitID column allows.
    EXPECT_EQ(F(*ds, "eitID").asString().size(), 32);
    EXPECT_EQ(F(*ds, "eit_entID").asString(), QStringLiteral("430"));
    EXPECT_EQ(F(*ds, "eitWhoInserted").asString(), QStringLiteral("tester"));
    EXPECT_GE(F(*ds, "eitWhenInserted").asDateTime(), start);
    // An insert stamps the update columns too, not just the insert columns.
    EXPECT_EQ(F(*ds, "eitWhoUpdated").asString(), QStringLiteral("tester"));

    // Goes back to the scripted row K'1, whose old stamps show what an edit leaves alone.
    data->first();
    data->edit();
    F(*ds, "astName").setValue(QStringLiteral("pump 2"));
    data->post();
    EXPECT_EQ(F(*ds, "eitWhenInserted").asDateTime(), kOld); // only the update columns change
    EXPECT_EQ(F(*ds, "eitWhoInserted").asString(), QStringLiteral("old"));
    EXPECT_EQ(F(*ds, "eitWhoUpdated").asString(), QStringLiteral("tester"));
    EXPECT_GE(F(*ds, "eitWhenUpdated").asDateTime(), start);

    factory.log.clear();
    data->deleteRecord();
    // With SetupEntityItem the row itself is deleted first and its EntityItem second. The key K'1
    // is written as 'K''1', with the apostrophe doubled.
    EXPECT_EQ(Statements(), QStringList({QStringLiteral("write delete"),
                                         QStringLiteral("DELETE EntityItem WHERE eitID='K''1'")}));
}

TEST_F(DataSetEntity, WhoWhenRuleNamingAMissingFieldStopsThePost) {
    auto ds = Make(kAssets, QStringLiteral("astID"));
    // The third name is not a column of the asset table, while the fourth is left empty.
    ds->AddWhoWhen({QStringLiteral("eitWhenInserted"), QStringLiteral("eitWhoInserted"),
                    QStringLiteral("Nowhere"), QString()});
    ds->GetDataSet()->open();
    ds->GetDataSet()->edit();
    EXPECT_THROW(ds->GetDataSet()->post(), kvdata::DataSetError);
    // The error comes out of post before the record is accepted, so the dataset remains in edit
    // state and the user's input is kept.
    EXPECT_TRUE(ds->GetDataSet()->isEditing());
}

TEST_F(DataSetEntity, EntityItemWriterInsertsAtTheEndOfAnInsertAndStampsEdits) {
    auto ds = Make(kAssets, QStringLiteral("astID"));
    // The entity number has an apostrophe of its own, so the INSERT below shows the quoting of
    // both the key and the entity.
    ds->SetEntityItemWriter(QStringLiteral("4'30"), QStringLiteral("astID"));
    ASSERT_TRUE(ds->EntityItemWriter()->IsActive());
    kvdata::DataSet* data = ds->GetDataSet();
    data->open();
    // Removes the line written by open, so the comparison starts with the first post.
    factory.log.clear();
    // No field is changed between edit and post, yet both the row update and the EntityItem stamp
    // are expected.
    data->edit();
    data->post();
    data->append();
    F(*ds, "astID").setValue(QStringLiteral("N'2"));
    data->post();
    // For updates and inserts the row is written first and EntityItem follows. An edit touches
    // just the two update columns, and the time comes from the server through GETDATE() rather
    // than from the client clock.
    EXPECT_EQ(
        Statements(),
        QStringList({QStringLiteral("write update"),
                     QStringLiteral("UPDATE EntityItem SET eitWhoUpdated='tester',eitWhenUpdated=GETDATE() "
                                    "WHERE eitID='K''1'"),
                     QStringLiteral("write insert"),
                     QStringLiteral("INSERT INTO EntityItem(eitID,eit_entID,eitWhoInserted,eitWhenInserted) "
                                    "VALUES ('N''2','4''30','tester',GETDATE())")}));

    factory.log.clear();
    // The record inserted last is still current, so the delete concerns N'2. Here the order is
    // reversed compared with posting: the EntityItem statement runs before the row is deleted.
    data->deleteRecord();
    EXPECT_EQ(Statements(), QStringList({QStringLiteral("DELETE EntityItem WHERE eitID='N''2'"),
                                         QStringLiteral("write delete")}));
}

TEST_F(DataSetEntity, EntityItemWriterSkipsAnEmptyKeyAndDoesNothingUntilSet) {
    auto ds = Make(kAssets, QStringLiteral("astID"));
    kvdata::DataSet* data = ds->GetDataSet();
    data->open();
    factory.log.clear();
    data->edit();
    data->post(); // not set: no EntityItem statement
    ds->SetEntityItemWriter(QStringLiteral("430"), QStringLiteral("astID"));
    data->edit();
    // Leaves the current record without a key value, so there is no EntityItem row that a
    // statement could name.
    F(*ds, "astID").clear();
    data->post();
    factory.log.clear();
    data->deleteRecord();
    // With an empty key the row is still deleted, but no EntityItem statement goes with it.
    EXPECT_EQ(Statements(), QStringList({QStringLiteral("write delete")}));
}

TEST_F(DataSetEntity, LangTextRowIsCopiedToTheOtherLanguagesOnlyWhenInserted) {
    for (bool addOthers : {true, false}) {
        // The services live for the whole test, so calls recorded in the first pass have to be
        // removed before the second.
        services.db->langTextCalls.clear();
        auto ds = Make(kTexts, QString());
        // The third argument is the switch for deleting all languages with the record, and the
        // fourth the one for copying new texts to the other languages.
        ds->SetupLangText(QStringLiteral("12"), QStringLiteral("ObjID"), false, addOthers);
        EXPECT_TRUE(ds->IsLangTextMode());
        kvdata::DataSet* data = ds->GetDataSet();
        data->open();
        data->append();
        // The test fills ObjID alone; the checks after the post expect the component to have
        // carried OBJ1 over to lntObjectID.
        F(*ds, "ObjID").setValue(QStringLiteral("OBJ1"));
        F(*ds, "lntShortText").setValue(QStringLiteral("Motor"));
        F(*ds, "lntShortcut").setValue(QStringLiteral("M"));
        data->post();
        EXPECT_EQ(F(*ds, "lnt_obtID").asString(), QStringLiteral("12"));
        // Comes from FakeApp, whose language number is 7.
        EXPECT_EQ(F(*ds, "lnt_lngID").asInteger(), 7);
        EXPECT_EQ(F(*ds, "lntObjectID").asString(), QStringLiteral("OBJ1"));
        EXPECT_NE(F(*ds, "lntLastUpdated").asDateTime(), QDateTime());
        // A second post of the same record, this time as an edit. It must not copy the texts
        // again, which is why exactly one call is expected below.
        data->edit();
        data->post();
        if (!addOthers) {
            EXPECT_TRUE(services.db->langTextCalls.isEmpty());
            continue;
        }
        ASSERT_EQ(services.db->langTextCalls.size(), 1);
        const FakeDB::LangTextCall& call = services.db->langTextCalls[0];
        EXPECT_EQ(call.objectType, QStringLiteral("12"));
        EXPECT_EQ(call.objectID, QStringLiteral("OBJ1"));
        // The language and text lists run in parallel, with one entry each for the one inserted
        // row. The long text was never set and arrives as an empty string.
        EXPECT_EQ(call.langs, QList<int>({7}));
        EXPECT_EQ(call.shortcuts, QStringList({QStringLiteral("M")}));
        EXPECT_EQ(call.shortTexts, QStringList({QStringLiteral("Motor")}));
        EXPECT_EQ(call.longTexts, QStringList({QString()}));
        EXPECT_TRUE(call.skipCurrent);
    }
}

TEST_F(DataSetEntity, LangTextDeletedWithRecordRemovesEveryLanguageFirst) {
    auto ds = Make(kTexts, QString());
    ds->SetupLangText(QStringLiteral("12"), QStringLiteral("ObjID"), true, false);
    ds->GetDataSet()->open();
    factory.log.clear();
    ds->GetDataSet()->deleteRecord();
    // The WHERE clause names the object type and the object but no language, so one statement
    // removes the texts in all languages. It runs before the dataset deletes its own row.
    EXPECT_EQ(
        Statements(),
        QStringList({QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID='12' AND lntObjectID='O''1'"),
                     QStringLiteral("write delete")}));
}

// Writes each notification as a line of text, so a test can compare a whole sequence of calls at
// once. GetMissingMandatory is a query and leaves no line.
class LoggingExtender : public IkvEntityExtender {
public:
    QStringList calls;
    void Open(const QString& AID) override { calls << QStringLiteral("Open ") + AID; }
    void Append() override { calls << QStringLiteral("Append"); }
    void Post() override { calls << QStringLiteral("Post"); }
    void Delete() override { calls << QStringLiteral("Delete"); }
    void Close() override { calls << QStringLiteral("Close"); }
    void MasterFieldChanged(kvdata::Field* AField) override {
        calls << QStringLiteral("Changed ") + AField->fieldName();
    }
    void RememberValues() override { calls << QStringLiteral("Remember"); }
    void RestoreValues() override { calls << QStringLiteral("Restore"); }
    QString GetMissingMandatory() override { return QString(); }
};

TEST_F(DataSetEntity, ExtendersFollowTheRecord) {
    // Declared before the component, so it is destroyed after it and the pointer given to
    // AddExtender stays valid throughout.
    LoggingExtender extender;
    auto ds = Make(kAssets, QStringLiteral("astID"));
    ds->AddExtender(&extender);
    kvdata::DataSet* data = ds->GetDataSet();
    data->open();
    data->next();
    // Opening the dataset and moving to another record both lead to Open with the key of the
    // record now current.
    EXPECT_EQ(extender.calls, QStringList({QStringLiteral("Open K'1"), QStringLiteral("Open K2")}));

    extender.calls.clear();
    data->append();
    F(*ds, "astID").setValue(QStringLiteral("K3"));
    data->post();
    // A new record gives Append instead of Open, with the values remembered beforehand. The key
    // set by the test is reported as a field change, and the post is passed on once.
    EXPECT_EQ(extender.calls, QStringList({QStringLiteral("Remember"), QStringLiteral("Append"),
                                           QStringLiteral("Changed astID"), QStringLiteral("Post")}));

    extender.calls.clear();
    data->edit();
    F(*ds, "astName").setValue(QStringLiteral("changed"));
    data->cancel();
    EXPECT_TRUE(extender.calls.contains(QStringLiteral("Changed astName")));
    // After a cancel the extender is opened again for the same record, so it can drop its own
    // pending changes. The calls in between are left unchecked.
    EXPECT_EQ(extender.calls.last(), QStringLiteral("Open K3"));

    extender.calls.clear();
    data->deleteRecord();
    // Delete has to come first, while later calls for the record that becomes current are not
    // compared. value(0) gives an empty string rather than failing when nothing was logged.
    EXPECT_EQ(extender.calls.value(0), QStringLiteral("Delete"));

    extender.calls.clear();
    data->close();
    EXPECT_EQ(extender.calls, QStringList({QStringLiteral("Close")}));

    ds->RemoveExtender(&extender);
    data->open();
    // The one remaining entry is the Close from before; reopening after RemoveExtender adds
    // nothing.
    EXPECT_EQ(extender.calls.size(), 1);
}

TEST_F(DataSetEntity, ExtendersHearNothingWhileTheComponentIsFreed) {
    LoggingExtender extender;
    auto ds = Make(kAssets, QStringLiteral("astID"));
    ds->AddExtender(&extender);
    ds->GetDataSet()->open();
    extender.calls.clear();
    // Closing the dataset would normally send Close, as the previous test shows. During
    // destruction the component must stay silent, since an extender may no longer be able to
    // react.
    ds.reset(); // closes the dataset on the way
    EXPECT_TRUE(extender.calls.isEmpty());
}

} // namespace
