// The grids whose rows name a machinery node by its path: the measure
// definitions of a task and the nodes of a project. The path cell's button
// calls the machinery tree, the node returned there comes back into the row
// with its path, and only a task takes measure definitions.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvMeasureDefinition.h"
#include "domain/assets/kvProdLineViewer.h"
#include "domain/assets/kvProjectPath.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvMain.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace assetstest;

namespace {

// Drives the grids that keep a machinery node as a key next to its CirPath text. The usual route
// opens a container from the menu, shows the detail page, presses the path cell's button, returns
// a node from the tree and compares the row with what NodeOf and PathOf read from the database.
// ProjectPath adds its own projects and containers, which have to be inserted before the main
// window is made, and ProjectPathLock repeats the route on an open and a locked project. Prompts
// pile up in the fixture, so tests clear them just before the click they want to judge.
class NodePathGrids : public TaskContainerFixture {
protected:
    // The measure definitions on their own, outside any container, have an entry of the Plant menu.
    void BeforeMainWindow() override {
        // This entry opens the form with no container around it, which the last part of
        // MeasureDefinitionsOnlyOnTasks relies on.
        AddPlantMenuEntry(QStringLiteral("actMeasureDefinitionsAlone"),
                          QStringLiteral("frmMeasureDefinition"), QStringLiteral("Measure definitions"));
    }
    // Clicks the path cell of the focused row, opens its editor with F2 (the
    // Edit command) or a double-click (the cell's own editor) and clicks its
    // button: the machinery tree called as a picker.
    kv::TfrmProdLineViewer* ClickPathButton(kv::TfrmSingleGrid* AGrid, bool ADoubleClick = false) {
        kv::TkvGridDBTableView* view = AGrid->View();
        kv::TkvGridColumn* path = view->GetColumnByFieldName(QStringLiteral("CirPath"));
        // ASSERT macros need a void function, so each step here records its failure with EXPECT
        // and then returns null for the caller to assert on.
        EXPECT_NE(path, nullptr);
        if (!path) return nullptr;
        // With no row focused the index is negative and is raised to 0, so the first row is
        // clicked.
        const int row = qMax(view->focusedRow(), 0);
        const QPoint cell = view->cellRect(row, path).center();
        // The plain click comes first to put the focus on the path cell, since F2 acts on the
        // focused cell and would otherwise open another column's editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        if (ADoubleClick)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        else
            QTest::keyClick(view, Qt::Key_F2);
        QWidget* editor = view->activeEditor();
        EXPECT_NE(editor, nullptr) << "the path cell opens its editor";
        if (!editor) return nullptr;
        const QList<QToolButton*> buttons = editor->findChildren<QToolButton*>();
        EXPECT_FALSE(buttons.isEmpty()) << "the path editor has its button";
        if (buttons.isEmpty()) return nullptr;
        // An editor may hold more than one tool button; the last one found is taken as the one
        // that calls the tree.
        return ClickForTree(buttons.last());
    }
    static QString Text(kv::TfrmSingleGrid* AGrid, const char* AField) {
        kvdata::DataSet* ds = AGrid->DataSet();
        kvdata::Field* f = ds ? ds->findField(QLatin1String(AField)) : nullptr;
        // The marker keeps a missing field or dataset apart from a field that is merely empty, so
        // a comparison with an empty text cannot pass by accident.
        return f ? f->asString() : QStringLiteral("<no field>");
    }
    // What the path cell of the focused row shows: its editor's text while one is open on it.
    static QString ShownPath(kv::TfrmSingleGrid* AGrid) {
        kv::TkvGridDBTableView* view = AGrid->View();
        kv::TkvGridColumn* path = view->GetColumnByFieldName(QStringLiteral("CirPath"));
        // An open editor covers the cell, so its text is what the user sees; the cell's own text
        // counts only when no editor is open on the path column.
        if (view->activeEditor() && view->focusedColumn() == path) {
            auto* edit = view->activeEditor()->findChild<QLineEdit*>();
            return edit ? edit->text() : QStringLiteral("<no text>");
        }
        return view->cellText(view->focusedRow(), path);
    }
    // Every visible column is as wide as its caption and as the texts of its rows.
    static void ExpectNothingCut(kv::TfrmSingleGrid* AGrid) {
        kv::TkvGridDBTableView* view = AGrid->View();
        const QFontMetrics metrics(view->font());
        for (int i = 0; i < view->columnCount(); ++i) {
            auto* column = qobject_cast<kv::TkvGridColumn*>(view->column(i));
            // Hidden columns are skipped, as their width cuts nothing the user can see.
            if (!column || !column->isVisible()) continue;
            // Room for the padding of the cell and the button of an editor.
            int needed = metrics.horizontalAdvance(column->KitCaption());
            for (int row = 0; row < view->rowCount(); ++row)
                needed = qMax(needed, metrics.horizontalAdvance(view->cellText(row, column)));
            // With a caption 60 pixels wide and cell texts of 92 and 40, needed ends at 92 and the
            // column must be at least 100 wide.
            EXPECT_GE(column->width(), needed + 8) << column->KitCaption().toStdString();
        }
    }
    QString PathOf(const QString& ACode, const QDate& ADay) {
        // NodeOf turns the code into the node's key, GetE2eFromCir finds its position for the day,
        // and GetCirPath turns that position into text. The day matters because a node's position,
        // and with it the path, can differ between days.
        return Value(QStringLiteral("SELECT dbo.GetCirPath(dbo.GetE2eFromCir('%1','%2'),1033,0)")
                         .arg(NodeOf(ACode), ADay.toString(QStringLiteral("yyyy-MM-dd"))));
    }
};

// Measure definitions: the path button's pick lands in the row; the type shows
// by its name.
TEST_F(NodePathGrids, AMeasureDefinitionTakesTheNodePickedInTheTree) {
    const QString task = QStringLiteral("L001-M002-C02");
    ASSERT_NE(OpenTasks(), nullptr) << messages.join(u'|').toStdString();
    OpenNode(task);
    ShowPage("frmMeasureDefinition");
    // A fatal failure inside the helper would only leave the helper; the wrapper stops the test
    // here too.
    ASSERT_NO_FATAL_FAILURE(DragMasterHeight(330));
    auto* grid = qobject_cast<kv::TfrmMeasureDefinition*>(Inner("frmMeasureDefinition"));
    ASSERT_NE(grid, nullptr) << messages.join(u'|').toStdString();
    ASSERT_EQ(grid->DataSet()->recordCount(), 1) << "the task's one definition";
    kv::TkvGridColumn* type = grid->View()->GetColumnByFieldName(QStringLiteral("trm_ttId"));
    ASSERT_NE(type, nullptr);
    // The column stores a number and shows a name: 302001 reads as Order and 301010 as Request,
    // while null reads as an empty text.
    EXPECT_EQ(type->Properties()->DisplayText(302001, false), QStringLiteral("Order"));
    EXPECT_EQ(type->Properties()->DisplayText(301010, false), QStringLiteral("Request"));
    EXPECT_EQ(type->Properties()->DisplayText(kv::Null(), false), QString());
    kv::TkvGridColumn* measured = grid->View()->GetColumnByFieldName(QStringLiteral("trmMeasure_cirId"));
    // The key column may be missing or merely hidden; both satisfy the check.
    EXPECT_TRUE(!measured || !measured->isVisible()) << "the node's key is hidden";
    ExpectNothingCut(grid);
    ShotContainer(QStringLiteral("frmMeasureDefinition"));

    // Read before the picker opens, since returning a node overwrites this field.
    const QString measuredBefore = CodeOf(Text(grid, "trmMeasure_cirId"));
    kv::TfrmProdLineViewer* picker = ClickPathButton(grid);
    ASSERT_NE(picker, nullptr) << "the path button calls the machinery tree";
    EXPECT_EQ(FocusedCode(picker), measuredBefore) << "the tree opens on the row's node";
    Shot(main.get(), QStringLiteral("frmMeasureDefinition_picker"));
    ReturnNode(picker, QStringLiteral("L001-M001-C01"));
    EXPECT_EQ(Text(grid, "trmMeasure_cirId"), NodeOf(QStringLiteral("L001-M001-C01")));
    const QString path = PathOf(QStringLiteral("L001-M001-C01"), QDate::currentDate());
    EXPECT_FALSE(path.isEmpty());
    // The field and the cell are checked apart: the dataset can already hold the new path while
    // the open editor still shows the old one.
    EXPECT_EQ(Text(grid, "CirPath"), path);
    EXPECT_EQ(ShownPath(grid).toStdString(), path.toStdString()) << "the cell shows the node picked";
    ExpectNothingCut(grid);
    ShotContainer(QStringLiteral("frmMeasureDefinition_picked"));
    // Cleared so that the check after the click sees only what saving itself asks.
    prompts->texts.clear();
    Click(grid, QStringLiteral("actSave"));
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
    // Read from the table and not from the grid, which proves that the save reached the database.
    // The task has a single definition, so its key is enough to find the row.
    EXPECT_EQ(Value(QStringLiteral("SELECT trmMeasure_cirId FROM TranMeasure WHERE trm_cirId='%1'")
                        .arg(NodeOf(task))),
              NodeOf(QStringLiteral("L001-M001-C01")));
}

// Only a task takes measure definitions: on another node the New button says so
// and adds nothing.
TEST_F(NodePathGrids, MeasureDefinitionsOnlyOnTasks) {
    struct Case {
        const char* Node;
        bool Task;
    };
    // The machine L001-M002 and its component C01 must be refused, and the task C02 accepted; the
    // window is opened afresh for each.
    for (const Case& c :
         {Case{"L001-M002", false}, Case{"L001-M002-C01", false}, Case{"L001-M002-C02", true}}) {
        SCOPED_TRACE(c.Node);
        ASSERT_NE(OpenTasks(), nullptr) << messages.join(u'|').toStdString();
        OpenNode(QLatin1String(c.Node));
        ShowPage("frmMeasureDefinition");
        auto* grid = qobject_cast<kv::TfrmMeasureDefinition*>(Inner("frmMeasureDefinition"));
        ASSERT_NE(grid, nullptr);
        prompts->texts.clear();
        Click(grid, QStringLiteral("actNew"));
        if (c.Task) {
            EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
            // For a task the button starts a new row that already carries the task's key; it is
            // then cancelled, so no half-filled row is left when the window closes.
            EXPECT_TRUE(grid->DataSet()->isInserting());
            EXPECT_EQ(Text(grid, "trm_cirId"), NodeOf(QLatin1String(c.Node)))
                << "the row belongs to the task";
            Click(grid, QStringLiteral("actCancel"));
            EXPECT_FALSE(grid->DataSet()->isInserting());
        } else {
            // The whole list is compared, so a second prompt would fail the test as well as a
            // different text.
            EXPECT_EQ(prompts->texts,
                      QStringList({QStringLiteral("Measure definition is valid for tasks only.")}));
            EXPECT_FALSE(grid->DataSet()->isInserting());
        }
        container->FrameWindow()->close();
        QTest::qWait(20);
        // The window has been closed, so the fixture's pointer is dropped before the next pass or
        // the stand-alone form can use it.
        container = nullptr;
    }
    // On its own, outside a container, the form has no task to give a new row.
    auto* alone = qobject_cast<kv::TfrmMeasureDefinition*>(OpenFromPlantMenu(
        QStringLiteral("actMeasureDefinitionsAlone"), QStringLiteral("frmMeasureDefinition")));
    ASSERT_NE(alone, nullptr) << messages.join(u'|').toStdString();
    prompts->texts.clear();
    Click(alone, QStringLiteral("actNew"));
    EXPECT_EQ(prompts->texts, QStringList({QStringLiteral("Measure definition is valid for tasks only.")}))
        << "no container";
    // With no container there is no master node to ask about, so the form answers as it does for a
    // node that is not a task.
    EXPECT_FALSE(alone->DataSet()->isInserting());
    Shot(main.get(), QStringLiteral("frmMeasureDefinition_alone_new"));
}

// A project's nodes: a new row of structure 47101, valid 2000-01-01 to
// 2100-01-01, whose node is the one picked in the tree, with its path at the
// project's day.
class ProjectPath : public NodePathGrids {
protected:
    // The rows go in before the main window reads the forms' metadata.
    void BeforeMainWindow() override {
        // This override replaces the base one, so the base has to be called for its menu entry to
        // exist as well.
        NodePathGrids::BeforeMainWindow();
        // A project first in the documents (by number), a container of the
        // documents with its nodes.
        const QString day = QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyy-MM-dd"));
        // The project is dated ten days back, so a path taken at today's date instead of the
        // project's can be told apart wherever the two differ. ANewRowTakesTheNodePickedInTheTree
        // counts the same ten days.
        Exec(QStringLiteral("INSERT INTO Transactions "
                            "(trId,tr_ttId,trADocNo,trADate,tr_tsitId,tr_tsetId) VALUES "
                            "('%1',307010,'0001-PRJ','%2',0,0)")
                 .arg(kProject, day));
        Exec(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsValid) VALUES "
                            "('CF5E70000000000000000000000000A1','cntProjectNodes',1,1)"));
        // The two rows tie the forms to the container above: vwDocuments comes first as the
        // master, frmProjectPath second as a detail.
        Exec(QStringLiteral("INSERT INTO _ContainerRegister "
                            "(ctrID,ctr_cnsID,ctrFrmName,ctrIsMaster,ctrOrder,ctrValid) VALUES "
                            "('CF5E70000000000000000000000000A2','CF5E70000000000000000000000000A1'"
                            ",'vwDocuments',1,1,1),"
                            "('CF5E70000000000000000000000000A3','CF5E70000000000000000000000000A1'"
                            ",'frmProjectPath',0,2,1)"));
        Exec(QStringLiteral(
            "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
            "(5,1033,'CF5E70000000000000000000000000A1','Documents with their project nodes')"));
        AddPlantMenuEntry(QStringLiteral("actProjectNodes"), QStringLiteral("cntProjectNodes"),
                          QStringLiteral("Project nodes"));
        // Inserted here even for the tests that do not use it, because it too has to be in place
        // before the main window. Its numbers start with 0002 and 0003, so 0001-PRJ stays first in
        // the documents.
        AddLockFixture();
    }
    kv::TfrmMasterDetailContainer* OpenProjects(const char* AAction, const char* AContainer) {
        // The form returned by the menu helper is not used; the container is looked up by its name
        // afterwards.
        OpenFromPlantMenu(QLatin1String(AAction), QLatin1String(AContainer));
        return TakeNewest(QLatin1String(AContainer));
    }
    // Types AText into the focused row's cell of AField (the first key opens its editor), then Enter.
    static void TypeInCell(kv::TfrmSingleGrid* AGrid, const char* AField, const QString& AText) {
        kv::TkvGridDBTableView* view = AGrid->View();
        kv::TkvGridColumn* column = view->GetColumnByFieldName(QLatin1String(AField));
        ASSERT_NE(column, nullptr) << AField;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->cellRect(qMax(view->focusedRow(), 0), column).center());
        QTest::keyClicks(view, AText);
        // If no editor opened, the typing went nowhere and the Enter below would have no target.
        ASSERT_NE(view->activeEditor(), nullptr) << AField << " takes the typing";
        // An editor can be a frame around the widget that really takes the keys, so Enter goes to
        // its focused child, and to the editor itself when there is none.
        QTest::keyClick(view->activeEditor()->focusWidget() ? view->activeEditor()->focusWidget()
                                                            : view->activeEditor(),
                        Qt::Key_Return);
        // Gives the event loop a moment to finish with the editor before the next cell is clicked.
        QTest::qWait(10);
    }
    // Two more projects with a node each, the second locked, listed by a small projects viewer
    // whose "Locked" column the container's detail reads (a number ending in "-L" is locked). The
    // details show the first project of the list, the earliest.
    void AddLockFixture() {
        // Both projects hold the same node, so the two lock cases differ only in the project.
        const QString node = NodeOf(QStringLiteral("L001-M001"));
        // The last two characters of the number decide the lock: 0002-PRJ ends in RJ and gives 0,
        // while 0003-PRJ-L ends in -L and gives 1.
        for (const auto& [id, number] :
             {std::pair{kOpenProject, "0002-PRJ"}, std::pair{kLockedProject, "0003-PRJ-L"}}) {
            // Both projects are dated now, so neither is reliably first in the list until
            // ProjectPathLock moves one of them to yesterday.
            Exec(
                QStringLiteral("INSERT INTO Transactions (trId,tr_ttId,trADocNo,trADate,tr_tsitId,tr_tsetId) "
                               "VALUES ('%1',307010,'%2',GETDATE(),0,0)")
                    .arg(id, QLatin1String(number)));
            // One row for each project, which is why the lock test expects exactly one record in
            // the detail.
            Exec(QStringLiteral(
                     "INSERT INTO EI2EI (e2e_eitID,e2eParent_eitID,e2e_esuID,e2eFrom,e2eTo,e2eRowNo,"
                     "e2eNote) VALUES ('%1','%2',47101,'2000-01-01','2100-01-01',1,'Press line')")
                     .arg(node, id));
        }
        const QString form = QStringLiteral("CF5E70000000000000000000000000B1");
        Exec(QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid) VALUES "
                            "('%1','vwProjectLocks',3,'3EDCC491435B4394B1F217E408E85519',1)")
                 .arg(form));
        // The view reuses the form's key as its own, so the columns below can refer to it through
        // the same variable.
        Exec(QStringLiteral("INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) VALUES "
                            "('%1','%1','3EDCC491435B4394B1F217E408E85519',1)")
                 .arg(form));
        // The command is itself stored as a text in SQL, so the quotes inside it are doubled.
        // Sorting by date is what puts the earliest project on the first row.
        Exec(QStringLiteral("INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcValid) VALUES "
                            "('CF5E70000000000000000000000000B2','SELECT trId,trADocNo,trADate,CASE WHEN "
                            "RIGHT(trADocNo,2)=''-L'' THEN 1 ELSE 0 END AS Locked FROM Transactions WHERE "
                            "trId IN (''%1'',''%2'') ORDER BY trADate','trId',1)")
                 .arg(kOpenProject, kLockedProject));
        // Joins the viewer's single level to the command above through the key ending in B2.
        Exec(
            QStringLiteral("INSERT INTO _ViewerStructure (vwsID,vws_frmID,vwsName,vwsType,vwsOrder,vws_sqcID,"
                           "vwsValid) VALUES ('CF5E70000000000000000000000000B3','%1','ProjectLocks',1,1,"
                           "'CF5E70000000000000000000000000B2',1)")
                .arg(form));
        // Its columns read as captions; the key is not shown.
        struct Column {
            const char* Id;
            const char* Field;
            bool Visible;
            const char* Caption;
        };
        // trId stays in the list although it is hidden, because it is the key field of the
        // command.
        const Column columns[] = {{"C1", "trId", false, ""},
                                  {"C2", "trADocNo", true, "Document number"},
                                  {"C3", "trADate", true, "Date"},
                                  {"C4", "Locked", true, "Locked"}};
        for (const Column& column : columns) {
            // The two characters complete the key, which serves both as the control's own and as
            // the object of its caption.
            const QString id = QStringLiteral("CF5E70000000000000000000000000") + QLatin1String(column.Id);
            // The first arg call fills %1 to %3 at once, which works for strings only; the number
            // for %4 needs a call of its own.
            Exec(QStringLiteral(
                     "INSERT INTO _FormControls (frcID,frc_frvID,frcParentGrid,frcFieldName,frcDefault,"
                     "frcVisible,frcEditable,frcMandatory,frcMassUpdate,frcValid) VALUES "
                     "('%1','%2','grdProjectLocksView','%3',1,%4,1,0,0,1)")
                     .arg(id, form, QLatin1String(column.Field))
                     .arg(column.Visible ? 1 : 0));
            if (column.Visible)
                Exec(QStringLiteral(
                         "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                         "(4,1033,'%1','%2')")
                         .arg(id, QLatin1String(column.Caption)));
        }
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(3,1033,'%1','Projects')")
                 .arg(form));
        Exec(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsValid) VALUES "
                            "('CF5E70000000000000000000000000B4','cntProjectLocks',1,1)"));
        // Same layout as the container of the documents, with the small projects viewer as master
        // and the same project nodes form as detail.
        Exec(QStringLiteral("INSERT INTO _ContainerRegister "
                            "(ctrID,ctr_cnsID,ctrFrmName,ctrIsMaster,ctrOrder,ctrValid) VALUES "
                            "('CF5E70000000000000000000000000B5','CF5E70000000000000000000000000B4'"
                            ",'vwProjectLocks',1,1,1),"
                            "('CF5E70000000000000000000000000B6','CF5E70000000000000000000000000B4'"
                            ",'frmProjectPath',0,2,1)"));
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(5,1033,'CF5E70000000000000000000000000B4','Projects and their locks')"));
        AddPlantMenuEntry(QStringLiteral("actProjectLocks"), QStringLiteral("cntProjectLocks"),
                          QStringLiteral("Project locks"));
    }
    // Set when the fixture is constructed, so the keys are ready when BeforeMainWindow uses them.
    // They have to stay different from the other keys with the same beginning that are inserted
    // above.
    const QString kProject = QStringLiteral("CF5E70000000000000000000000000A0");
    const QString kOpenProject = QStringLiteral("CF5E70000000000000000000000000A5");
    const QString kLockedProject = QStringLiteral("CF5E70000000000000000000000000A6");
};

// Follows a new row from an empty grid to the table: New, a node from the tree, a typed row number
// and note, then Save.
TEST_F(ProjectPath, ANewRowTakesTheNodePickedInTheTree) {
    ASSERT_NE(OpenProjects("actProjectNodes", "cntProjectNodes"), nullptr)
        << messages.join(u'|').toStdString();
    ShowPage("frmProjectPath");
    auto* grid = qobject_cast<kv::TfrmProjectPath*>(Inner("frmProjectPath"));
    ASSERT_NE(grid, nullptr) << messages.join(u'|').toStdString();
    EXPECT_FALSE(grid->IsLocked());
    ASSERT_EQ(grid->DataSet()->recordCount(), 0) << "the project has no nodes yet";
    Click(grid, QStringLiteral("actNew"));
    // The row must be in insert state before the button is pressed, since the project has no other
    // row that could take the node.
    ASSERT_TRUE(grid->DataSet()->isInserting());
    kv::TfrmProdLineViewer* picker = ClickPathButton(grid);
    ASSERT_NE(picker, nullptr) << "the path button calls the machinery tree";
    ReturnNode(picker, QStringLiteral("L001-M002"));
    // The same day BeforeMainWindow gave the project; the path expected in the row is the one
    // valid then, not today's.
    const QDate day = QDate::currentDate().addDays(-10);
    const QString path = PathOf(QStringLiteral("L001-M002"), day);
    EXPECT_EQ(Text(grid, "e2e_eitID"), NodeOf(QStringLiteral("L001-M002")));
    EXPECT_EQ(Text(grid, "CirPath"), path);
    EXPECT_EQ(ShownPath(grid).toStdString(), path.toStdString()) << "the cell shows the node picked";
    TypeInCell(grid, "e2eRowNo", QStringLiteral("1"));
    TypeInCell(grid, "e2eNote", QStringLiteral("Main drive"));
    ExpectNothingCut(grid);
    ShotContainer(QStringLiteral("frmProjectPath"));
    prompts->texts.clear();
    Click(grid, QStringLiteral("actSave"));
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
    // The test types neither the structure nor the two dates, so this also proves that the new row
    // gets 47101, 2000-01-01 and 2100-01-01 by itself. A count of 1 rules out a second copy of the
    // row.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_esuID=47101 AND "
                                   "e2eParent_eitID='%1' AND e2e_eitID='%2' AND e2eFrom='2000-01-01' AND "
                                   "e2eTo='2100-01-01' AND e2eRowNo=1 AND e2eNote='Main drive'")
                        .arg(kProject, NodeOf(QStringLiteral("L001-M002")))),
              QStringLiteral("1"));
}

// The page of a project's nodes and its columns read as captions, not as the names of the form
// and of its fields.
TEST_F(ProjectPath, ThePageAndItsColumnsShowCaptions) {
    ASSERT_NE(OpenProjects("actProjectNodes", "cntProjectNodes"), nullptr)
        << messages.join(u'|').toStdString();
    ShowPage("frmProjectPath");
    auto* grid = qobject_cast<kv::TfrmProjectPath*>(Inner("frmProjectPath"));
    ASSERT_NE(grid, nullptr) << messages.join(u'|').toStdString();
    QTabWidget* pages = container->DetailPages();
    // ShowPage has made the project nodes page the current one, so the current tab is the one to
    // read.
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Project nodes"));
    QStringList headers;
    kv::TkvGridDBTableView* view = grid->View();
    for (int i = 0; i < view->columnCount(); ++i)
        if (auto* column = qobject_cast<kv::TkvGridColumn*>(view->column(i)); column && column->isVisible())
            headers << column->KitCaption();
    // Only visible columns were gathered, and the comparison keeps their order, so an extra,
    // missing or moved column fails.
    EXPECT_EQ(headers,
              (QStringList{QStringLiteral("Row no."), QStringLiteral("Note"), QStringLiteral("Path")}));
    ShotContainer(QStringLiteral("frmProjectPath_captions"));
}

// A locked project keeps its nodes: its record commands are off, and the tree the path button
// calls returns nothing into the row. An open project's row takes the node picked.
struct LockCase {
    // Used in the name of the test and of its pictures, so it may hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* Name;
    bool Locked;
};

const LockCase kLockCases[] = {{"Open", false}, {"Locked", true}};

// ProjectPath already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class ProjectPathLock : public ProjectPath, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ProjectPathLock, ALockedProjectKeepsItsNodes) {
    const LockCase& c = GetParam();
    const QString project = c.Locked ? kLockedProject : kOpenProject;
    // One day back makes this project the earlier of the two, so the viewer lists it first and the
    // detail shows its node. It has to be done before the container opens and reads the list. The
    // same day is expected later in the picker and in the path.
    Exec(QStringLiteral("UPDATE Transactions SET trADate='%1' WHERE trId='%2'")
             .arg(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")), project));
    ASSERT_NE(OpenProjects("actProjectLocks", "cntProjectLocks"), nullptr)
        << messages.join(u'|').toStdString();
    auto* projects = qobject_cast<kv::TkvViewer*>(Inner("vwProjectLocks"));
    ASSERT_NE(projects, nullptr) << messages.join(u'|').toStdString();
    ASSERT_EQ(projects->RootLevel()->View->rowCount(), 2);
    // Confirms that the date change worked; otherwise the checks below would judge the wrong
    // project.
    ASSERT_EQ(projects->RootLevel()->GetKeyValue().toString(), project);
    ShowPage("frmProjectPath");
    auto* grid = qobject_cast<kv::TfrmProjectPath*>(Inner("frmProjectPath"));
    ASSERT_NE(grid, nullptr) << messages.join(u'|').toStdString();
    // The lock is taken from the master's row, where the number ending in -L gives 1 in the Locked
    // column.
    EXPECT_EQ(grid->IsLocked(), c.Locked);
    ASSERT_EQ(grid->DataSet()->recordCount(), 1) << "the project's one node";
    const QString before = NodeOf(QStringLiteral("L001-M001"));
    ASSERT_EQ(Text(grid, "e2e_eitID"), before);
    for (const char* action : {"actNew", "actDelete"}) {
        // New and Delete are enabled exactly when the project is open.
        QToolButton* button = Button(grid, QLatin1String(action));
        ASSERT_NE(button, nullptr) << action;
        EXPECT_EQ(button->isEnabled(), !c.Locked) << action;
    }
    // The path cell shows its button locked or not (its editor never edits the row itself).
    kv::TfrmProdLineViewer* picker = ClickPathButton(grid, true);
    ASSERT_NE(picker, nullptr) << "the path button calls the machinery tree, locked or not";
    EXPECT_EQ(FocusedCode(picker), QStringLiteral("L001-M001")) << "the tree opens on the row's node";
    // Yesterday is the project's date set above, so a tree opened at today's date fails here.
    EXPECT_EQ(picker->ValidityDateEdit()->date(), QDate::currentDate().addDays(-1)) << "at the project's day";
    QToolButton* several = Button(picker, QStringLiteral("actReturnValues"));
    // The button for returning several nodes may be absent or hidden, since a row has room for
    // one.
    EXPECT_TRUE(!several || !several->isVisible()) << "one node comes back";
    Shot(main.get(), QStringLiteral("frmProjectPath_%1_picker").arg(QLatin1String(c.Name)));
    ReturnNode(picker, QStringLiteral("L001-M002"));
    // For the locked project the pick must leave L001-M001 in the row; for the open one L001-M002
    // takes its place.
    const QString after = c.Locked ? before : NodeOf(QStringLiteral("L001-M002"));
    EXPECT_EQ(Text(grid, "e2e_eitID"), after);
    EXPECT_EQ(ShownPath(grid).toStdString(),
              PathOf(CodeOf(after), QDate::currentDate().addDays(-1)).toStdString())
        << "the cell shows the row's node";
    // A returned node puts the open project's row into edit state; the locked one is never
    // touched, so it stays out of it.
    EXPECT_EQ(grid->DataSet()->isEditing(), !c.Locked);
    for (const char* action : {"actSave", "actCancel"}) {
        QToolButton* button = Button(grid, QLatin1String(action));
        ASSERT_NE(button, nullptr) << action;
        // Save and Cancel follow the edit state, so they are enabled only where the pick changed
        // the row.
        EXPECT_EQ(button->isEnabled(), !c.Locked) << action;
    }
    ShotContainer(QStringLiteral("frmProjectPath_%1").arg(QLatin1String(c.Name)));
    // Without the save the open project's new node would exist only in the grid. The locked
    // project has nothing to save, and its button is disabled.
    if (!c.Locked) Click(grid, QStringLiteral("actSave"));
    // The table must agree with the grid in both cases: the new node for the open project, the old
    // one for the locked.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT e2e_eitID FROM EI2EI WHERE e2e_esuID=47101 AND e2eParent_eitID='%1'")
                  .arg(project)),
        after);
}

// The cases run as Projects/ProjectPathLock.ALockedProjectKeepsItsNodes/Open and the same with
// /Locked, so either can be picked by name.
INSTANTIATE_TEST_SUITE_P(Projects, ProjectPathLock, ::testing::ValuesIn(kLockCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
