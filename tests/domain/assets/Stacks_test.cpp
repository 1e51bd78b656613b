// The multi-selection stacks: one window per kind and one owner at a time, siblings and document
// copies, the user's delete, the close by the user, and the node editor saving one node per item.
#include "ProdLineEditFixture.h"

#include "domain/assets/kvCatalogueStack.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvProdLineStack.h"
#include "domain/assets/kvStackItems.h"
#include "platform/data/DataSet.h"

#include <QStatusBar>
#include <QTableWidget>

using namespace editortest;

namespace {

// A form that owns a stack and hears what the window tells it.
class OwnerForm : public QObject, public kv::IkvActionNotify {
public:
    void Notify(const QString& AEvent, QObject*) override { Events << AEvent; }
    QStringList Events;
};

class Stacks : public EditorFixture {
protected:
    void TearDown() override {
        if (kv::TkvMultiSelectionWindow* w = kv::TkvProdLineStack::Window()) w->CloseSilently();
        if (kv::TkvMultiSelectionWindow* w = kv::TkvCatalogueStack::Window()) w->CloseSilently();
        QApplication::processEvents();
        EditorFixture::TearDown();
    }
    static QDateTime Today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }
    static void ShotWindow(QWidget* AWindow, const QString& AName) {
        QApplication::processEvents();
        shelltest::Screenshot(AWindow, AName);
    }
    // Selects the rows as a user does (click, then Ctrl+click) and presses Del.
    static void DeleteRows(kv::TkvMultiSelectionWindow* AWindow, const QList<int>& ARows) {
        QTableWidget* grid = AWindow->Grid();
        for (int i = 0; i < ARows.size(); ++i) {
            const QRect cell = grid->visualRect(grid->model()->index(ARows[i], 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              cell.center());
        }
        QTest::keyClick(grid, Qt::Key_Delete);
    }
};

TEST_F(Stacks, OneWindowPerKindServesOneOwnerUntilItCloses) {
    OwnerForm first, second;
    kv::TkvProdLineStack a(&first, false), b(&second, false);
    const TNode m1 = NodeByCode(QStringLiteral("L001-M001")), m2 = NodeByCode(QStringLiteral("L002-M001"));
    a.AddNode(m1.Item, false, Today());
    a.AddNode(m2.Item, false, Today());
    a.AddNode(m1.Item, false, Today()); // listed already: only focused
    kv::TkvMultiSelectionWindow* window = kv::TkvProdLineStack::Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Multi selection"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(window->FocusedIndex(), 0);
    EXPECT_EQ(window->Footer()->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(window->StatusBar()->currentMessage(), window->Grid()->item(0, 0)->text());
    ShotWindow(window, QStringLiteral("ProdLineStack_two_nodes"));
    // The second owner sees nothing and adds nothing while the first holds the window.
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Item(0), nullptr);
    b.AddNode(m2.Item, false, Today());
    b.Close();
    EXPECT_EQ(a.Count(), 2);
    a.SetModalOwner(&first);
    // The user closes the window: its owner hears it once, after the stacks are empty.
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(first.Events, QStringList{QStringLiteral("canStackClosed")});
    EXPECT_EQ(kv::TkvProdLineStack::Window(), nullptr);
    EXPECT_EQ(a.Count(), 0);
    b.AddNode(m2.Item, false, Today());
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(kv::TkvProdLineStack::CurrentOwner(), &second);
    // A close by the owner tells nobody.
    b.SetModalOwner(&second);
    b.Close();
    EXPECT_TRUE(second.Events.isEmpty());
}

// Siblings come with a main node (bold) and, for a document, each carries its own copy of the
// document row; the user's Del takes a main row with its sub-rows, a sub-row alone, and leaves a
// row in use.
TEST_F(Stacks, SiblingsDocumentsAndTheUsersDelete) {
    const TNode meter = NodeByCode(QStringLiteral("L001-M001-C01")),
                task = NodeByCode(QStringLiteral("L001-M001-C02"));
    // Two catalogue items of their own, the task's below the meter's.
    for (const auto& [node, aggregate] : {std::pair{meter.Item, "MIN"}, std::pair{task.Item, "MAX"}})
        ASSERT_TRUE(kv::DB()->ExecSQL(
            QStringLiteral(
                "UPDATE CatItemRole SET cir_catId=(SELECT %1(catId) FROM CatalogueItem) WHERE cirId=%2")
                .arg(QLatin1String(aggregate), Quoted(node)),
            false, true));
    ASSERT_TRUE(kv::DB()->ExecSQL(
        QStringLiteral(
            "INSERT INTO Cat2Cat (cat2catId,cat2catSuperior_catId,cat2catInferior_catId) SELECT 9001,"
            "M.cir_catId,T.cir_catId FROM CatItemRole M,CatItemRole T WHERE M.cirId=%1 AND T.cirId=%2")
            .arg(Quoted(meter.Item), Quoted(task.Item)),
        false, true));
    const QString document =
        Sql(QStringLiteral("SELECT TOP 1 trId FROM Transactions WHERE tr_cirId=%1 ORDER BY trId")
                .arg(Quoted(meter.Item)));
    ASSERT_FALSE(document.isEmpty()) << "the plant has documents on its meters";
    OwnerForm owner;
    kv::TkvProdLineStack stack(&owner, true);
    stack.AddTransaction(document, true);
    stack.AddTransaction(document, true); // listed already
    stack.AddNode(NodeByCode(QStringLiteral("L002-M001")).Item, true, Today());
    kv::TkvMultiSelectionWindow* window = kv::TkvProdLineStack::Window();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < stack.Count(); ++i)
        ASSERT_EQ(stack.Count(), 3);
    kv::TkvProdLineItem* main = stack.NodeItem(0);
    kv::TkvProdLineItem* sibling = stack.NodeItem(1);
    EXPECT_TRUE(main->IsMain);
    EXPECT_EQ(main->CirId, meter.Item);
    EXPECT_EQ(main->TrId.toString(), document);
    ASSERT_TRUE(main->TranCopy && main->TranCopy->isActive());
    EXPECT_EQ(main->TranCopy->fieldByName(QStringLiteral("tr_cirId")).asString().trimmed(), meter.Item);
    EXPECT_FALSE(sibling->IsMain);
    EXPECT_EQ(sibling->CirId, task.Item);
    EXPECT_EQ(sibling->MainItem, main);
    ASSERT_TRUE(sibling->TranCopy && sibling->TranCopy->isActive());
    EXPECT_NE(sibling->TranCopy.get(), main->TranCopy.get());
    EXPECT_TRUE(window->Grid()->item(0, 0)->font().bold());
    EXPECT_FALSE(window->Grid()->item(1, 0)->font().bold());
    EXPECT_TRUE(window->Grid()->isColumnHidden(1)) << "no norm column";
    ShotWindow(window, QStringLiteral("ProdLineStack_siblings"));

    // A sub-row alone, then the main row with what follows it; a row in use stays.
    stack.NodeItem(2)->InUse = true;
    DeleteRows(window, {1});
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_TRUE(stack.NodeItem(0)->IsMain);
    DeleteRows(window, {0, 1});
    ASSERT_EQ(stack.Count(), 1);
    EXPECT_TRUE(stack.NodeItem(0)->InUse);
    EXPECT_EQ(window->Footer()->item(0, 0)->text(), QStringLiteral("1"));
    // Delete(0) of the owner removes exactly that row.
    stack.Delete(0);
    EXPECT_EQ(stack.Count(), 0);
}

// A stack whose owner form goes frees the window: the next form finds the kind free.
TEST_F(Stacks, AGoneOwnerFreesTheWindow) {
    auto owner = std::make_unique<OwnerForm>();
    kv::TkvCatalogueStack stack(owner.get());
    const QString item = Sql(QStringLiteral("SELECT TOP 1 catId FROM CatalogueItem ORDER BY catUserCode"));
    stack.Add(item);
    ASSERT_NE(kv::TkvCatalogueStack::Window(), nullptr);
    owner.reset();
    QApplication::processEvents();
    EXPECT_EQ(kv::TkvCatalogueStack::Window(), nullptr);
    OwnerForm next;
    kv::TkvCatalogueStack other(&next);
    other.Add(item);
    EXPECT_EQ(other.Count(), 1);
}

// Catalogue items picked for a new node: saving makes one node per item below the same parent,
// each with its own item, names and code; the stack's window closes and the host reads its level
// again. Parents picked for a new node: one node below each, all with the same values.
TEST_F(Stacks, TheEditorSavesOneNodePerStackItem) {
    kv::TfrmProdLineEdit* form = MakeEditor();
    ASSERT_NE(form, nullptr);
    const TNode machine = NodeByCode(QStringLiteral("L002-M002"));
    auto params = Params(machine.Position);
    params->SetValue(QStringLiteral("ChildNew"), true);
    ASSERT_TRUE(form->NewRecord(params.get()));
    form->PositionData()->fieldByName(QStringLiteral("cir_ccId")).setValue(3);
    QStringList items;
    std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(
        QStringLiteral("SELECT TOP 3 catId FROM CatalogueItem ORDER BY catUserCode DESC"), false, true));
    ds->open();
    for (; !ds->eof(); ds->next())
        items << ds->fieldByName(QStringLiteral("catId")).asString().trimmed();
    for (const QString& item : items)
        form->CatalogueStack()->Add(item); // as the catalogue list returns each pick
    ASSERT_EQ(form->CatalogueStack()->Count(), 3);
    ShotWindow(kv::TkvCatalogueStack::Window(), QStringLiteral("CatalogueStack_three_items"));
    Shot(QStringLiteral("ProdLineEdit_3_catalogue_stack"));
    kv::TkvSaveInfo info;
    form->SaveRecord(&info);
    EXPECT_FALSE(info.Failed) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(info.RequeryList);
    EXPECT_EQ(kv::TkvCatalogueStack::Window(), nullptr);
    for (const QString& item : items) {
        SCOPED_TRACE(item.toStdString());
        const QString node =
            Sql(QStringLiteral("SELECT C.cirId FROM CatItemRole C INNER JOIN EI2EI ON e2e_eitID=cirId "
                               "WHERE cir_catId=%1 AND e2eParent_e2eID=%2")
                    .arg(Quoted(item), Quoted(machine.Position)));
        ASSERT_FALSE(node.isEmpty());
        EXPECT_EQ(Sql(QStringLiteral(
                          "SELECT lntShortText FROM _LangText WHERE lnt_obtID=112 AND lntObjectID=%1 AND "
                          "lnt_lngID=%2")
                          .arg(Quoted(node))
                          .arg(kv::App()->GetLangID())),
                  Sql(QStringLiteral(
                          "SELECT lntShortText FROM _LangText WHERE lnt_obtID=101 AND lntObjectID=%1 AND "
                          "lnt_lngID=%2")
                          .arg(Quoted(item))
                          .arg(kv::App()->GetLangID())));
    }
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(DISTINCT cirCode) FROM CatItemRole WHERE cirCode LIKE 'NC%'")), 3);

    // Parents picked in a tree: one node below each.
    OwnerForm viewer;
    kv::TkvProdLineStack parents(&viewer, false);
    const TNode p1 = NodeByCode(QStringLiteral("L001-M002")), p2 = NodeByCode(QStringLiteral("L002-M001"));
    parents.AddNode(p1.Item, false, Today());
    parents.AddNode(p2.Item, false, Today());
    auto stackParams = Params(p1.Position);
    stackParams->SetValue(QStringLiteral("ChildNew"), true);
    stackParams->SetObject(QStringLiteral("LinkContainer"), &parents);
    ASSERT_TRUE(form->NewRecord(stackParams.get()));
    form->PositionData()->fieldByName(QStringLiteral("cir_ccId")).setValue(3);
    Type(form, QStringLiteral("lntShortText"), QStringLiteral("Guard"));
    kv::TkvSaveInfo parentInfo;
    form->SaveRecord(&parentInfo);
    EXPECT_FALSE(parentInfo.Failed) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(parentInfo.RequeryList);
    EXPECT_EQ(parents.Count(), 0);
    for (const TNode& parent : {p1, p2})
        EXPECT_EQ(
            Count(QStringLiteral(
                      "SELECT COUNT(*) FROM EI2EI INNER JOIN _LangText ON lntObjectID=e2e_eitID AND "
                      "lnt_obtID=112 WHERE e2eParent_e2eID=%1 AND lntShortText='Guard' AND lnt_lngID=%2")
                      .arg(Quoted(parent.Position))
                      .arg(kv::App()->GetLangID())),
            1)
            << parent.Position.toStdString();
}

} // namespace
