// The dataset component on a seeded embedded database through the database
// service: numbered keys, EntityItem rows of a domain table and language texts
// copied to every active language.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/dataset/kvDataSet.h"
#include "data/db/kvImpl_DB.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "platform/data/DataSet.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <thread>

using namespace kv;

namespace {

// The macro names of a text: the "#name#" parameters of the delete statements.
class DatabaseTools : public kvtest::SeedTools {
public:
    // Collects the names in order of appearance and keeps the first spelling: "#MinID# #minid#"
    // gives just MinID. Only letters, digits and underscores count, so a blank between two # signs
    // ends the match. The list is emptied first, so old entries do not survive.
    void GetMacroNames(QStringList& AList, const QString& AText) override {
        AList.clear();
        static const QRegularExpression name(QStringLiteral("#(\\w+)#"));
        for (auto it = name.globalMatch(AText); it.hasNext();) {
            const QString found = it.next().captured(1);
            if (!AList.contains(found, Qt::CaseInsensitive)) AList << found;
        }
    }
};

class DatabaseApp : public kvtest::SeedApp {
public:
    // The apostrophe is deliberate: the name is written into the EntityItem rows, so a statement
    // that did not double it would break.
    QString GetUserName() override { return QStringLiteral("O'Brien"); }
};

class DataSetDatabase : public ::testing::Test {
protected:
    // Order matters: the extra language goes in first, then the application and tools services are
    // set, and the database service is connected last.
    void SetUp() override {
        // A third active language, before the service reads the languages.
        std::shared_ptr<TkvDSFactory> setup = db.Connect();
        ASSERT_TRUE(setup->ExecSQL(QStringLiteral("INSERT INTO _Language (lngID, lngLangCode, lngActive, "
                                                  "lngDefaultLang) VALUES (1031, 'DEU', 1, 0)"),
                                   true, true));
        // Lets go of the factory used for the insert before the service opens its own connection.
        setup.reset();
        SetApp(std::make_shared<DatabaseApp>());
        SetTools(std::make_shared<DatabaseTools>());
        SetDB(std::make_shared<TkvDBImpl>());
        DBSys()->Connect(db.ConnectionString());
    }
    // The database service is cleared first, while the application and tools services it was set
    // up with are still there.
    void TearDown() override {
        SetDB(nullptr);
        SetApp(nullptr);
        SetTools(nullptr);
    }
    // Takes what follows FROM, that is a table name with an optional WHERE clause.
    static int Count(const QString& ASQL) {
        return DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM ") + ASQL);
    }
    // Gives an empty text when the query finds no row.
    static QString Text(const QString& ASQL) {
        QString value;
        DB()->QueryString(ASQL, value);
        return value;
    }

    // As a member it outlives TearDown, so the seeded database is still there while the services
    // are being cleared.
    kvtest::SeededDatabase db;
};

TEST_F(DataSetDatabase, NumberedKeyTakesTheTablesMaximumPlusOne) {
    TkvDataSet languages(QStringLiteral("SELECT lngID, lngLangCode, lngActive FROM _Language"),
                         QStringLiteral("lngID"), true, 2, QStringLiteral("_Language"), true);
    kvdata::DataSet* ds = languages.GetDataSet();
    ds->open();
    // The highest key present is 1033, as the added language 1031 lies below it. The two new rows
    // therefore get 1034 and 1035. Both are posted on one open dataset, so the second number has
    // to take the first into account.
    for (const char* code : {"SKY", "PLK"}) {
        ds->append();
        ds->fieldByName(QStringLiteral("lngLangCode")).setValue(QLatin1String(code));
        ds->fieldByName(QStringLiteral("lngActive")).setValue(false);
        ds->post();
    }
    EXPECT_EQ(ds->fieldByName(QStringLiteral("lngID")).asInteger(), 1035);
    EXPECT_EQ(Text(QStringLiteral("SELECT lngLangCode FROM _Language WHERE lngID=1034")),
              QStringLiteral("SKY"));
}

TEST_F(DataSetDatabase, DomainRecordKeepsItsEntityItemRow) {
    TkvDataSet subjects(QStringLiteral("SELECT subId, subName FROM Subjects"), QStringLiteral("subId"), true,
                        0, QString(), true);
    // The key is filled in by the dataset: the test sets only subName and afterwards reads back a
    // key of 32 characters.
    subjects.SetAutoFill(QStringLiteral("subId"), 0, QVariant(), false);
    subjects.SetEntityItemWriter(QStringLiteral("440"), QStringLiteral("subId"));
    kvdata::DataSet* ds = subjects.GetDataSet();
    ds->open();
    ds->append();
    ds->fieldByName(QStringLiteral("subName")).setValue(QStringLiteral("Supplier"));
    ds->post();
    const QString key = ds->fieldByName(QStringLiteral("subId")).asString().trimmed();
    // Checked with ASSERT because the conditions below are all built from this key.
    ASSERT_EQ(key.size(), 32);
    const QString where = QStringLiteral("EntityItem WHERE eitID='%1'").arg(key);
    // After the insert the columns for the updating user must still be NULL; the edit below fills
    // them. The doubled apostrophe matches the user name O'Brien.
    EXPECT_EQ(Count(where + QStringLiteral(" AND eit_entID=440 AND eitWhoInserted='O''Brien' AND "
                                           "eitWhenInserted IS NOT NULL AND eitWhoUpdated IS NULL")),
              1);

    ds->edit();
    ds->fieldByName(QStringLiteral("subName")).setValue(QStringLiteral("Supplier 2"));
    ds->post();
    EXPECT_EQ(Count(where + QStringLiteral(" AND eitWhoUpdated='O''Brien' AND eitWhenUpdated IS NOT NULL")),
              1);

    // One delete has to remove both the domain record and its EntityItem row.
    ds->deleteRecord();
    EXPECT_EQ(Count(where), 0);
    EXPECT_EQ(Count(QStringLiteral("Subjects WHERE subId='%1'").arg(key)), 0);
}

TEST_F(DataSetDatabase, NewLanguageTextReachesEveryActiveLanguageAndIsDeletedWithTheRecord) {
    const QString object = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // Runs once without and once with copies to the other languages. Each run has its own type
    // number, so their rows cannot be mixed up.
    for (bool addOthers : {false, true}) {
        const QString type = addOthers ? QStringLiteral("12") : QStringLiteral("13");
        TkvDataSet texts(QStringLiteral("SELECT * FROM _LangText WHERE lnt_obtID=") + type, QString(), true,
                         0, QString(), true);
        texts.SetupLangText(type, QStringLiteral("lntObjectID"), true, addOthers);
        kvdata::DataSet* ds = texts.GetDataSet();
        ds->open();
        ds->append();
        ds->fieldByName(QStringLiteral("lntObjectID")).setValue(object);
        ds->fieldByName(QStringLiteral("lntShortText")).setValue(QStringLiteral("Pump"));
        ds->fieldByName(QStringLiteral("lntShortcut")).setValue(QStringLiteral("P"));
        ds->post();
        const QString where =
            QStringLiteral("_LangText WHERE lnt_obtID=%1 AND lntObjectID='%2'").arg(type, object);
        // Only one row is entered. With addOthers there must be three, one for each active
        // language, including the one SetUp added; without it just the entered row.
        EXPECT_EQ(Count(where), addOthers ? 3 : 1);
        // The copies must carry both the short text and the shortcut, not merely exist.
        EXPECT_EQ(Count(where + QStringLiteral(" AND lntShortText='Pump' AND lntShortcut='P'")),
                  addOthers ? 3 : 1);
        // In both runs exactly one row belongs to language 1033, so the copying does not repeat
        // the language of the entered row.
        EXPECT_EQ(Count(where + QStringLiteral(" AND lnt_lngID=1033")), 1);

        ds->deleteRecord();
        // Deleting the current record takes the copies in the other languages with it.
        EXPECT_EQ(Count(where), 0);
    }
}

TEST_F(DataSetDatabase, LookupFieldsAndPersistentFieldsOverTheRealBackEnd) {
    TkvDataSet languages(QStringLiteral("SELECT lngID, lngLangCode FROM _Language"), QStringLiteral("lngID"),
                         false, 0, QString(), true);
    // The columns are renamed, so the key and the lookup work with the alias ID, while the
    // language dataset is matched on lngID. The condition holds a #MinID# parameter that must be
    // replaced before the statement runs.
    TkvDataSet params(QStringLiteral("SELECT lngID AS ID, lngLangCode AS Code, lngActive FROM _Language "
                                     "WHERE lngID > #MinID# ORDER BY lngID"),
                      QStringLiteral("ID"), false, 0, QString(), true);
    // Set before the open, since the statement needs the value. With 1029 the rows 1031 and 1033
    // remain, in that order.
    params.DS()->SetParam(QStringLiteral("MinID"), QStringLiteral("1029"));
    params.AddLookup(QStringLiteral("LangCode"), QStringLiteral("ID"), &languages,
                     QStringLiteral("lngLangCode"));
    kvdata::Field* calc = params.AddCalculatedField(kvdata::FieldType::Integer, QStringLiteral("Twice"), 0);
    // The fields have to exist before the dataset is opened, so that their visibility can be
    // checked beforehand.
    ASSERT_TRUE(params.FieldsCreated());
    EXPECT_TRUE(calc->isCalculated());
    kvdata::DataSet* ds = params.GetDataSet();
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("lngActive")).isVisible());
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("ID")).isVisible());
    ds->open();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("LangCode")).asString(), QStringLiteral("DEU"));
    ds->next();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("LangCode")).asString(), QStringLiteral("ENU"));
    // Reads the remaining rows first, so that the count does not depend on how many have been
    // fetched so far.
    ds->fetchAll();
    EXPECT_EQ(ds->recordCount(), 2); // the parameter reached the statement
}

TEST_F(DataSetDatabase, TwoSessionsNumberingTheSameTableNeverTakeTheSameKey) {
    constexpr int kPerSession = 25;
    // One list per thread, so the two never write to the same object and need no lock.
    QStringList errors[2];
    // Body of one thread. The exception is caught inside because one that left a std::thread would
    // end the whole program. The factory is passed by value, which keeps it alive while the
    // dataset uses the raw pointer taken from it.
    auto session = [&](int index, std::shared_ptr<TkvDSFactory> factory) {
        try {
            TkvDataSet languages(QStringLiteral("SELECT lngID, lngLangCode, lngActive FROM _Language"),
                                 QStringLiteral("lngID"), true, 2, QStringLiteral("_Language"), true,
                                 factory.get());
            kvdata::DataSet* ds = languages.GetDataSet();
            ds->open();
            for (int i = 0; i < kPerSession; ++i) {
                ds->append();
                ds->fieldByName(QStringLiteral("lngLangCode")).setValue(QStringLiteral("S%1").arg(index));
                ds->fieldByName(QStringLiteral("lngActive")).setValue(false);
                ds->post();
            }
        } catch (const std::exception& e) {
            errors[index] << QString::fromUtf8(e.what());
        }
    };
    // Both connections are made on the main thread, as arguments, and each session gets its own.
    std::thread a(session, 0, db.Connect());
    std::thread b(session, 1, db.Connect());
    // Both threads are joined before the error lists are read, and before an ASSERT could leave
    // the function with a thread still running.
    a.join();
    b.join();
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].join(u'\n').toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].join(u'\n').toStdString();
    EXPECT_EQ(Count(QStringLiteral("_Language WHERE lngLangCode IN ('S0','S1')")), 2 * kPerSession);
    // With 50 rows added from 1034 on, the highest key must be 1083. Together with the count above
    // this shows that the sessions neither shared a number nor skipped one.
    EXPECT_EQ(DB()->QueryInteger(QStringLiteral("SELECT MAX(lngID) FROM _Language")), 1033 + 2 * kPerSession);
}

} // namespace
