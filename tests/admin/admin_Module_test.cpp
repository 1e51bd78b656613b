// The administration module: its registrations when the main window exists, the datasets of its
// single-grid windows over the real schema, and the rules those datasets add to a user's edits.
#include "tests/admin/AdminFixture.h"

#include "data/dataset/kvDataSet.h"
#include "platform/data/Field.h"

using namespace kv;
using namespace kvtest;

namespace {

// A fixture whose tests all run as the administrator. GoogleTest builds a new fixture object for
// each test, so nothing the module registered in one test is still in the module of the next.
class AdminModule : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        LogIn(QStringLiteral("admin"), kAdminPassword);
    }
    // Runs a query for one value. The variant starts out invalid, so if the query leaves it alone
    // the caller reads 0 from toInt() or an empty text from toString().
    QVariant Scalar(const QString& ASql) {
        QVariant value;
        DB()->QueryVariant(ASql, value);
        return value;
    }
    TPkgInterface module;
};

} // namespace

TEST_F(AdminModule, OnlyTheMainWindowsNoticeInAnyLetterCaseRegistersTheWindows) {
    struct Case {
        const char* Event;
        bool Registers;
    };
    // The order matters: the notice that must do nothing comes first, since after the second one
    // the windows are registered and ObjectGroups() exists. The second is spelled in capitals
    // while the other tests send can_MainFrmCreated, so the two together show that letter case is
    // ignored.
    const Case cases[] = {{"can_ActiveFormChanged", false}, {"CAN_MAINFRMCREATED", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Event);
        module.Notify(QString::fromLatin1(c.Event), nullptr);
        for (const QString& name : TPkgInterface::SingleGridFormNames())
            EXPECT_EQ(forms->IsFormRegistered(name, true), c.Registers) << name.toStdString();
        EXPECT_EQ(module.ObjectGroups() != nullptr, c.Registers);
    }
    // An assertion that ends the test, because the pointer is dereferenced below.
    ASSERT_TRUE(module.PublicFilters());
    EXPECT_TRUE(module.ObjectGroups()->isActive());
    EXPECT_TRUE(module.Formats()->isActive());
    EXPECT_TRUE(module.PublicFilters()->isActive());
}

TEST_F(AdminModule, EverySingleGridDatasetOpensOnTheSchemaAndOtherNamesGetNone) {
    module.Notify(QStringLiteral("can_MainFrmCreated"), nullptr);
    for (QString name : TPkgInterface::SingleGridFormNames()) {
        // The upper-case spelling has to find the same dataset, as window names are looked up
        // without regard to case.
        for (const QString& spelled : {name, name.toUpper()}) {
            SCOPED_TRACE(spelled.toStdString());
            // The caller owns the dataset that BuildDataSet returns, hence the unique_ptr.
            std::unique_ptr<TkvDataSet> ds(module.BuildDataSet(spelled));
            ASSERT_TRUE(ds);
            EXPECT_TRUE(ds->IsEditable());
            // Opening runs the dataset's query, so a table or column the schema does not have
            // would show up here as an exception.
            EXPECT_NO_THROW(ds->GetDataSet()->open());
            EXPECT_TRUE(ds->GetDataSet()->isActive());
        }
    }
    // The empty name and a known name with one more character get no dataset either, so the whole
    // name has to match and not just its beginning.
    for (const char* other : {"frmRights", "frmUOM", "", "frmItemRepository2"})
        EXPECT_EQ(module.BuildDataSet(QString::fromLatin1(other)), nullptr) << other;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AdminModule, ANewItemGetsItsGroupFormatAndIdAndAnItemInUseIsNotDeleted) {
    // The format is stored before the notice, because the module's Formats() dataset is already
    // open once the notice has been handled.
    Exec(QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode,fryType,fryValid) VALUES "
                        "('F0000000000000000000000000000P1','Plain','PLAIN',1)"));
    module.Notify(QStringLiteral("can_MainFrmCreated"), nullptr);
    std::unique_ptr<TkvDataSet> ds(module.BuildDataSet(QStringLiteral("frmItemRepository")));
    kvdata::DataSet* rows = ds->GetDataSet();
    rows->open();
    rows->append();
    // The quote, the brackets and the comment signs would break or change a statement that took
    // the code in unquoted. The selects below find the row by the same text, with the quote
    // doubled, so it must have been stored unchanged.
    rows->fieldByName(QStringLiteral("iryCode")).setValue(QStringLiteral("it's [x] -- /*y*/"));
    rows->fieldByName(QStringLiteral("lntShortText")).setValue(QStringLiteral("Weight"));
    rows->post();
    // The test sets just the code and the short text; the id is filled in by the time post()
    // returns.
    const QString id = rows->fieldByName(QStringLiteral("iryID")).asString();
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT iry_fryID FROM _ItemRepository WHERE iryCode='it''s [x] -- /*y*/'"))
            .toString(),
        QStringLiteral("F0000000000000000000000000000P1"));
    EXPECT_EQ(Scalar(Format(QStringLiteral("SELECT iry_otgID FROM _ItemRepository WHERE iryID=%s"),
                            {VarToQuotedSQL(id)}))
                  .toString(),
              app->GetUserObjectGroup());

    // A form control shows the item: the delete is refused with the message and the row stays.
    Exec(QStringLiteral("INSERT INTO _FormControls (frcID,frcIryCode) VALUES "
                        "('C0000000000000000000000000000001','it''s [x] -- /*y*/')"));
    // The answer is laid ready before the call, since the message box comes up inside
    // deleteRecord().
    boxes.answers = {mrOk};
    EXPECT_ANY_THROW(rows->deleteRecord());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Unable to delete used record.")});
    // Counting rows with iryValid=1 covers both ways of deleting: a removed row and one marked
    // invalid would each give 0.
    EXPECT_EQ(
        Scalar(Format(QStringLiteral("SELECT COUNT(*) FROM _ItemRepository WHERE iryID=%s AND iryValid=1"),
                      {VarToQuotedSQL(id)}))
            .toInt(),
        1);
    // With the control gone nothing uses the item any more, and the refused delete has left the
    // dataset on the same row, so the same call now goes through.
    Exec(QStringLiteral("DELETE FROM _FormControls"));
    rows->deleteRecord();
    EXPECT_EQ(
        Scalar(Format(QStringLiteral("SELECT COUNT(*) FROM _ItemRepository WHERE iryID=%s AND iryValid=1"),
                      {VarToQuotedSQL(id)}))
            .toInt(),
        0);
}

TEST_F(AdminModule, AddingAndDeletingTheLastFormOfAContainerMarksTheContainerChanged) {
    // The one container of the test: the seeded ones go.
    Exec(QStringLiteral("DELETE FROM _ContainerRegister"));
    // The register rows went first because they refer to the containers through ctr_cnsID.
    Exec(QStringLiteral("DELETE FROM _Containers"));
    Exec(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsLastUpdated) VALUES "
                        "('N0000000000000000000000000000001','cntStore',1,'2001-01-01')"));
    // Gives 1 once the container has been stamped anew. The limit of 2020 lies between the 2001
    // written by the test and the present, so the exact time of the change need not be known.
    const QString stamp =
        QStringLiteral("SELECT CASE WHEN cnsLastUpdated>'2020-01-01' THEN 1 ELSE 0 END FROM "
                       "_Containers WHERE cnsName='cntStore'");
    // Run between the two steps: without it the stamp left by the post would also satisfy the
    // check after the delete.
    const QString reset = QStringLiteral("UPDATE _Containers SET cnsLastUpdated='2001-01-01'");
    module.Notify(QStringLiteral("can_MainFrmCreated"), nullptr);
    std::unique_ptr<TkvDataSet> ds(module.BuildDataSet(QStringLiteral("frmContainerRegister")));
    kvdata::DataSet* rows = ds->GetDataSet();
    rows->open();
    rows->append();
    rows->fieldByName(QStringLiteral("ctr_cnsID"))
        .setValue(QStringLiteral("N0000000000000000000000000000001"));
    rows->fieldByName(QStringLiteral("ctrFrmName")).setValue(QStringLiteral("frmParts"));
    rows->post();
    EXPECT_EQ(Scalar(stamp).toInt(), 1) << "after the post";
    Exec(reset);
    rows->deleteRecord();
    // No register row leads to the container any longer, so the delete must have known the
    // container from the row it removed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM _ContainerRegister WHERE "
                                    "ctr_cnsID='N0000000000000000000000000000001'"))
                  .toInt(),
              0);
    EXPECT_EQ(Scalar(stamp).toInt(), 1) << "after deleting the last form";
}
