// The machinery tree as a picker and its own commands, driven as a user does: which node a called
// tree may hand back, several nodes into the caller's link container, the own link container of
// one component type, and the cascade delete with its question (and a delete the database refuses).
#include "tests/domain/assets/ProdLineCommandsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvProdLineStack.h"
#include "domain/assets/kvProdLineViewer.h"
#include "domain/assets/kvStackItems.h"

#include <QTest>

using namespace assetstest;

namespace {

class ProdLineCommands : public ProdLineCommandsFixture {};

// The tiny plant: lines hold machines (downtime nodes), machines a component and a task.
TEST_F(ProdLineCommands, ACalledTreeReturnsOnlyTheNodesItsFilterAllows) {
    struct Case {
        const char* What;
        QVariant Filter; // "ReturnValueFilter"; invalid: absent
        bool Machine, Component, Task;
    };
    // The three cases differ in the component and the machine: filter 1 lets both back, filter 2
    // only the machine, and no filter neither.
    const Case cases[] = {
        {"no filter: tasks only", QVariant(), false, false, true},
        {"filter 1: every node", 1, true, true, true},
        {"filter 2: downtime nodes that are no task", 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PickerCaller caller;
        kv::TkvParams params;
        // Set only when the case has a filter, because the first case is about the parameter being
        // absent, not about an empty value.
        if (c.Filter.isValid()) params.SetValue(QStringLiteral("ReturnValueFilter"), c.Filter);
        kv::TfrmProdLineViewer* viewer = CallPicker(&caller, &params);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        const std::pair<const char*, bool> nodes[] = {
            {"L001-M001", c.Machine}, {"L001-M001-C01", c.Component}, {"L001-M001-C02", c.Task}};
        for (const auto& [code, allowed] : nodes) {
            ClickNode(viewer, QString::fromLatin1(code));
            // One viewer serves all three nodes, so the command has to change with each click.
            // With filter 2 it goes from enabled on the machine to disabled on the component and
            // the task.
            EXPECT_EQ(Enabled(viewer, "actReturnValue"), allowed) << code;
            // Without "MultiReturnAllowed" the several-node return is not offered.
            EXPECT_FALSE(Shown(viewer, "actReturnValues"));
            EXPECT_FALSE(Enabled(viewer, "actCascadeDelete")) << "a called tree never cascades";
        }
        // The case is recognised by the start of its text, so rewording What also means changing
        // this condition.
        if (QString::fromLatin1(c.What).startsWith(QLatin1String("filter 2"))) {
            ClickNode(viewer, QStringLiteral("L001-M001"));
            Shot(main.get(), QStringLiteral("ProdLineViewer_picker_downtime"));
        }
        // The last allowed node goes back to the caller as a node key, and the tree closes.
        const char* last = c.Task ? "L001-M001-C02" : "L001-M001";
        // The loop above ended on the task. For filter 2 this click moves back to the machine, as
        // the command would be disabled otherwise.
        ClickNode(viewer, QString::fromLatin1(last));
        // A QPointer becomes null when its object is destroyed, so it can still be asked after the
        // return, when the plain viewer pointer may no longer be used. The wait below gives a
        // deferred deletion time to run.
        QPointer<kv::TfrmProdLineViewer> alive(viewer);
        ASSERT_NO_FATAL_FAILURE(Click(viewer, "actReturnValue"));
        QTest::qWait(20);
        // The name is the tree's own key field, not the wor_cirId that CallPicker sets as the
        // caller's field. Comparing whole lists also proves that the caller was told once.
        EXPECT_EQ(caller.Returned, QStringList{QStringLiteral("cirId=") + NodeOf(QString::fromLatin1(last))});
        EXPECT_TRUE(alive.isNull());
        // Reached only after the expectation above has failed; it keeps the leftover tree out of
        // the next case.
        if (alive) CloseViewer(alive);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineCommands, SeveralNodesGoIntoTheCallersLinkContainer) {
    struct Case {
        const char* What;
        QVariant Filter;
        const char* TranType;
        QStringList Picked; // clicked, the first plainly, the others with Ctrl
        QStringList Stacked;
    };
    // The last two cases pick the same machines with the same TranType and differ only in the
    // filter, so none against both stacked is the filter's doing.
    const Case cases[] = {
        {"two tasks",
         QVariant(),
         "302001",
         {"L001-M001-C02", "L001-M002-C02"},
         {"L001-M001-C02", "L001-M002-C02"}},
        {"machines are skipped when only tasks count", QVariant(), "302001", {"L001-M001", "L001-M002"}, {}},
        {"any node with filter 1", 1, "302001", {"L001-M001", "L001-M002"}, {"L001-M001", "L001-M002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PickerCaller caller;
        // Declared after the caller, whose address it takes, and so destroyed before it.
        kv::TkvProdLineStack links(&caller, false);
        kv::TkvParams params;
        if (c.Filter.isValid()) params.SetValue(QStringLiteral("ReturnValueFilter"), c.Filter);
        // Without this parameter the several-node return is not shown at all, as the first test
        // checks.
        params.SetValue(QStringLiteral("MultiReturnAllowed"), true);
        params.SetValue(QStringLiteral("TranType"), QString::fromLatin1(c.TranType));
        params.SetObject(QStringLiteral("LinkContainer"), &links);
        kv::TfrmProdLineViewer* viewer = CallPicker(&caller, &params);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        // The machines are opened first, so that the picking clicks are the last ones.
        for (const QString& code : c.Picked)
            ClickNode(viewer, code);
        // The first pass may have clicked parents plainly, which drops earlier picks. By now every
        // parent is open, so the plain click starts a new selection of one and the Ctrl click
        // makes it two.
        for (int i = 0; i < c.Picked.size(); ++i)
            ClickNode(viewer, c.Picked[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        // Checked before the command is used, so that a wrong result below cannot come from a
        // selection that was never made.
        EXPECT_EQ(viewer->TreeList()->SelectedNodes().size(), c.Picked.size());
        ASSERT_TRUE(Shown(viewer, "actReturnValues"));
        // Nothing to hand back leaves the command disabled: the click does nothing then.
        const bool any = Enabled(viewer, "actReturnValues");
        // Reads as an implication: when the several-node return is disabled, the single return
        // must be disabled too. When it is enabled, nothing is asked of the single one.
        EXPECT_TRUE(any || !Enabled(viewer, "actReturnValue"));
        ASSERT_NO_FATAL_FAILURE(Click(viewer, "actReturnValues", shelltest::TClickWhen::EvenDisabled));
        // Works in one direction only: a disabled command needs an empty expectation. A command
        // that is enabled yet stacks the wrong nodes is caught by the comparison below.
        if (!any) {
            EXPECT_TRUE(c.Stacked.isEmpty());
        }
        QStringList stacked;
        // Keys are turned back into codes in the container's order, so the comparison covers the
        // order of picking as well as the content.
        for (int i = 0; i < links.Count(); ++i)
            stacked << Value(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId='%1'")
                                 .arg(links.NodeItem(i)->CirId));
        EXPECT_EQ(stacked, c.Stacked);
        // Only the filter 1 case has both a filter and stacked nodes, so each picture is taken
        // once.
        if (!c.Stacked.isEmpty() && c.Filter.isValid()) {
            Shot(main.get(), QStringLiteral("ProdLineViewer_picker_multi_return"));
            Shot(kv::TkvProdLineStack::Window(), QStringLiteral("ProdLineStack_caller_link_container"));
        }
        // Both windows are closed inside the loop, so the next case starts with neither a link
        // window nor a tree.
        links.Close();
        CloseViewer(viewer);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A report takes a node's siblings along when the parent's item lists their items as inferior; a
// sibling whose position ends today still counts, and a container left with one row is closed.
TEST_F(ProdLineCommands, AReportsNodeTakesItsSiblingsOnTheLastDayOfTheirPositions) {
    const QString component = NodeOf(QStringLiteral("L001-M001-C01"));
    const QString task = NodeOf(QStringLiteral("L001-M001-C02"));
    const QString item =
        Value(QStringLiteral("SELECT cir_catId FROM CatItemRole WHERE cirId='%1'").arg(component));
    // Any item other than the component's will do; the smallest key makes the choice repeatable.
    const QString other =
        Value(QStringLiteral("SELECT MIN(catId) FROM CatalogueItem WHERE catId<>'%1'").arg(item));
    ASSERT_FALSE(item.isEmpty());
    // This is midnight at the start of today, so a comparison with the current time would already
    // count the position as ended. Only a comparison by day keeps it.
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000");
    // Gives the task an item of its own, so that a Cat2Cat row can name the task's item without
    // also naming the component's.
    shelltest::ExecSqlite(
        db, QStringLiteral("UPDATE CatItemRole SET cir_catId='%1' WHERE cirId='%2'").arg(other, task));
    shelltest::ExecSqlite(
        db, QStringLiteral("UPDATE EI2EI SET e2eTo='%1' WHERE e2e_eitId='%2'").arg(today, task));
    struct Case {
        const char* What;
        const char* TranType;
        const char* Inferior; // the item Cat2Cat lists under the component's item
        QStringList Stacked;  // the caller's link container once the node is returned
    };
    // In the second case the row names the task's item, the task joins the component and two rows
    // stay. In the third it names the component's own item, the task stays out, and the single row
    // left closes the container.
    const Case cases[] = {
        {"an order takes the node alone", "302001", "task", {}},
        {"a report takes it with the sibling ending today",
         "303001",
         "task",
         {"L001-M001-C01", "L001-M001-C02"}},
        {"a report left with its own node closes the container", "303001", "self", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The table is emptied so that the one row inserted next, with the same id in each case,
        // is the only rule in force.
        shelltest::ExecSqlite(db, QStringLiteral("DELETE FROM Cat2Cat"));
        // qstrcmp gives 0 for equal strings, so "task" puts the other item in the inferior column
        // and "self" repeats the component's item.
        shelltest::ExecSqlite(db, QStringLiteral("INSERT INTO Cat2Cat (cat2catId,cat2catSuperior_catId,"
                                                 "cat2catInferior_catId) VALUES (1,'%1','%2')")
                                      .arg(item, qstrcmp(c.Inferior, "task") == 0 ? other : item));
        PickerCaller caller;
        kv::TkvProdLineStack links(&caller, false);
        kv::TkvParams params;
        // A component may only be handed back with filter 1. MultiReturnAllowed is left out on
        // purpose of the case: the siblings have to come along with a single return.
        params.SetValue(QStringLiteral("ReturnValueFilter"), 1);
        params.SetValue(QStringLiteral("TranType"), QString::fromLatin1(c.TranType));
        params.SetObject(QStringLiteral("LinkContainer"), &links);
        kv::TfrmProdLineViewer* viewer = CallPicker(&caller, &params);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        ClickNode(viewer, QStringLiteral("L001-M001-C01"));
        ASSERT_NO_FATAL_FAILURE(Click(viewer, "actReturnValue"));
        QTest::qWait(20);
        // The caller is told of the clicked node alone in all three cases; a sibling reaches it
        // only through the link container.
        EXPECT_EQ(caller.Returned, QStringList{QStringLiteral("cirId=") + component});
        QStringList stacked;
        for (int i = 0; i < links.Count(); ++i)
            stacked << Value(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId='%1'")
                                 .arg(links.NodeItem(i)->CirId));
        EXPECT_EQ(stacked, c.Stacked);
        // Checks both directions: the window is open when rows are expected and gone when none
        // are.
        EXPECT_EQ(kv::TkvProdLineStack::Window() != nullptr, !c.Stacked.isEmpty());
        if (!c.Stacked.isEmpty())
            Shot(kv::TkvProdLineStack::Window(), QStringLiteral("ProdLineStack_report_siblings"));
        // No viewer is closed here, because the single return has already closed the tree.
        links.Close();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Follows one container from one machine to two, asking after each click which commands are left.
// The order matters, as each step relies on what the container holds by then.
TEST_F(ProdLineCommands, TheOwnLinkContainerKeepsOneComponentTypeAndNarrowsTheCommands) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    ClickNode(viewer, QStringLiteral("L001-M001"));
    // The state before anything is linked: both commands are enabled here, so finding them
    // disabled below is the container's effect.
    EXPECT_TRUE(Enabled(viewer, "actNew"));
    EXPECT_TRUE(Enabled(viewer, "actCascadeDelete"));
    ASSERT_TRUE(Enabled(viewer, "actAddToLinkContainer"));
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actAddToLinkContainer"));
    ASSERT_NE(viewer->OwnLinkContainer(), nullptr);
    EXPECT_EQ(viewer->OwnLinkContainer()->Count(), 1);
    // While it holds a machine, only machines join it and only machines take new children.
    struct Case {
        const char* Code;
        bool SameType;
    };
    const Case cases[] = {{"L001-M002", true}, {"L001-M001-C01", false}, {"L001-M001-C02", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        ClickNode(viewer, QString::fromLatin1(c.Code));
        EXPECT_EQ(Enabled(viewer, "actAddToLinkContainer"), c.SameType);
        EXPECT_EQ(Enabled(viewer, "actNewChild"), c.SameType);
        // These two stay disabled on the second machine as well, so they depend on the container
        // holding something and not on the type of the focused node.
        EXPECT_FALSE(Enabled(viewer, "actNew"));
        EXPECT_FALSE(Enabled(viewer, "actCascadeDelete"));
    }
    // A component of another type cannot be added: the click on the disabled command does nothing.
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actAddToLinkContainer", shelltest::TClickWhen::EvenDisabled));
    // The loop ended on L001-M001-C02, a task, so the click met a disabled command and the count
    // stays at 1.
    EXPECT_EQ(viewer->OwnLinkContainer()->Count(), 1);
    ClickNode(viewer, QStringLiteral("L001-M002"));
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actAddToLinkContainer"));
    // A second machine does get in, which shows that the refusal above was about the type and not
    // about the number of nodes.
    EXPECT_EQ(viewer->OwnLinkContainer()->Count(), 2);
    Shot(main.get(), QStringLiteral("ProdLineViewer_own_link_container"));
    Shot(kv::TkvProdLineStack::Window(), QStringLiteral("ProdLineStack_own_link_container"));
    // The node editor gets the container while it holds nodes.
    kv::TkvParams params;
    // Asks the viewer for the parameters directly, without opening an editor. The object must be
    // the very container, compared by pointer.
    viewer->GetNewRecordParams(&params, true);
    EXPECT_EQ(params.GetObject(QStringLiteral("LinkContainer")), viewer->OwnLinkContainer());
    EXPECT_FALSE(params.GetValue(QStringLiteral("CascadeDelete")).toBool());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// On the edit sheet the tree's commands act on the node the sheet shows: Add to links there adds
// that node.
TEST_F(ProdLineCommands, AddToLinksOnTheEditSheetTakesTheNodeItShows) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    ClickNode(viewer, QStringLiteral("L001-M002"));
    QTest::keyClick(viewer->TreeList(), Qt::Key_Return);
    QTest::qWait(20);
    // Without the sheet the command would act on the node focused in the list, which is the same
    // one, and the test would prove nothing about the sheet.
    ASSERT_TRUE(viewer->IsEditSheetShown());
    ASSERT_TRUE(Enabled(viewer, "actAddToLinkContainer"));
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actAddToLinkContainer"));
    ASSERT_NE(viewer->OwnLinkContainer(), nullptr);
    ASSERT_EQ(viewer->OwnLinkContainer()->Count(), 1);
    EXPECT_EQ(viewer->OwnLinkContainer()->NodeItem(0)->CirId, NodeOf(QStringLiteral("L001-M002")));
    Shot(main.get(), QStringLiteral("ProdLineViewer_edit_sheet_add_to_links"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ProdLineCommands, CascadeDeleteAsksAndTakesTheSubtreesInOneTransaction) {
    // The keys are fetched up front, because the codes can no longer be looked up once the rows
    // are deleted.
    const QStringList machine = {NodeOf(QStringLiteral("L001-M001")), NodeOf(QStringLiteral("L001-M001-C01")),
                                 NodeOf(QStringLiteral("L001-M001-C02"))};
    const QString inList = QStringLiteral("('%1')").arg(machine.join(QStringLiteral("','")));
    const int nodes = Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    const QString positionsSql =
        QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_eitId IN %1").arg(inList);
    const int positions = Count(positionsSql);
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    struct Case {
        const char* What;
        kv::TModalResult Answer;
        QStringList Selected;
        int Gone; // nodes deleted
    };
    // The order counts: No has to leave everything in place, since Yes then uses the same machine
    // and the same starting counts.
    const Case cases[] = {
        {"No deletes nothing", kv::mrNo, {"L001-M001"}, 0},
        {"Yes takes the machine with its component and task", kv::mrYes, {"L001-M001"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompts->texts.clear();
        // The answer must be set before the click, because the question is asked while the command
        // runs. Clearing the texts makes the first one this case's question.
        prompts->answer = c.Answer;
        for (int i = 0; i < c.Selected.size(); ++i)
            ClickNode(viewer, c.Selected[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_TRUE(Enabled(viewer, "actCascadeDelete"));
        ASSERT_NO_FATAL_FAILURE(Click(viewer, "actCascadeDelete"));
        QTest::qWait(20);
        ASSERT_FALSE(prompts->texts.isEmpty());
        // The start of the text is compared letter for letter, so it has to be spelled exactly as
        // the program shows it.
        EXPECT_TRUE(prompts->texts.first().startsWith(QStringLiteral(
            "You are about to delete selected records and all documets that references them.")));
        // Yes must lower the total by exactly 3, the machine, its component and its task, so a
        // node lost elsewhere would show here too.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), nodes - c.Gone);
        EXPECT_EQ(Count(positionsSql), c.Gone ? 0 : positions);
        // The cascade mark must be off again after either answer, or it would carry over to the
        // next command.
        EXPECT_FALSE(viewer->IsCascadeDelete());
    }
    // The deleted machine has left the tree without the test reopening it.
    EXPECT_EQ(TopCodes(viewer), QStringList{QStringLiteral("L001-M002")});
    Shot(main.get(), QStringLiteral("ProdLineViewer_cascade_deleted"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// One node of the selection cannot go (the database refuses it): nothing of any selected subtree
// goes, the user reads one message that names the cause, and the tree shows what it showed.
TEST_F(ProdLineCommands, ACascadeDeleteTheDatabaseRefusesLeavesEverythingAndSaysSoOnce) {
    // In SQLite, ABORT undoes only the failing statement and leaves the transaction open with its
    // earlier changes. Rows deleted before the task therefore come back only if the delete rolls
    // back as a whole.
    shelltest::ExecSqlite(db, QStringLiteral("CREATE TRIGGER KeepTask BEFORE DELETE ON CatItemRole WHEN "
                                             "old.cirCode='L001-M001-C02' BEGIN SELECT RAISE(ABORT,'the task "
                                             "is kept by the plant'); END"));
    const QStringList tables = {"CatItemRole",      "EntityItem",  "EI2EI",
                                "EntityReferences", "_LangText",   "Res2CatItemRole",
                                "CirFrequency",     "TranMeasure", "Transactions"};
    // Each entry carries its table's name, as in "EI2EI=12", so a failed comparison tells where
    // rows went missing. Only row counts are compared, not the values in the rows.
    const auto counts = [&] {
        QStringList values;
        for (const QString& table : tables)
            values << table + QLatin1Char('=') + Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return values;
    };
    const QStringList before = counts();
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    const QStringList tops = TopCodes(viewer);
    // Both machines must be there at the start, so that the later comparison with tops cannot pass
    // on an empty tree.
    ASSERT_EQ(tops, QStringList({"L001-M001", "L001-M002"}));
    ClickNode(viewer, QStringLiteral("L001-M001"));
    // The trigger does not touch the second machine's subtree, so finding it intact shows that the
    // refusal covers the whole selection.
    ClickNode(viewer, QStringLiteral("L001-M002"), Qt::ControlModifier);
    prompts->texts.clear();
    prompts->answer = kv::mrYes;
    ASSERT_TRUE(Enabled(viewer, "actCascadeDelete"));
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actCascadeDelete"));
    QTest::qWait(20);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(TopCodes(viewer), tops);
    EXPECT_FALSE(viewer->IsCascadeDelete());
    // The question, then one message naming what stopped the delete.
    QStringList told = prompts->texts.mid(1) + messages;
    ASSERT_FALSE(prompts->texts.isEmpty());
    EXPECT_TRUE(prompts->texts.first().startsWith(QStringLiteral("You are about to delete")));
    // The list joins the prompts after the question with the collected messages, so the refusal
    // may arrive by either way, but only once in total.
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("the task is kept by the plant")))
        << told.first().toStdString();
    Shot(main.get(), QStringLiteral("ProdLineViewer_cascade_refused"));
}

} // namespace
