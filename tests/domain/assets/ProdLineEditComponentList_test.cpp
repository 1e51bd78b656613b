// The node editor's component list while it is dropped down: a new node is offered what the rules
// allow below its parent, a node being edited what they allow where it stands (below its parents
// and above its children in every structure it lies in); closed, the shared list is complete.
#include "ProdLineEditFixture.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/data/DataSet.h"

#include <QTableView>

using namespace editortest;

namespace {

class ProdLineEditComponentList : public EditorFixture {
protected:
    // The component types the open list offers.
    static QStringList Offered(kvdata::DataSet* AList) {
        AList->fetchAll();
        QStringList types;
        for (AList->first(); !AList->eof(); AList->next())
            types << AList->fieldByName(QStringLiteral("ccId")).asString();
        types.sort();
        return types;
    }
};

TEST_F(ProdLineEditComponentList, TheRulesWhereTheNodeStandsNarrowTheOpenList) {
    const TNode line = NodeByCode(QStringLiteral("L001")), machine = NodeByCode(QStringLiteral("L001-M001"));
    kvdata::DataSet* components = kv::DomainGlobals()->ComponentListFormsLookup();
    ASSERT_NE(components, nullptr);
    struct Case {
        const char* Name;
        bool Editing;    // the machine itself, else a new child of the machine
        bool WiderRules; // type 3 may also stand under lines and above components and tasks
        QStringList WhileOpen;
    };
    const Case cases[] = {
        {"editing", true, false, {"2"}},
        {"editing_wider_rules", true, true, {"2", "3"}},
        {"new_child", false, true, {"3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* rule : {"1,3", "3,3", "3,4"}) {
            if (!c.WiderRules) break;
            const QString superior = QString::fromLatin1(rule).section(u',', 0, 0),
                          inferior = QString::fromLatin1(rule).section(u',', 1, 1);
            for (const char* structure : {"45001", "45002"}) {
                ASSERT_TRUE(kv::DB()->ExecSQL(
                    QStringLiteral(
                        "INSERT INTO CatComponentRule (ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) "
                        "SELECT %1,%2,%3 WHERE NOT EXISTS (SELECT * FROM CatComponentRule WHERE "
                        "ccr_csId=%1 AND ccrSuperior_ccId=%2 AND ccrInferior_ccId=%3)")
                        .arg(QLatin1String(structure), superior, inferior),
                    false, true));
            }
        }
        kv::TfrmProdLineEdit* form = MakeEditor();
        ASSERT_NE(form, nullptr);
        auto params = c.Editing ? Params(machine.Position, line.Position) : Params(machine.Position);
        if (!c.Editing) params->SetValue(QStringLiteral("ChildNew"), true);
        ASSERT_TRUE(c.Editing ? form->OpenRecord(params.get()) : form->NewRecord(params.get()));
        const int all = Count(QStringLiteral("SELECT COUNT(*) FROM CatComponent"));
        auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(form->EditorOf(QStringLiteral("ComponentLook")));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible());
        QLineEdit* edit = InnerEdit(combo);
        QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_Down);
        EXPECT_EQ(Offered(components), c.WhileOpen);
        if (combo->ListView())
            shelltest::Screenshot(combo->ListView()->window(),
                                  QStringLiteral("ProdLineEdit_components_%1").arg(QLatin1String(c.Name)));
        QTest::keyClick(combo->ListView() ? qobject_cast<QWidget*>(combo->ListView()) : target,
                        Qt::Key_Escape);
        QApplication::processEvents();
        components->fetchAll();
        EXPECT_EQ(components->recordCount(), all) << "the shared list is complete again";
        EXPECT_TRUE(m_prompts->texts.isEmpty()) << m_prompts->texts.join(u'|').toStdString();
        form->CancelRecord();
    }
}

} // namespace
