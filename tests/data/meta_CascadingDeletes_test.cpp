// Deleting a form with everything that hangs on it, and a delete that fails
// part-way leaving everything as it was.
#include "platform/tsql/EmbeddedConnection.h"
#include "tests/data/meta_Fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// Builds one form with dependent rows several levels deep, next to rows of other owners that must
// survive. Rows are tied together by tags: Id gives the same key for the same tag, so the tests
// can find a row again by its tag alone.
class MetaCascade : public MetaTest {
protected:
    void SetUp() override {
        MetaTest::SetUp();
        const QString F = Id("F"), D = Id("D"), V = Id("V");
        exec(QStringLiteral("INSERT INTO _Forms (frmID, frmName) VALUES ('%1', 'frmTest')").arg(F));
        // The second form must outlive the first, and it owns the child dataset added below.
        exec(QStringLiteral("INSERT INTO _Forms (frmID, frmName) VALUES ('%1', 'frmOther')").arg(Id("F2")));
        addText(3, F);
        addRight(Id("RF"), 3, F);
        addText(2, Id("RF"));
        exec(QStringLiteral("INSERT INTO _ContextViews (cxvID, cxv_frmID) VALUES ('%1', '%2')")
                 .arg(Id("CX"), F));

        // A dataset with its rights, an action right under it, a filter and a report link.
        exec(QStringLiteral("INSERT INTO _DataSets (dstID, dst_frmID) VALUES ('%1', '%2')").arg(D, F));
        // This dataset belongs to the other form but names D as its parent. Deleting D must
        // therefore clear the reference and keep the row.
        exec(QStringLiteral(
                 "INSERT INTO _DataSets (dstID, dst_frmID, dstParent_dstID) VALUES ('%1', '%2', '%3')")
                 .arg(Id("D2"), Id("F2"), D));
        addRight(Id("RD"), 28, D);
        // The object of this right, ACT, has no row tied to the form. The right can be reached
        // only through its parent RD, so a delete that looks for rights by object alone would
        // leave it and its text behind.
        addRight(Id("RA"), 6, Id("ACT"), Id("RD"));
        addText(2, Id("RA"));
        exec(
            QStringLiteral("INSERT INTO _Filters (fltID, fltObjectID) VALUES ('%1', '%2')").arg(Id("FL"), D));
        // The column knows only its filter, and the filter only the dataset. The lower rows have
        // to be found while the upper ones still exist.
        exec(QStringLiteral("INSERT INTO _FiltersColumn (flcID, flc_fltID) VALUES ('%1', '%2')")
                 .arg(Id("FC"), Id("FL")));
        addText(16, Id("FL"));
        // The report is independent of the form: only its link to the dataset may go.
        exec(QStringLiteral("INSERT INTO _Reports (repID) VALUES ('%1')").arg(Id("REP")));
        exec(
            QStringLiteral("INSERT INTO _Reports2DataSets (rep2dst_repID, rep2dst_dstID) VALUES ('%1', '%2')")
                .arg(Id("REP"), D));

        // A view with a control, a grid view, stored properties, texts and rights.
        exec(QStringLiteral("INSERT INTO _FormView (frvID, frv_frmID) VALUES ('%1', '%2')").arg(V, F));
        exec(QStringLiteral("INSERT INTO _FormControls (frcID, frc_frvID) VALUES ('%1', '%2')")
                 .arg(Id("C"), V));
        addText(4, Id("C"));
        exec(QStringLiteral(
                 "INSERT INTO _Documentation (dcm_obtID, dcm_lngID, dcmObjectID) VALUES (4, 1033, '%1')")
                 .arg(Id("C")));
        // The grid view points at the command and the command holds no link back. Once the grid
        // view row is gone, nothing tells which command belonged to it.
        exec(QStringLiteral("INSERT INTO _SqlCommands (sqcID) VALUES ('%1')").arg(Id("SG")));
        exec(QStringLiteral("INSERT INTO _GridView (grwID, grw_frvID, grw_sqcID) VALUES ('%1', '%2', '%3')")
                 .arg(Id("G"), V, Id("SG")));
        exec(QStringLiteral("INSERT INTO _User2GridView (ugv_grwID, ugv_usgID) VALUES ('%1', '%2')")
                 .arg(Id("G"), QString::fromLatin1(kNewRightsGroupID)));
        addText(29, Id("G"));
        exec(QStringLiteral("INSERT INTO _PropertyStore (pseID, pseObjectID) VALUES ('%1', '%2')")
                 .arg(Id("PS"), V));
        addText(27, V);
        // This right and the text before it hang on the view itself and not on one of its
        // controls, which matters when only the content of the view is deleted.
        addRight(Id("RV"), 27, V);

        // Viewer structure with its SQL command, and one without.
        exec(QStringLiteral("INSERT INTO _SqlCommands (sqcID) VALUES ('%1')").arg(Id("SV")));
        exec(QStringLiteral(
                 "INSERT INTO _ViewerStructure (vwsID, vws_frmID, vws_sqcID) VALUES ('%1', '%2', '%3')")
                 .arg(Id("VS"), F, Id("SV")));
        // Without a command the reference stays null, and the delete has to cope with that as
        // well.
        exec(QStringLiteral("INSERT INTO _ViewerStructure (vwsID, vws_frmID) VALUES ('%1', '%2')")
                 .arg(Id("VS2"), F));
    }

    // Rows that hang on the form, by table.
    QList<int> formRows() {
        // Rows below the first level are looked up by their fixed ids and not through joins to
        // their owners, so a row orphaned by an incomplete delete still counts. The order of the
        // list is fixed, which lets two calls be compared as a whole.
        const QString F = Id("F"), D = Id("D"), V = Id("V");
        return {count(QStringLiteral("_Forms WHERE frmID='%1'").arg(F)),
                count(QStringLiteral("_ContextViews WHERE cxv_frmID='%1'").arg(F)),
                count(QStringLiteral("_DataSets WHERE dst_frmID='%1'").arg(F)),
                count(QStringLiteral("_RightObjects WHERE rigID IN ('%1','%2','%3','%4')")
                          .arg(Id("RF"), Id("RD"), Id("RA"), Id("RV"))),
                count(QStringLiteral("_Filters WHERE fltObjectID='%1'").arg(D)),
                count(QStringLiteral("_FiltersColumn WHERE flcID='%1'").arg(Id("FC"))),
                count(QStringLiteral("_Reports2DataSets WHERE rep2dst_dstID='%1'").arg(D)),
                count(QStringLiteral("_FormView WHERE frv_frmID='%1'").arg(F)),
                count(QStringLiteral("_FormControls WHERE frc_frvID='%1'").arg(V)),
                count(QStringLiteral("_Documentation WHERE dcmObjectID='%1'").arg(Id("C"))),
                count(QStringLiteral("_GridView WHERE grw_frvID='%1'").arg(V)),
                count(QStringLiteral("_User2GridView WHERE ugv_grwID='%1'").arg(Id("G"))),
                count(QStringLiteral("_PropertyStore WHERE pseObjectID='%1'").arg(V)),
                count(QStringLiteral("_ViewerStructure WHERE vws_frmID='%1'").arg(F)),
                count(QStringLiteral("_SqlCommands WHERE sqcID IN ('%1','%2')").arg(Id("SG"), Id("SV"))),
                count(QStringLiteral("_LangText WHERE lntObjectID IN ('%1','%2','%3','%4','%5','%6','%7')")
                          .arg(F, Id("RF"), Id("RA"), Id("FL"), Id("C"), Id("G"), V))};
    }
};

TEST_F(MetaCascade, DeleteFormRemovesEverythingThatHangsOnIt) {
    ASSERT_TRUE(meta->DeleteForm(Id("F")));
    // SetUp puts at least one row behind each of these counts, so zero means deleted and not
    // merely never there.
    for (int n : formRows())
        EXPECT_EQ(n, 0);
    // What belongs to others stays: the child dataset loses its parent, the other form stays.
    EXPECT_EQ(count(QStringLiteral("_DataSets WHERE dstID='%1' AND dstParent_dstID IS NULL").arg(Id("D2"))),
              1);
    EXPECT_EQ(count(QStringLiteral("_Forms WHERE frmID='%1'").arg(Id("F2"))), 1);
    EXPECT_EQ(count(QStringLiteral("_Reports WHERE repID='%1'").arg(Id("REP"))), 1);
    // The delete must also close the transaction it ran in; a depth above zero would leave later
    // work inside it.
    EXPECT_EQ(f->TransactionDepth(), 0);
}

// Only the row in _FormView survives. The texts and rights attached to the view count as content
// and go along with the controls and grid views.
TEST_F(MetaCascade, DeleteFormViewContentKeepsTheView) {
    ASSERT_TRUE(meta->DeleteFormViewContent(Id("V")));
    EXPECT_EQ(count(QStringLiteral("_FormView WHERE frvID='%1'").arg(Id("V"))), 1);
    EXPECT_EQ(count(QStringLiteral("_FormControls WHERE frc_frvID='%1'").arg(Id("V"))), 0);
    EXPECT_EQ(count(QStringLiteral("_GridView WHERE grw_frvID='%1'").arg(Id("V"))), 0);
    EXPECT_EQ(texts(27, Id("V")), 0);
    EXPECT_EQ(count(QStringLiteral("_RightObjects WHERE rigID='%1'").arg(Id("RV"))), 0);
}

TEST_F(MetaCascade, DeleteThatFailsPartWayLeavesEverythingAsItWas) {
    // The database refuses the very last statement, the delete of the form row.
    auto* embedded = dynamic_cast<tsql::EmbeddedConnection*>(&f->Connection());
    ASSERT_NE(embedded, nullptr);
    // The trigger is written in SQLite's own dialect, hence the native call on the embedded
    // connection. ABORT undoes just the failing statement and leaves earlier ones of the
    // transaction in place, so the other rows can come back only if DeleteForm rolls back itself.
    embedded->executeNative(QStringLiteral("CREATE TRIGGER kvt_keep_form BEFORE DELETE ON _Forms BEGIN "
                                           "SELECT RAISE(ABORT, 'the form is locked'); END"));
    // Taken before the delete, as the state that the rollback has to restore.
    const QList<int> before = formRows();
    // Has to exist before DeleteForm runs, since it collects the message shown on failure. Exactly
    // one is expected, however many steps are undone.
    kvtest::ScriptedAnswerer boxes;
    EXPECT_FALSE(meta->DeleteForm(Id("F")));
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(formRows(), before);
    // The cleared parent reference is an update, not a delete, and formRows does not look at it,
    // so its return is checked separately.
    EXPECT_EQ(
        count(QStringLiteral("_DataSets WHERE dstID='%1' AND dstParent_dstID='%2'").arg(Id("D2"), Id("D"))),
        1);
    EXPECT_EQ(f->TransactionDepth(), 0);
}

TEST_F(MetaCascade, DeleteFiltersAndOrderByOfAnObject) {
    // SetUp creates no sort order, so this test adds a group with one item to the dataset.
    exec(QStringLiteral("INSERT INTO _OrderByGroup (obgID, obgObjectID) VALUES ('%1', '%2')")
             .arg(Id("OG"), Id("D")));
    exec(QStringLiteral("INSERT INTO _OrderByItems (obiID, obi_obgID) VALUES ('%1', '%2')")
             .arg(Id("OI"), Id("OG")));
    addText(19, Id("D"));
    // Both calls take the id of the owning object, not that of a filter or group.
    ASSERT_TRUE(meta->DeleteFilters(Id("D")));
    ASSERT_TRUE(meta->DeleteOrderBy(Id("D")));
    EXPECT_EQ(count(QStringLiteral("_Filters WHERE fltObjectID='%1'").arg(Id("D"))), 0);
    // Filter texts are stored under the id of the filter, while the sort order text checked below
    // is stored under the dataset. The two deletes therefore have to look for texts by different
    // keys.
    EXPECT_EQ(texts(16, Id("FL")), 0);
    EXPECT_EQ(count(QStringLiteral("_OrderByGroup WHERE obgObjectID='%1'").arg(Id("D"))), 0);
    EXPECT_EQ(count(QStringLiteral("_OrderByItems WHERE obiID='%1'").arg(Id("OI"))), 0);
    EXPECT_EQ(texts(19, Id("D")), 0);
}

} // namespace
