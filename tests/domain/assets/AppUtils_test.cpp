// The code regeneration window as the administrator uses it: a button pressed, the question
// answered; catalogue codes and node codes drawn anew from their registers in one transaction.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvAppUtils.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <tuple>

using namespace assetstest;

namespace {

class AppUtils : public AssetsFixture {
protected:
    kv::TfrmAppUtils* Open() {
        // Through its entry of the Administration menu, as the administrator opens it.
        shelltest::ClickMenuPath(main->MainMenu(),
                                 {QStringLiteral("actAdministrationMenu"), QStringLiteral("actAppUtils")});
        QTest::qWait(20);
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* form = qobject_cast<kv::TfrmAppUtils*>(window->widget())) {
                shelltest::ResizeWindow(window, 520, 220);
                return form;
            }
        return nullptr;
    }
    void Exec(const QString& ASql) { EXPECT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    // Whether the unique index over the catalogue codes stands: a second item with a code in use is
    // refused.
    bool CodesUnique() {
        kv::DB()->BeginTransaction();
        const bool written = kv::DB()->ExecSQL(
            QStringLiteral(
                "UPDATE CatalogueItem SET catUserCode=(SELECT MIN(catUserCode) FROM CatalogueItem) "
                "WHERE catId=(SELECT MAX(catId) FROM CatalogueItem)"),
            true, false);
        kv::DB()->RollbackTransaction();
        return !written;
    }
    QString Codes() {
        return Column(QStringLiteral("SELECT COALESCE(catUserCode,'-') FROM CatalogueItem ORDER BY catId"))
            .join(u',');
    }
    QString Registers() {
        return Column(QStringLiteral("SELECT COALESCE(cat_nrgId,'-') FROM CatalogueItem ORDER BY catId"))
            .join(u',');
    }
};

// Catalogue codes: renewed after a Yes; untouched after a No, when a row has no register to draw
// from (those rows listed), and when the run fails on its way (the index stands again).
TEST_F(AppUtils, CatalogueCodesAreRenewedInOneTransactionOrNotAtAll) {
    struct Case {
        const char* What;
        const char* Setup; // run before the button is pressed
        const char* Undo;  // run after the case
        int Answer;
        bool Renewed;
        const char* Message; // a text of the prompt that tells why nothing changed
        const char* Shot;
    };
    // Items without a register take the default one of their default component.
    const Case cases[] = {
        {"the user says No", "", "", kv::mrNo, false, "", nullptr},
        {"an item's component has no register",
         "UPDATE CatalogueItem SET cat_nrgId=NULL,catDefault_ccId=5 WHERE catId=(SELECT MIN(catId) FROM "
         "CatalogueItem WHERE cat_cistId=1)",
         "UPDATE CatalogueItem SET catDefault_ccId=3 WHERE catDefault_ccId=5", kv::mrYes, false,
         "no default register", "frmAppUtils_no_register"},
        {"two registers hand out the same codes",
         "UPDATE CatalogueItem SET cat_nrgId=NULL,catDefault_ccId=4 WHERE catId IN(SELECT TOP 5 catId FROM "
         "CatalogueItem WHERE cat_cistId=1 ORDER BY catId DESC);UPDATE _NumReg SET nrgPrefix='CAT' WHERE "
         "nrgPrefix='TSK'",
         "UPDATE CatalogueItem SET catDefault_ccId=3 WHERE cat_cistId=1;UPDATE _NumReg SET nrgPrefix='TSK' "
         "WHERE nrgID=(SELECT MAX(nrgID) FROM _NumReg WHERE nrgPrefix='CAT' AND nrgDecompValInt=4)",
         kv::mrYes, false, "Codes were not generated", "frmAppUtils_rolled_back"},
        {"a database made without the unique index", "DROP INDEX CatalogueItem.IX_CatalogueItemCatUserCode",
         "", kv::mrYes, true, "", nullptr},
        {"every item has a register", "", "", kv::mrYes, true, "", "frmAppUtils_renewed"},
    };
    // Codes that are not the registers' own, so that a renewal shows.
    Exec(QStringLiteral("UPDATE CatalogueItem SET catUserCode='X'+catUserCode"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (*c.Setup) Exec(QString::fromLatin1(c.Setup));
        kv::DB()->GetDocNumReg()->ClearCache();
        const QString codes = Codes(), registers = Registers();
        kv::TfrmAppUtils* form = Open();
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString()
                                 << prompts->texts.join(u'|').toStdString();
        prompts->texts.clear();
        prompts->answer = c.Answer;
        QTest::mouseClick(form->btnGenerateCatUserCodes, Qt::LeftButton);
        QTest::qWait(20);
        ASSERT_FALSE(prompts->texts.isEmpty());
        EXPECT_TRUE(prompts->texts.first().contains(QStringLiteral("CatalogueItem"))) << "asked first";
        if (*c.Message) {
            EXPECT_TRUE(prompts->texts.join(u'|').contains(QLatin1String(c.Message), Qt::CaseInsensitive))
                << prompts->texts.join(u'|').toStdString();
        }
        if (c.Renewed) {
            // Spare parts (component 3) and tasks (component 4), each kind from its own register.
            for (const auto& [component, prefix, count] :
                 {std::tuple{3, "CAT", 20}, std::tuple{4, "TSK", 10}}) {
                SCOPED_TRACE(prefix);
                QStringList expected;
                for (int i = 1; i <= count; ++i)
                    expected
                        << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 7, 10, QLatin1Char('0'));
                const QString where =
                    QStringLiteral(" FROM CatalogueItem WHERE catDefault_ccId=%1").arg(component);
                EXPECT_EQ(Column(QStringLiteral("SELECT catUserCode") + where +
                                 QStringLiteral(" ORDER BY catUserCode")),
                          expected)
                    << "every item numbered from its register";
                const QString reg = Value(QStringLiteral("SELECT nrgID FROM _NumReg WHERE nrgPrefix='%1' AND "
                                                         "nrgDecompValInt=%2")
                                              .arg(QLatin1String(prefix))
                                              .arg(component));
                EXPECT_EQ(Column(QStringLiteral("SELECT cat_nrgId") + where), QStringList(count, reg));
            }
            EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")), QStringLiteral("30"));
        } else {
            EXPECT_EQ(Codes(), codes);
            EXPECT_EQ(Registers(), registers);
        }
        EXPECT_TRUE(CodesUnique()) << "the unique index stands";
        if (c.Shot) Shot(main.get(), QString::fromLatin1(c.Shot));
        if (*c.Undo) Exec(QString::fromLatin1(c.Undo));
        form->parentWidget()->close();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Node codes of one component type: the type's nodes lose their register and are numbered from the
// type's default one; any other node without a code is numbered too, every other code stays. Then
// the run over all nodes numbers each from its type's register.
TEST_F(AppUtils, NodeCodesAreRenewedForOneComponentTypeOrForAll) {
    const QString kNodeCodes = QStringLiteral("SELECT cirCode FROM CatItemRole INNER JOIN EI2EI ON "
                                              "e2e_eitID=cirId AND e2e_esuID=45001 WHERE cir_ccId=%1 "
                                              "ORDER BY cirCode");
    // A component with a machine's register, a line without a code.
    Exec(QStringLiteral(
        "UPDATE CatItemRole SET cir_nrgId=(SELECT nrgID FROM _NumReg WHERE nrgPrefix='NM') WHERE "
        "cirId=(SELECT MIN(cirId) FROM CatItemRole WHERE cir_ccId=3)"));
    Exec(QStringLiteral("UPDATE CatItemRole SET cirCode=NULL WHERE cirCode='L002'"));
    const QStringList machines = Column(kNodeCodes.arg(2));
    const int components = Column(kNodeCodes.arg(3)).size();
    ASSERT_GT(components, 1);
    kv::TfrmAppUtils* form = Open();
    ASSERT_NE(form, nullptr);
    // The type is picked from the drop-down list.
    QTest::mouseClick(form->edCCId->findChild<QToolButton*>(), Qt::LeftButton);
    ASSERT_TRUE(form->edCCId->IsDroppedDown());
    QTableView* list = form->edCCId->ListView();
    QModelIndex comp;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->model()->index(r, c).data().toString() == QStringLiteral("COMP"))
                comp = list->model()->index(r, c);
    ASSERT_TRUE(comp.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(comp).center());
    EXPECT_EQ(form->edCCId->EditValue().toInt(), 3);
    Shot(main.get(), QStringLiteral("frmAppUtils_component"));
    prompts->answer = kv::mrYes;
    QTest::mouseClick(form->btnGenerateCatItemRoleCodesForCC, Qt::LeftButton);
    QTest::qWait(20);
    QStringList expected;
    for (int i = 1; i <= components; ++i)
        expected << QStringLiteral("NC%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(Column(kNodeCodes.arg(3)), expected) << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cir_ccId=3 AND cir_nrgId<>(SELECT nrgID "
                             "FROM _NumReg WHERE nrgPrefix='NC')")),
        QStringLiteral("0"))
        << "the type's nodes took its default register";
    EXPECT_EQ(Column(kNodeCodes.arg(2)), machines) << "other codes stay";
    EXPECT_EQ(Column(kNodeCodes.arg(1)).first(), QStringLiteral("L001"));
    EXPECT_TRUE(Column(kNodeCodes.arg(1)).contains(QStringLiteral("NL0001")))
        << "a node without a code is numbered";

    QTest::mouseClick(form->btnGenerateCatItemRoleCodes, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(Column(kNodeCodes.arg(2)).first(), QStringLiteral("NM0001"))
        << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cirCode IS NULL")),
              QStringLiteral("0"));
    Shot(main.get(), QStringLiteral("frmAppUtils_nodes"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
