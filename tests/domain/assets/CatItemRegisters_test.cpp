// A plant started without the demo data: the catalogue's default registers come with the new
// database, so an item made in the editor gets its user code from the register of its default
// component, and a component without a register is refused with the register message.
#include "CatItemEditFixture.h"

#include "shell/kvStartup.h"

using namespace catitemtest;

namespace {

class CatItemRegisters : public CatItemEditFixture {
protected:
    void SetUp() override {
        shelltest::EnsureServices();
        kv::SetUpApplicationObject();
        m_db = shelltest::FreshDatabase(m_dir.path());
        shelltest::ConnectTo(m_db);
        ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), shelltest::kAdminPassword, false, 0}), 0);
        m_prompts = std::make_unique<shelltest::Prompts>();
        m_main = shelltest::ShowMainWindow();
    }
    // A component type of the stand type whose items are catalogue items, as the administrator adds
    // it to the type list.
    static void AddComponent(int AId, int AStandType, const QString& AShortcut) {
        const QString text = kv::GuidWithoutDashes();
        Exec(
            QStringLiteral("INSERT INTO EntityItem(eitID,eit_entID) VALUES(%1,'430');"
                           "INSERT INTO CatComponent(ccId,ccLangTextId,cc_cistId,cc_uomId,ccIsCatalogueItem) "
                           "VALUES(%2,%1,%3,1,1);"
                           "INSERT INTO _LangText(lnt_obtID,lnt_lngID,lntObjectID,lntShortCut,lntShortText) "
                           "SELECT 100,lngID,%1,%4,%4 FROM _Language")
                .arg(Quoted(text))
                .arg(AId)
                .arg(AStandType)
                .arg(Quoted(AShortcut)));
    }
};

TEST_F(CatItemRegisters, ANewItemTakesItsCodeFromTheSeededRegisterOfItsComponent) {
    ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")), 0) << "no demo data";
    AddComponent(3, 1, QStringLiteral("COMP"));
    AddComponent(4, 7, QStringLiteral("TASK"));
    AddComponent(9, 1, QStringLiteral("NOREG"));
    struct Case {
        const char* Name;
        const char* Editor;
        int StandType;
        const char* Component; // its shortcut, typed into the component list
        const char* Code;      // the user code saved; nullptr: refused
    };
    const Case cases[] = {
        {"component", "frmCatItemComponentEdit", 1, "COMP", "CAT0000001"},
        {"second_component", "frmCatItemComponentEdit", 1, "COMP", "CAT0000002"},
        {"task", "frmCatItemTaskEdit", 7, "TASK", "TSK0000001"},
        {"no_register", "frmCatItemComponentEdit", 1, "NOREG", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_prompts->texts.clear();
        // A new item from the list's tool bar.
        kv::TfrmCatItemBaseEdit* form = New(QLatin1String(c.Editor), c.StandType);
        ASSERT_NE(form, nullptr);
        // The component is picked from its list: typed, then taken with Enter.
        auto* combo =
            qobject_cast<kv::TkvDBLookupComboBox*>(form->EditorOf(QStringLiteral("catDefaultCCLook")));
        ASSERT_NE(combo, nullptr);
        Reveal(combo);
        QWidget* target = InnerEdit(combo) ? static_cast<QWidget*>(InnerEdit(combo)) : combo;
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClicks(target, QLatin1String(c.Component));
        QApplication::processEvents();
        QTest::keyClick(combo->ListView() ? qobject_cast<QWidget*>(combo->ListView()) : target,
                        Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(kv::VarIsBlank(form->GetFieldValue(QStringLiteral("catDefault_ccId"))));
        Type(form, QStringLiteral("lntShortText"), QStringLiteral("Item %1").arg(QLatin1String(c.Name)));
        Shot(QStringLiteral("%1_fresh_plant_%2").arg(QLatin1String(c.Editor), QLatin1String(c.Name)));
        const bool saved = Save(form);
        EXPECT_EQ(saved, c.Code != nullptr) << Prompts().toStdString();
        const QString key = form->GetKeyValue().toString();
        if (c.Code) {
            EXPECT_EQ(
                Sql(QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId=%1").arg(Quoted(key))),
                QLatin1String(c.Code));
        } else {
            EXPECT_EQ(Prompts(), QStringLiteral("Number registry not defined properly."));
            EXPECT_EQ(
                Count(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catId=%1").arg(Quoted(key))),
                0);
        }
    }
}

} // namespace
