// The production-line tree as a user meets it: the bar's structure, root and validity date driven
// by mouse and keys, a called viewer opened on a node or a position, bad keys, and the rights of a
// user who may not see or change parts of the plant.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvProdLineViewer.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>

using namespace assetstest;

namespace {

// Works the production-line tree through its bar and compares the outcome with keys read straight
// from the database. NodeOf and PositionOf supply the expected keys, ChooseRoot and CloseViewer
// act on the window, and Macro reads the values the viewer offers under a name. The tests open the
// tree either plainly or called with parameters, and then check its root, top nodes and focused
// node. The messages and prompts gathered by the fixture are shared state, so a test that opens
// several viewers clears them before each one.
class ProdLineViewer : public AssetsFixture {
protected:
    // An empty text can be a valid answer, as for :PlatnostSQL without a date condition. The check
    // on GetParamValue therefore tells an empty value from a name the viewer does not answer.
    QString Macro(kv::TfrmProdLineViewer* AViewer, const char* AName) {
        QVariant value;
        EXPECT_TRUE(AViewer->GetParamValue(QString::fromLatin1(AName), value));
        return value.toString();
    }
    // The key of the node itself, which is the same in whichever structure the node appears.
    QString NodeOf(const char* ACode) {
        return Value(
            QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(QLatin1String(ACode)));
    }
    // Takes two steps, from code to node key and from there to the node's row in structure 45001.
    // The result differs from NodeOf for the same code.
    QString PositionOf(const char* ACode) {
        return Value(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID='%1'")
                         .arg(NodeOf(ACode)));
    }
    // Closes the window around the viewer, not just the viewer inside it, then handles the pending
    // events so that the caller goes on after the close has taken effect. A null viewer is
    // accepted.
    void CloseViewer(kv::TfrmProdLineViewer* AViewer) {
        if (AViewer && AViewer->parentWidget()) AViewer->parentWidget()->close();
        QApplication::processEvents();
    }
    // Picks the item of the root combo whose text starts with ACode, as a user does: the list drops
    // down (read again), the arrow keys move to the item and Return takes it.
    void ChooseRoot(kv::TfrmProdLineViewer* AViewer, const char* ACode) {
        kv::TkvRootCombo* combo = AViewer->RootCombo();
        QTest::mouseClick(combo, Qt::LeftButton);
        // The keys below go to the list, so it has to be on screen first. A failed ASSERT leaves
        // only this helper; the calling test runs on with the failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 2000));
        int target = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(QLatin1String(ACode))) target = i;
        ASSERT_GE(target, 0) << ACode;
        QAbstractItemView* list = combo->view();
        // Home gives the count a fixed start whichever root is current: for an item at index 2,
        // Home and two Downs land on it.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::qWait(20);
    }
};

TEST_F(ProdLineViewer, OpensUnderTheDefaultRootAndSwitchesToTheAlternativeStructure) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    EXPECT_TRUE(viewer->IsPrimaryStructure());
    EXPECT_EQ(viewer->TreeRoot().toString(), NodeOf("L001"));
    EXPECT_EQ(TopCodes(viewer), QStringList({"L001-M001", "L001-M002"}));
    EXPECT_TRUE(viewer->RootCombo()->currentText().startsWith(QStringLiteral("L001")));
    EXPECT_FALSE(viewer->RootCombo()->toolTip().isEmpty()) << "the root's long path as its hint";
    Shot(main.get(), QStringLiteral("ProdLineViewer_primary"));

    // The second machine focused, then the other structure chosen from the keyboard: the node
    // stays focused there, the root controls go and the tree takes the alternative style.
    kv::TkvTreeList* tree = viewer->TreeList();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(FocusedCode(viewer), QStringLiteral("L001-M002"));
    // The focus goes back to L001-M001 because that machine is a top node in both structures,
    // while L001-M002 is not among the top nodes of the alternative one.
    QTest::keyClick(tree, Qt::Key_Up);
    ASSERT_EQ(FocusedCode(viewer), QStringLiteral("L001-M001"));
    QComboBox* structure = viewer->StructureCombo();
    structure->setFocus();
    // Down on the closed combo box takes the next entry directly, without opening the list.
    QTest::keyClick(structure, Qt::Key_Down);
    EXPECT_FALSE(viewer->IsPrimaryStructure());
    EXPECT_EQ(structure->currentText(), QStringLiteral("Maintenance areas"));
    EXPECT_FALSE(viewer->RootCombo()->isVisible());
    EXPECT_FALSE(viewer->UpButton()->isVisible());
    // The alternative structure is shown without a chosen root, so the root is null and machines
    // of both lines stand side by side at the top.
    EXPECT_TRUE(viewer->TreeRoot().isNull());
    EXPECT_EQ(TopCodes(viewer), QStringList({"L001-M001", "L002-M001"}));
    EXPECT_EQ(FocusedCode(viewer), QStringLiteral("L001-M001"));
    EXPECT_EQ(Macro(viewer, ":StructID"), QStringLiteral("45002"));
    Shot(main.get(), QStringLiteral("ProdLineViewer_alternative"));

    // The way back has to restore the root controls and the first line's machines, with the focus
    // still on the same node.
    QTest::keyClick(structure, Qt::Key_Up);
    EXPECT_TRUE(viewer->IsPrimaryStructure());
    EXPECT_TRUE(viewer->RootCombo()->isVisible());
    EXPECT_EQ(TopCodes(viewer), QStringList({"L001-M001", "L001-M002"}));
    EXPECT_EQ(FocusedCode(viewer), QStringLiteral("L001-M001"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineViewer, TheRootIsChosenMovedUpAndResetFromTheBar) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    // One action on the bar, with the root and the top nodes expected after it.
    struct Step {
        const char* What;
        std::function<void()> Act;
        const char* Root;
        QStringList Tops;
    };
    // The steps share one viewer and their order matters: the reset proves something only because
    // the step before it moved the root to L002.
    const Step steps[] = {
        {"up from the default root keeps it",
         [&] { QTest::mouseClick(viewer->UpButton(), Qt::LeftButton); },
         "L001",
         {"L001-M001", "L001-M002"}},
        {"the second line chosen in the list",
         [&] { ChooseRoot(viewer, "L002"); },
         "L002",
         {"L002-M001", "L002-M002"}},
        {"back to the default root",
         [&] { QTest::mouseClick(viewer->RootButton(), Qt::LeftButton); },
         "L001",
         {"L001-M001", "L001-M002"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        s.Act();
        EXPECT_EQ(viewer->TreeRoot().toString(), NodeOf(s.Root));
        EXPECT_EQ(TopCodes(viewer), s.Tops);
    }
    // The last step ended on L001, so the second line is chosen again for the picture.
    ChooseRoot(viewer, "L002");
    Shot(main.get(), QStringLiteral("ProdLineViewer_root_L002"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineViewer, TheValidityDateFiltersPositionsAndCanBeSwitchedOff) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    QCheckBox* use = viewer->UseValidityDate();
    QDateEdit* date = viewer->ValidityDateEdit();
    ASSERT_TRUE(use->isVisible()) << "the administrator holds the right to choose the date";
    ASSERT_TRUE(use->isChecked());
    EXPECT_TRUE(Macro(viewer, ":PlatnostSQL").contains(QStringLiteral("BETWEEN e2eFrom AND e2eTo")));

    // Back to a year before the plant's positions start (2003): nothing is valid then.
    date->setFocus();
    // With the year section current, each Down takes off exactly one year.
    date->setCurrentSection(QDateTimeEdit::YearSection);
    // The number of key presses follows from the date shown: a date in 2025 needs 23 to reach
    // 2002.
    const int years = date->date().year() - 2002;
    for (int i = 0; i < years; ++i)
        QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(viewer->GetValidityDate().year(), 2002);
    EXPECT_EQ(viewer->TreeList()->TopCount(), 0);
    Shot(main.get(), QStringLiteral("ProdLineViewer_before_the_plant"));

    // Unchecked: today again, the date edit disabled, no date condition.
    QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(6, use->height() / 2));
    EXPECT_FALSE(use->isChecked());
    EXPECT_EQ(viewer->GetValidityDate(), QDate::currentDate());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_EQ(Macro(viewer, ":PlatnostSQL"), QString());
    EXPECT_EQ(TopCodes(viewer), QStringList({"L001-M001", "L001-M002"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineViewer, ACalledViewerOpensOnTheNodeOrPositionItIsGiven) {
    const QString component = NodeOf("L002-M002-C02");
    // One call of the viewer: the key handed over and the node and root it should open on.
    struct Case {
        const char* What;
        QVariant Key;
        const char* Focused; // empty: the first node
        const char* Root;
    };
    // The first two keys lead to the same component, once as a node and once as its position, and
    // the root moves to its line. The other three match nothing, so the tree opens as usual on its
    // first node under L001.
    const Case cases[] = {
        {"a node key", component, "L002-M002-C02", "L002"},
        {"a position key", PositionOf("L002-M002-C02"), "L002-M002-C02", "L002"},
        {"a key naming nothing", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), "L001-M001", "L001"},
        {"a key with quotes", QStringLiteral("x' OR '1'='1"), "L001-M001", "L001"},
        {"a key that ends a statement", QStringLiteral("'; DELETE FROM EI2EI; --"), "L001-M001", "L001"},
    };
    // Counted before the calls and compared after the last one: a key is to be used as a plain
    // value, and a statement run from its text would show as missing rows.
    const int positions = Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI")).toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Both lists belong to the fixture and would otherwise carry one case's texts into the
        // next.
        messages.clear();
        prompts->texts.clear();
        kv::TkvParams params;
        params.SetValue(QStringLiteral("LocateID"), c.Key);
        params.SetValue(QStringLiteral("ReturnValueFilter"), 1);
        kv::TfrmProdLineViewer* viewer = CallMachineTree(&params);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        EXPECT_TRUE(viewer->IsCalled());
        EXPECT_EQ(FocusedCode(viewer), QString::fromLatin1(c.Focused));
        EXPECT_EQ(viewer->TreeRoot().toString(), NodeOf(c.Root));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        // Only the first case carries the node key, so the picture is taken once.
        if (c.Key == component) Shot(main.get(), QStringLiteral("ProdLineViewer_called_on_a_node"));
        // Each case starts without the window of the one before.
        CloseViewer(viewer);
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI")).toInt(), positions);
}

// A user who is not an administrator: the second line hidden, a machine of the first read-only.
TEST_F(ProdLineViewer, AHiddenSubtreeIsNotShownAndAReadOnlyOneIsMarked) {
    const QString user = kv::App()->GetUserID();
    shelltest::ExecSqlite(db,
                          QStringLiteral("UPDATE _UsersGroups SET usgAdmin=0 WHERE usgID='%1'").arg(user));
    // %2 is the user in both rows, %1 the hidden line and %3 the read-only machine. The rights are
    // in place before the viewer is called.
    shelltest::ExecSqlite(
        db, QStringLiteral(
                "INSERT INTO CatItemRoleRight (crrID,crr_cirId,crr_usgID,crrReadOnly,crrHidden) VALUES "
                "('C0000000000000000000000000000001','%1','%2',0,1),"
                "('C0000000000000000000000000000002','%3','%2',1,0)")
                .arg(NodeOf("L002"), user, NodeOf("L001-M002")));
    kv::TkvParams params;
    // Asks for a component two levels below the hidden line. The right is set on L002 alone, so
    // the refusal shows that it covers the whole subtree.
    params.SetValue(QStringLiteral("LocateID"), NodeOf("L002-M001-C01"));
    kv::TfrmProdLineViewer* viewer = CallMachineTree(&params);
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    // Exactly one prompt is expected, after which the tree still opens on the line the user may
    // see.
    EXPECT_EQ(prompts->texts,
              QStringList{QStringLiteral("You do not have rights to see requested part of Structure.")});
    EXPECT_EQ(TopCodes(viewer), QStringList({"L001-M001", "L001-M002"}));
    // The default of -1 lets the next check catch a missing column, which would otherwise be read
    // as column 0.
    const int readOnly = viewer->RootLevel()->ColumnMap.value(QStringLiteral("isreadonly"), -1);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(viewer->TreeList()->TopNode(0)->Values(readOnly).toInt(), 0);
    EXPECT_EQ(viewer->TreeList()->TopNode(1)->Values(readOnly).toInt(), 1);
    // The hidden line is not offered as a root either.
    kv::TkvRootCombo* combo = viewer->RootCombo();
    // Opening the list makes the combo read its roots again, so the check sees what the user would
    // be offered.
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 2000));
    QStringList roots;
    // The line codes are four characters long, so cutting there leaves the code without the rest
    // of the item's text.
    for (int i = 0; i < combo->count(); ++i)
        roots << combo->itemText(i).left(4);
    EXPECT_EQ(roots, QStringList{QStringLiteral("L001")});
    Shot(main.get(), QStringLiteral("ProdLineViewer_hidden_line"));
    // Closes the list again so that it is not left open when the test ends.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
}

} // namespace
