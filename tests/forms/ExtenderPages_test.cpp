// Entity-extender pages of a form: one tab sheet per extender of the entity that has a caption
// in the user's language and loads; the entity id never changes the statement.
#include "controls/containers/kvPC.h"
#include "data/dataset/kvDataSet.h"
#include "forms/extenders/kvEntityExtenderPanel.h"
#include "platform/data/DataSet.h"
#include "tests/forms/FormsFixture.h"

#include <QTabWidget>

using namespace kv;

namespace kvtest {

namespace {

// Seeds extender rows for two entities, has the form registry load them, and checks which tab
// sheets CreateEntityExtenderPages builds for a given entity id. SetUp writes the rows through
// AddExtender and then calls Reload, which creates the registry in forms that both tests use. The
// tests compare the tab captions in order, the returned list of objects and the refusal of a
// master dataset that has no TkvDataSet behind it.
class ExtenderPages : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        Exec(QStringLiteral(
            "CREATE TABLE TstMachine (mchID char(32) NOT NULL PRIMARY KEY, mchName varchar(50))"));
        Exec(QStringLiteral(
            "CREATE TABLE ExtMachine (ID char(32) NOT NULL PRIMARY KEY, xSerial varchar(50))"));
        Exec(QStringLiteral(
            "CREATE TABLE ExtMachine2 (ID char(32) NOT NULL PRIMARY KEY, xMaker varchar(50))"));
        // Entity 7: "Technical" (order 2), "Purchase" (order 1), one without an English caption
        // and a name defined twice, which does not load. Entity 8: "Other".
        AddExtender(1, 7, 2, QStringLiteral("MachineTech"), QStringLiteral("ExtMachine"),
                    QStringLiteral("Technical"), QStringLiteral("xSerial"));
        AddExtender(2, 7, 1, QStringLiteral("MachinePurchase"), QStringLiteral("ExtMachine2"),
                    QStringLiteral("Purchase"), QStringLiteral("xMaker"));
        AddExtender(3, 7, 3, QStringLiteral("MachineCzech"), QStringLiteral("ExtMachine"), QString(),
                    QStringLiteral("xSerial"));
        AddExtender(4, 7, 4, QStringLiteral("Twice"), QStringLiteral("ExtMachine"), QStringLiteral("Twice A"),
                    QStringLiteral("xSerial"));
        AddExtender(5, 7, 5, QStringLiteral("Twice"), QStringLiteral("ExtMachine"), QStringLiteral("Twice B"),
                    QStringLiteral("xSerial"));
        AddExtender(6, 8, 1, QStringLiteral("MachineOther"), QStringLiteral("ExtMachine"),
                    QStringLiteral("Other"), QStringLiteral("xSerial"));
        // Must come after the inserts: Reload builds a new registry and loads its metadata from
        // the rows present at that moment.
        Reload();
    }

    // Writes one extender with a single editable, optional field and the texts of both. An empty
    // ACaption doesn't leave the extender without text: it gets a Czech one (1029) instead of an
    // English one (1033), so the row has a caption, but none in the test user's language.
    void AddExtender(int ANumber, int AEntity, int AOrder, const QString& AName, const QString& ATable,
                     const QString& ACaption, const QString& AField) {
        // Pads the number to 31 digits behind the letter, which fills the 32 characters of an id:
        // 1 becomes E, thirty zeros and 1. The item id below differs only in its first letter.
        const QString id = QStringLiteral("E%1").arg(ANumber, 31, 10, QLatin1Char('0'));
        Exec(QStringLiteral(
                 "INSERT INTO EntityExtenders (eexID,eex_entID,eexOrder,eexIntName,eexTableName) VALUES "
                 "('%1',%2,%3,'%4','%5')")
                 .arg(id)
                 .arg(AEntity)
                 .arg(AOrder)
                 .arg(AName, ATable));
        AddText(94, ACaption.isEmpty() ? 1029 : 1033, id,
                ACaption.isEmpty() ? QStringLiteral("Česky") : ACaption);
        const QString item = QStringLiteral("I%1").arg(ANumber, 31, 10, QLatin1Char('0'));
        Exec(QStringLiteral(
                 "INSERT INTO EntityExtenderItems (eeiID,eei_eexID,eeiOrder,eeiType,eeiIntName,eeiEditable,"
                 "eeiMandatory) VALUES ('%1','%2',1,1,'%3',1,0)")
                 .arg(item, id, AField));
        AddText(95, 1033, item, AField);
    }

    // Reads the captions from left to right, so comparing the result with a list checks the order
    // of the sheets as well as their number.
    QStringList Captions(QTabWidget& APages) {
        QStringList captions;
        for (int i = 0; i < APages.count(); ++i)
            captions << APages.tabText(i);
        return captions;
    }
};

TEST_F(ExtenderPages, OneSheetPerLoadableExtenderWithACaptionInOrder) {
    TkvDataSet master(QStringLiteral("SELECT * FROM TstMachine"), QStringLiteral("mchID"), true, 0,
                      QStringLiteral("TstMachine"), true);
    struct Case {
        QString EntityID;
        QStringList Captions;
    };
    // Entity 7 has five extenders but expects two sheets: Purchase (order 1) comes before
    // Technical (order 2) although it was inserted later, MachineCzech has no English caption, and
    // the two named Twice do not load. Ids that are blank or carry SQL expect no sheet at all.
    const Case cases[] = {
        {QStringLiteral("7"), {QStringLiteral("Purchase"), QStringLiteral("Technical")}},
        {QStringLiteral(" '7' "),
         {QStringLiteral("Purchase"), QStringLiteral("Technical")}}, // a ready literal
        {QStringLiteral("8"), {QStringLiteral("Other")}},
        {QStringLiteral("7 OR 1=1"), {}}, // never pasted into the statement
        {QStringLiteral("0) OR (1=1"), {}},
        {QStringLiteral("   "), {}},
    };
    for (const Case& c : cases) {
        TkvPageControl pages;
        // Starts with a foreign entry, so the size check below fails if the call appends to the
        // list instead of replacing its content.
        QList<QObject*> list{&pages}; // emptied first
        forms->CreateEntityExtenderPages(&pages, master.GetDataSet(), c.EntityID, list);
        EXPECT_EQ(Captions(pages), c.Captions) << c.EntityID.toStdString();
        // Fatal on purpose: the loop below pairs list entries with tab indexes and makes sense
        // only when both counts agree.
        ASSERT_EQ(list.size(), c.Captions.size()) << c.EntityID.toStdString();
        // The object returned for a sheet sits two levels below it, so its grandparent must be the
        // tab widget at the same index.
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i]->parent()->parent(), pages.widget(i));
        if (c.EntityID == QLatin1String("7")) {
            pages.resize(420, 160);
            pages.show();
            Screenshot(&pages, QStringLiteral("registry_extender_pages"));
        }
    }
    // Text that is not yet a literal is quoted as a whole, so the OR stays inside the string; text
    // that already is one, with its inner quote doubled, comes back unchanged.
    EXPECT_EQ(EntityIDLiteral(QStringLiteral("7 OR 1=1")), QStringLiteral("'7 OR 1=1'"));
    EXPECT_EQ(EntityIDLiteral(QStringLiteral("'it''s'")), QStringLiteral("'it''s'"));
}

// The master's type is checked before a sheet is made, hence the count of 0 after the exception.
// The last call passes the same unsuitable dataset with a null page control and must return
// quietly, because an exception there would fail the test.
TEST_F(ExtenderPages, AForeignMasterDataSetIsRefused) {
    TkvPageControl pages;
    QList<QObject*> list;
    // A dataset of the database service without a dataset component.
    std::unique_ptr<kvdata::DataSet> owned(
        DB()->CreateDataSet(QStringLiteral("SELECT * FROM TstMachine"), false, true));
    kvdata::DataSet& plain = *owned;
    try {
        forms->CreateEntityExtenderPages(&pages, &plain, QStringLiteral("7"), list);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TkvDataSet as type of AMasterDataSet expected!"));
    }
    EXPECT_EQ(pages.count(), 0);
    // Nothing to do without a page control: no test of the dataset either.
    forms->CreateEntityExtenderPages(nullptr, &plain, QStringLiteral("7"), list);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace

} // namespace kvtest
