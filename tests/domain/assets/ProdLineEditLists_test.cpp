// The editor's narrowed look-up lists: a shared list offers what fits while it is dropped down and
// is complete again when it closes, also when narrowing it failed.
#include "ProdLineEditFixture.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/data/DataSet.h"

#include <QTableView>

using namespace editortest;

namespace {

class ProdLineEditLists : public EditorFixture {};

// Opens the norm unit list twice on one task and counts the shared data set while the list is down
// and again after it closes.
TEST_F(ProdLineEditLists, TheNormUnitListIsNarrowedWhileOpenAndCompleteAfterEvenWhenNarrowingFails) {
    const TNode machine = NodeByCode(QStringLiteral("L001-M001")),
                task = NodeByCode(QStringLiteral("L001-M001-C02"));
    ASSERT_EQ(Count(QStringLiteral("SELECT cir_ccId FROM CatItemRole WHERE cirId=%1").arg(Quoted(task.Item))),
              4);
    kv::TfrmProdLineEdit* form = MakeEditor();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->OpenRecord(Params(task.Position, machine.Position).get()));
    // One unit of the plant is a norm unit.
    ASSERT_TRUE(kv::DB()->ExecSQL(QStringLiteral("INSERT INTO Uom2UomStandType (uom2uomstId,uom2uomst_uomId,"
                                                 "uom2uomst_uomstId) SELECT 9001,MIN(uomId),6 FROM UOM"),
                                  false, true));
    kvdata::DataSet* units = kv::DomainGlobals()->UnitLookup();
    ASSERT_NE(units, nullptr);
    // Units with a name in the program's language: the size the complete list must have.
    const int all = Count(
        QStringLiteral("SELECT COUNT(*) FROM UOM U INNER JOIN _LangText L ON U.uomLangTextId=L.lntObjectID "
                       "WHERE L.lnt_obtID=109 AND L.lnt_lngID=%1")
            .arg(kv::App()->GetLangID()));
    // The same join limited to units that have a row with uom2uomst_uomstId 6, which gives the
    // size of the narrowed list.
    const int normUnits =
        Count(QStringLiteral(
                  "SELECT COUNT(*) FROM UOM U INNER JOIN _LangText L ON U.uomLangTextId=L.lntObjectID WHERE "
                  "L.lnt_obtID=109 AND L.lnt_lngID=%1 AND EXISTS (SELECT * FROM Uom2UomStandType S WHERE "
                  "S.uom2uomst_uomId=U.uomId AND S.uom2uomst_uomstId=6)")
                  .arg(kv::App()->GetLangID()));
    ASSERT_EQ(normUnits, 1);
    // With equal counts a list that was never narrowed would pass too.
    ASSERT_LT(normUnits, all);
    auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(form->EditorOf(QStringLiteral("NormUomLook")));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isVisible()) << "a task shows its norm";
    QLineEdit* edit = InnerEdit(combo);
    QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;

    struct Case {
        const char* Name;
        bool BreakNarrowing;
        int WhileOpen;
    };
    // The order matters: the second round drops the table and nothing brings it back. The first
    // round expects 1 unit while open, the second the full count, and both the full count after
    // closing.
    for (const Case& c : {Case{"narrowed", false, normUnits}, Case{"failed", true, all}}) {
        SCOPED_TRACE(c.Name);
        if (c.BreakNarrowing) {
            ASSERT_TRUE(kv::DB()->ExecSQL(QStringLiteral("DROP TABLE Uom2UomStandType"), false, true));
        }
        // Emptied in each round, so a prompt found below belongs to this opening of the list.
        m_prompts->texts.clear();
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_Down);
        units->fetchAll();
        EXPECT_EQ(units->recordCount(), c.WhileOpen);
        EXPECT_EQ(m_prompts->texts.isEmpty(), !c.BreakNarrowing) << "a failure is shown";
        Shot(QStringLiteral("ProdLineEdit_4_norm_units_%1").arg(QLatin1String(c.Name)));
        // Escape goes to the list view, or to the edit if there is none.
        QTest::keyClick(combo->ListView() ? qobject_cast<QWidget*>(combo->ListView()) : target,
                        Qt::Key_Escape);
        // Lets pending events of the closing run before the shared list is counted.
        QApplication::processEvents();
        units->fetchAll();
        EXPECT_EQ(units->recordCount(), all) << "the shared list is complete again";
    }
}

} // namespace
