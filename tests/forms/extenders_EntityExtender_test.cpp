// An entity extender with a field of every type over an extension table whose name needs
// quoting: defaults on insert, typed values saved with the master, mandatory fields reported.
#include "tests/forms/FormsFixture.h"

#include "controls/editors/kvEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "data/dataset/kvDataSet.h"
#include "forms/extenders/kvEntityExtenderPanel.h"
#include "platform/data/DataSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace kv;

namespace {

class EntityExtender : public kvtest::FormsFixture {
protected:
    // Builds a master table, an extension table whose ID holds the master's key, and the
    // definition of an extender with six items, one for each type.
    void SetUp() override {
        FormsFixture::SetUp();
        Exec(QStringLiteral(
            "CREATE TABLE TstAsset (astID char(32) NOT NULL PRIMARY KEY, astName varchar(50))"));
        Exec(QStringLiteral(
            "CREATE TABLE [Ext Asset] (ID char(32) NOT NULL PRIMARY KEY, xText varchar(50), xNum float, "
            "xBool bit, xDate datetime, xUser char(32), xMemo varchar(max))"));
        Exec(QStringLiteral(
            "INSERT INTO EntityExtenders (eexID,eex_entID,eexOrder,eexIntName,eexTableName) VALUES "
            "('E0000000000000000000000000000001',1,1,'AssetExtras','Ext Asset')"));
        Exec(QStringLiteral(
            "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcListFields,sqcValid,sqcList) "
            "VALUES ('E0000000000000000000000000000099','SELECT usgID,usgLoginName FROM _UsersGroups "
            "WHERE usgType=1','usgID','usgLoginName',1,1)"));
        struct Def {
            int type;
            const char* name;
            const char* caption;
            int mandatory;
            const char* def;
            const char* position;
        };
        // Each row gives type, field, caption, mandatory flag, default and position. Defaults are
        // texts whatever the type: "43831" is a day number that the test later reads back as 1
        // January 2020.
        const Def defs[] = {
            {1, "xText", "Serial number", 1, "", ""}, {2, "xNum", "Power", 0, "7.5", ""},
            {3, "xBool", "Spare", 0, "No", ""},       {4, "xDate", "Installed", 0, "43831", ""},
            {5, "xUser", "Responsible", 0, "", ""},   {6, "xMemo", "Remark", 0, "none", "left:300;width:50"}};
        int order = 0;
        for (const Def& d : defs) {
            // The order is padded to two digits, so item 3 ends in "03" and all ids have the same
            // length.
            const QString id =
                QStringLiteral("E00000000000000000000000000001%1").arg(order, 2, 10, QLatin1Char('0'));
            // The look-up marker %5 has no quotes in the statement, as its value is either NULL or
            // an id that brings its own. Chained arg calls also search values already inserted, so
            // no value may contain a percent sign followed by a digit.
            Exec(QStringLiteral("INSERT INTO EntityExtenderItems "
                                "(eeiID,eei_eexID,eeiOrder,eeiType,eeiIntName,eeiEditable,"
                                "eei_sqcID,eeiDefValue,eeiMandatory,eeiPosition) VALUES ('%1',"
                                "'E0000000000000000000000000000001',%2,%3,'%4',1,%5,'%6',%7,'%8')")
                     .arg(id)
                     .arg(order)
                     .arg(d.type)
                     .arg(QString::fromLatin1(d.name))
                     .arg(d.type == 5 ? QStringLiteral("'E0000000000000000000000000000099'")
                                      : QStringLiteral("NULL"))
                     .arg(QString::fromLatin1(d.def))
                     .arg(d.mandatory)
                     .arg(QString::fromLatin1(d.position)));
            // The caption is stored under the item's id. It is also the text by which a missing
            // mandatory field is reported.
            AddText(95, 1033, id, QString::fromLatin1(d.caption));
            ++order;
        }
    }
};

TEST_F(EntityExtender, EveryItemTypeFollowsTheMasterRecord) {
    EXPECT_EQ(TkvEntityExtender::QuoteTableName(QStringLiteral("Ext Asset")), QStringLiteral("[Ext Asset]"));
    // The name is split at the dot and each part is bracketed, with a closing bracket inside a
    // part doubled. The rest of the text stays inside the second name.
    EXPECT_EQ(TkvEntityExtender::QuoteTableName(QStringLiteral("dbo.x];DROP TABLE y--")),
              QStringLiteral("[dbo].[x]];DROP TABLE y--]"));

    TkvDataSet master(QStringLiteral("SELECT * FROM TstAsset"), QStringLiteral("astID"), true, 0,
                      QStringLiteral("TstAsset"), true);
    QWidget panel;
    panel.resize(420, 200);
    TkvEntityExtender extender(&panel, &master, QStringLiteral("AssetExtras"));
    ASSERT_TRUE(extender.Load());
    // Six items of 24 pixels and a margin of 10 give 154.
    EXPECT_EQ(extender.GetHeight(), 6 * 24 + 10);
    // xNum is the second item, so its top is one row of 24 below the first: 6 + 24 = 30. The name
    // is given as "xnum", so case does not matter.
    EXPECT_EQ(extender.GetItemControl(QStringLiteral("xnum"))->geometry().top(), 30);
    EXPECT_EQ(extender.GetItemLabel(QStringLiteral("xNum"))->geometry().left(), 10);
    QWidget* memo = extender.GetItemControl(QStringLiteral("xMemo"));
    // The position text "left:300;width:50" overrides the normal place. The label moves along and
    // stands 170 pixels to the left of its control, at 130.
    EXPECT_EQ(memo->geometry().left(), 300);
    EXPECT_EQ(memo->geometry().width(), 50);
    EXPECT_EQ(extender.GetItemLabel(QStringLiteral("xMemo"))->geometry().left(), 130);
    // A yes/no default may be written as a word or as a digit: "No" gives false and "1" gives
    // true.
    EXPECT_EQ(TkvEntityExtender::ParseDefault(3, QStringLiteral("No")), QVariant(false));
    EXPECT_EQ(TkvEntityExtender::ParseDefault(3, QStringLiteral("1")), QVariant(true));

    Exec(QStringLiteral(
        "INSERT INTO TstAsset (astID,astName) VALUES ('A0000000000000000000000000000000','Fan')"));
    kvdata::DataSet* data = master.GetDataSet();
    data->open();
    ASSERT_TRUE(extender.ExtDataSet()->GetDataSet()->isActive()); // opened for the first record
    EXPECT_TRUE(extender.ExtDataSet()->GetDataSet()->isEmpty());
    data->append();
    data->fieldByName(QStringLiteral("astID")).setValue(QStringLiteral("A0000000000000000000000000000001"));
    data->fieldByName(QStringLiteral("astName")).setValue(QStringLiteral("Pump"));
    kvdata::DataSet* ext = extender.ExtDataSet()->GetDataSet();
    // Appending to the master has put the extension dataset into insert state too, with the
    // defaults already filled in, before anything is posted.
    ASSERT_EQ(ext->state(), kvdata::DataSetState::Insert);
    EXPECT_EQ(ext->fieldByName(QStringLiteral("xNum")).value().toDouble(), 7.5);
    EXPECT_EQ(ext->fieldByName(QStringLiteral("xMemo")).asString(), QStringLiteral("none"));
    // Each missing caption is preceded by a line break, so the text can be appended to a message.
    // Only xText is mandatory and it has no default.
    EXPECT_EQ(extender.GetMissingMandatory(), QStringLiteral("\r\nSerial number"));

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* serial = static_cast<TkvCustomEdit*>(extender.GetItemControl(QStringLiteral("xText")));
    QLineEdit* inner = serial->findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    inner->setFocus();
    // The apostrophe checks that the value is saved unchanged; the query below has to double it in
    // its literal.
    QTest::keyClicks(inner, QStringLiteral("SN-4'2"));
    // The typed text is moved into the field here, while the editor still has the focus; the check
    // for missing fields and the post below look at the record.
    EXPECT_TRUE(serial->PostEditValue());
    Screenshot(&panel, QStringLiteral("tools_entity_extender"));
    EXPECT_EQ(extender.GetMissingMandatory(), QString());
    // Only the master is posted; the extension row has to be saved along with it.
    data->post();

    EXPECT_EQ(DB()->QueryInteger(QStringLiteral(
                  "SELECT COUNT(*) FROM [Ext Asset] WHERE ID='A0000000000000000000000000000001' "
                  "AND xText='SN-4''2' AND xNum=7.5 AND xBool=0 AND xMemo='none'")),
              1);
    QVariant installed;
    // No condition is needed: the "Fan" record has no extension row, so the new one is the only
    // row in the table.
    DB()->QueryVariant(QStringLiteral("SELECT xDate FROM [Ext Asset]"), installed);
    EXPECT_EQ(installed.toDateTime().date(), QDate(2020, 1, 1));

    // Deleting the master record deletes its extension row.
    data->deleteRecord();
    EXPECT_EQ(DB()->QueryInteger(QStringLiteral(
                  "SELECT COUNT(*) FROM [Ext Asset] WHERE ID='A0000000000000000000000000000001'")),
              0);
}

TEST_F(EntityExtender, UnknownNameLoadsNothing) {
    TkvDataSet master(QStringLiteral("SELECT * FROM TstAsset"), QStringLiteral("astID"), true, 0,
                      QStringLiteral("TstAsset"), true);
    // Put into a quoted literal as it stands, this name would end the literal and make the
    // condition true for the extender that SetUp adds. Nothing is loaded, so it is compared as
    // plain text.
    TkvEntityExtender extender(nullptr, &master, QStringLiteral("x' OR '1'='1"));
    EXPECT_FALSE(extender.Load());
}

// A look-up whose list names a master field ("#MDST_<field>#") is refilled when that field
// changes during editing, its value cleared; the master values enter the list as literals.
TEST_F(EntityExtender, LookupFollowsAMasterField) {
    Exec(QStringLiteral(
        "CREATE TABLE TstMachine (mID char(32) NOT NULL PRIMARY KEY, mKind int, mName varchar(50))"));
    Exec(QStringLiteral("CREATE TABLE ExtMachine (ID char(32) NOT NULL PRIMARY KEY, xUser char(32))"));
    Exec(QStringLiteral(
        "INSERT INTO EntityExtenders (eexID,eex_entID,eexOrder,eexIntName,eexTableName) VALUES "
        "('E0000000000000000000000000000002',1,1,'MachineExtras','ExtMachine')"));
    Exec(QStringLiteral(
        "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcListFields,sqcValid,sqcList) VALUES "
        "('E0000000000000000000000000000098','SELECT usgID,usgName FROM _UsersGroups WHERE "
        "usgType=#MDST_mKind# "
        "OR usgName=#MDST_mName#','usgID','usgName',1,1)"));
    Exec(QStringLiteral(
        "INSERT INTO EntityExtenderItems (eeiID,eei_eexID,eeiOrder,eeiType,eeiIntName,eeiEditable,"
        "eei_sqcID,eeiMandatory) VALUES ('E0000000000000000000000000000201',"
        "'E0000000000000000000000000000002',0,5,'xUser',1,'E0000000000000000000000000000098',0)"));
    AddText(95, 1033, QStringLiteral("E0000000000000000000000000000201"), QStringLiteral("Responsible"));
    const QString machine = QStringLiteral("M0000000000000000000000000000001");
    // After the doubled quotes are resolved, mName holds x' OR '1'='1, which must enter the list
    // statement as one literal.
    Exec(QStringLiteral("INSERT INTO TstMachine VALUES ('%1',1,'x'' OR ''1''=''1')").arg(machine));
    // The extension row starts with a user chosen, so there is a value that can be seen to be
    // cleared.
    Exec(QStringLiteral("INSERT INTO ExtMachine VALUES ('%1','%2')").arg(machine, kvtest::kUser));
    auto count = [this](int AType) {
        return DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgType=%1").arg(AType));
    };
    // The refill is recognised by the number of rows, so the two user types must differ in number
    // for the test to mean anything.
    ASSERT_NE(count(1), count(2));

    TkvDataSet master(QStringLiteral("SELECT * FROM TstMachine"), QStringLiteral("mID"), true, 0,
                      QStringLiteral("TstMachine"), true);
    QWidget panel;
    panel.resize(420, 80);
    TkvEntityExtender extender(&panel, &master, QStringLiteral("MachineExtras"));
    ASSERT_TRUE(extender.Load());
    EXPECT_TRUE(extender.HasMasterParams());
    master.GetDataSet()->open();
    kvdata::DataSet* list = extender.ItemList(QStringLiteral("xUser"))->GetDataSet();
    ASSERT_TRUE(list->isActive());
    EXPECT_EQ(list->recordCount(), count(1)); // the quoted name matches no row, and nothing more
    kvdata::DataSet* ext = extender.ExtDataSet()->GetDataSet();
    // A char(32) column pads shorter values with blanks, hence the trimming.
    EXPECT_EQ(ext->fieldByName(QStringLiteral("xUser")).asString().trimmed(), kvtest::kUser);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    Screenshot(&panel, QStringLiteral("tools_extender_master_lookup"));

    master.GetDataSet()->edit();
    // The master is still being edited here: the list is refilled and the choice cleared as soon
    // as the field is set, without waiting for a post.
    master.GetDataSet()->fieldByName(QStringLiteral("mKind")).setValue(2);
    EXPECT_EQ(list->recordCount(), count(2));
    EXPECT_TRUE(ext->fieldByName(QStringLiteral("xUser")).isNull());
    master.GetDataSet()->fieldByName(QStringLiteral("mName")).setValue(QStringLiteral("Administrator"));
    // The two conditions are joined by OR, so the user named "Administrator" comes on top of those
    // of type 2.
    EXPECT_EQ(list->recordCount(), count(2) + 1);
    master.GetDataSet()->post();
    // The cleared choice reaches the extension table as NULL through the master's post alone.
    EXPECT_EQ(
        DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM ExtMachine WHERE ID='%1' AND xUser IS NULL").arg(machine)),
        1);
}

} // namespace
