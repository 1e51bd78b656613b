// The default components catalogue items may still take, on the tiny demo plant (components 1
// line, 2 machine, 3 component of stand type 1; 4 task of stand type 7; in both structures a
// machine may hang under a line and a component or a task under a machine). Each case binds a
// fresh item to some nodes and changes the rules before asking.
#include "domain/assets/kvAllowedComponents.h"
#include "tests/domain/assets/ProdLineEditFixture.h"

#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>

using namespace editortest;

namespace {

struct TAllowedCase {
    const char* Name;
    QStringList BoundNodes; // node codes the item is bound to; "TOP" is a new top node of 45002
    QStringList Setup;      // statements run before asking
    QStringList Expected;   // the offered components
    bool Restricted;
};

class AllowedComponents : public EditorFixture {
protected:
    // A new item of stand type 1 bound to the nodes of ACodes; its key as an SQL literal.
    QString ItemOn(const QStringList& ACodes) {
        const QString item = kv::GuidWithoutDashes();
        EXPECT_TRUE(kv::DB()->ExecSQL(
            QStringLiteral("INSERT INTO CatalogueItem(catId,cat_cistId,catUserCode,catDefault_ccId) "
                           "VALUES(%1,1,%1,3)")
                .arg(Quoted(item)),
            false, true));
        for (const QString& code : ACodes) {
            QString node;
            if (code == QLatin1String("TOP")) {
                // A node placed alone at the top of the alternative structure.
                node = kv::GuidWithoutDashes();
                EXPECT_TRUE(kv::DB()->ExecSQL(
                    QStringLiteral(
                        "INSERT INTO CatItemRole(cirId,cir_ccId,cir_catId,cirCode) VALUES(%1,3,%2,'TOP');"
                        "INSERT INTO EI2EI(e2eID,e2e_eitID,e2eParent_eitID,e2e_esuID,e2eFrom,e2eTo) "
                        "VALUES(%3,%1,'E68277CAD2BC47DEBF75ED65E2C7C73A',45002,'2000-01-01','2100-01-01')")
                        .arg(Quoted(node), Quoted(item), Quoted(kv::GuidWithoutDashes())),
                    false, true));
            } else {
                node = NodeByCode(code).Item;
                EXPECT_FALSE(node.isEmpty()) << code.toStdString();
                EXPECT_TRUE(
                    kv::DB()->ExecSQL(QStringLiteral("UPDATE CatItemRole SET cir_catId=%1 WHERE cirId=%2")
                                          .arg(Quoted(item), Quoted(node)),
                                      false, true));
            }
        }
        return Quoted(item);
    }

    static QStringList Components(const QString& AStatement) {
        std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(AStatement, false, true));
        ds->open();
        QStringList ids;
        for (ds->first(); !ds->eof(); ds->next()) {
            EXPECT_TRUE(ds->findField(QStringLiteral("lntShortText")));
            EXPECT_TRUE(ds->findField(QStringLiteral("lntShortcut")));
            ids << kv::VarToStr(ds->fieldByName(QStringLiteral("ccId")).value());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(AllowedComponents, FollowTheRulesOfEveryStructureTheItemsStandIn) {
    const QString rule =
        QStringLiteral("INSERT INTO CatComponentRule(ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) "
                       "VALUES(%1,%2,%3)");
    const TAllowedCase cases[] = {
        {"an item in no structure takes any component of its stand type", {}, {}, {"1", "2", "3"}, false},
        {"a component node takes what its machine allows", {"L001-M002-C01"}, {}, {"3"}, true},
        {"a machine node is bound by its line above and its components below",
         {"L001-M001"},
         {},
         {"2"},
         true},
        {"two structures: only what both allow",
         {"L001-M001-C01"},
         {rule.arg(45001).arg(2).arg(2)},
         {"3"},
         true},
        {"the rules of a structure the item stands outside are ignored",
         {"L001-M002-C01"},
         {rule.arg(45001).arg(2).arg(2), rule.arg(45002).arg(2).arg(1)},
         {"2", "3"},
         true},
        {"nothing allowed leaves the list empty and unrestricted",
         {"L001-M002-C01"},
         {QStringLiteral("DELETE FROM CatComponentRule WHERE ccr_csId=45001 AND ccrInferior_ccId=3")},
         {},
         false},
        {"nodes with neither parent nor child take any component", {"TOP"}, {}, {"1", "2", "3"}, false},
        {"a lone node beside a placed one takes what the placed one allows",
         {"TOP", "L002-M002-C01"},
         {},
         {"3"},
         true},
    };
    for (const TAllowedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& sql : c.Setup)
            ASSERT_TRUE(kv::DB()->ExecSQL(sql, false, true));
        const QString keys = ItemOn(c.BoundNodes);
        bool restricted = false;
        QString statement;
        kv::AllowedComponentsForItems(keys, QStringLiteral("1"), restricted, statement);
        EXPECT_EQ(Components(statement), c.Expected);
        EXPECT_EQ(restricted, c.Restricted);
        // Each case starts from the plant's own rules.
        ASSERT_TRUE(kv::DB()->ExecSQL(
            QStringLiteral(
                "DELETE FROM CatComponentRule; INSERT INTO CatComponentRule(ccr_csId,ccrSuperior_ccId,"
                "ccrInferior_ccId) SELECT 45001,1,2 UNION ALL SELECT 45001,2,3 UNION ALL SELECT 45001,2,4 "
                "UNION ALL SELECT 45002,1,2 UNION ALL SELECT 45002,2,3 UNION ALL SELECT 45002,2,4 "
                "UNION ALL SELECT 45001,NULL,1"),
            false, true));
    }
}

TEST_F(AllowedComponents, SeveralItemsTogetherMeetEveryNodesRules) {
    // A machine's item and a component's item at once: a component must fit under a line and
    // under a machine at the same time, which none does.
    const QString keys =
        ItemOn({QStringLiteral("L001-M002")}) + QLatin1Char(',') + ItemOn({QStringLiteral("L002-M002-C01")});
    bool restricted = false;
    QString statement;
    kv::AllowedComponentsForItems(keys, QStringLiteral("1"), restricted, statement);
    EXPECT_TRUE(Components(statement).isEmpty());
    EXPECT_FALSE(restricted);
    // Task items keep to their own stand type.
    restricted = false;
    kv::AllowedComponentsForItems(ItemOn({QStringLiteral("L001-M001-C02")}), QStringLiteral("7"), restricted,
                                  statement);
    EXPECT_EQ(Components(statement), QStringList{QStringLiteral("4")});
    EXPECT_TRUE(restricted);
}

} // namespace
