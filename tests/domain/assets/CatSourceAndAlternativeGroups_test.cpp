// The catalogue source list called for a row to make an item from, and an item's alternative
// groups picked from the group tree: real clicks on rows, cells and the form tool bars' buttons.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvVariants.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCatg2Cat.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "domain/assets/kvCatItemViewer.h"
#include "domain/assets/kvCatSourceViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/tsql/Runtime.h"
#include "platform/tsql/RuntimeSupport.h"
#include "schema/NativeSql.h"
#include "tests/domain/assets/TreeNodes.h"
#include "tests/shell/shell_UserCommands.h"

#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <vector>

using namespace assetstest;

namespace {

// A form that calls the source list and keeps what comes back.
class SourceCaller : public kv::TkvMDIForm {
public:
    QStringList returned;
    bool ReturnValue(kv::IkvAbstractData* ASource, const QString&, bool) override {
        returned << ASource->GetFieldValue(QStringLiteral("catsrcId")).toString();
        return true;
    }
};

class CatSourceAndAlternativeGroups : public TaskContainerFixture {
protected:
    template <class TForm> TForm* Newest() {
        TForm* found = nullptr;
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* form = qobject_cast<TForm*>(window->widget())) found = form;
        return found;
    }
    static QToolButton* Button(QWidget* AForm, const char* AAction) {
        for (auto* bar : AForm->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AAction))
                    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    static bool Offered(QWidget* AForm, const char* AAction) {
        QToolButton* button = Button(AForm, AAction);
        QTest::qWait(250); // the bar follows the focused row on its timer
        return button && button->isVisible() && button->isEnabled();
    }
    static kvgrid::GridColumn* ColumnOf(kv::TkvGridDBTableView* AView, const QString& AField) {
        for (int i = 0; i < AView->columnCount(); ++i)
            if (AView->column(i)->fieldName().compare(AField, Qt::CaseInsensitive) == 0)
                return AView->column(i);
        return nullptr;
    }
    // Clicks the row of the source list whose code is ACode.
    static void ClickSource(kv::TfrmCatSourceViewer* AViewer, const QString& ACode) {
        kv::TkvGridDBTableView* view = AViewer->RootLevel()->View;
        kvgrid::GridColumn* code = ColumnOf(view, QStringLiteral("catCode"));
        ASSERT_NE(code, nullptr);
        for (int row = 0; row < view->rowCount(); ++row)
            if (view->cellText(row, code) == ACode) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(row, code).center());
                QApplication::processEvents();
                return;
            }
        FAIL() << "no source row " << ACode.toStdString();
    }
    void Exec(const QString& ASql) { EXPECT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    // Clicks the item list's first row and walks down with the arrow key to the item ACode.
    static void GoToItem(kv::TfrmCatItemViewer* AViewer, const QString& ACode) {
        kv::TkvGridDBTableView* view = AViewer->RootLevel()->View;
        kvgrid::GridColumn* code = ColumnOf(view, QStringLiteral("catUserCode"));
        ASSERT_NE(code, nullptr);
        ASSERT_GT(view->rowCount(), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(0, code).center());
        QTest::qWait(20);
        for (int row = 0; row < view->rowCount(); ++row) {
            if (view->cellText(view->focusedRow(), code) == ACode) return;
            QTest::keyClick(view, Qt::Key_Down);
            QTest::qWait(10);
        }
        FAIL() << "no item " << ACode.toStdString();
    }
};

// A source row already introduced can be looked at but not returned; one whose flag is empty can.
TEST_F(CatSourceAndAlternativeGroups, OnlyARowNotYetIntroducedGoesBackToTheCaller) {
    Exec(QStringLiteral("UPDATE CatalogueSource SET Zavedeno=NULL WHERE catCode='SRC900001'"));
    SourceCaller caller;
    QWidget control;
    kv::Forms()->CallForm(&caller, &control, QStringLiteral("_catsrcId"), QStringLiteral("catsrcId"), true);
    QTest::qWait(20);
    kv::TfrmCatSourceViewer* viewer = Newest<kv::TfrmCatSourceViewer>();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString()
                               << prompts->texts.join(u'|').toStdString();
    shelltest::ResizeWindow(viewer->parentWidget(), 760, 300);
    Shot(viewer, QStringLiteral("TfrmCatSourceViewer_called"));
    // Every column shown shows its texts whole.
    kv::TkvGridDBTableView* view = viewer->RootLevel()->View;
    for (int i = 0; i < view->columnCount(); ++i)
        for (int row = 0; row < view->rowCount() && view->column(i)->isVisible(); ++row)
            EXPECT_LE(view->fontMetrics().horizontalAdvance(view->cellText(row, view->column(i))) + 6,
                      view->column(i)->width())
                << view->column(i)->fieldName().toStdString() << " row " << row;
    struct Case {
        const char* Code;
        bool Returnable;
    };
    const Case cases[] = {{"SRC900000", false}, {"SRC900001", true}, {"SRC900002", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        ClickSource(viewer, QString::fromLatin1(c.Code));
        EXPECT_EQ(Offered(viewer, "actReturnValue"), c.Returnable);
        if (!c.Returnable) {
            Shot(viewer, QStringLiteral("TfrmCatSourceViewer_introduced"));
            // A click on the return button hands nothing back.
            QTest::mouseClick(Button(viewer, "actReturnValue"), Qt::LeftButton);
            QTest::qWait(20);
            EXPECT_TRUE(caller.returned.isEmpty());
        }
    }
    Shot(viewer, QStringLiteral("TfrmCatSourceViewer_returnable"));
    QTest::mouseClick(Button(viewer, "actReturnValue"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(caller.returned, QStringList{Value(QStringLiteral("SELECT catsrcId FROM CatalogueSource WHERE "
                                                                "catCode='SRC900002'"))});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(CatSourceAndAlternativeGroups, ASourceListWithoutTheFlagDoesNotOpenAndNamesIt) {
    Exec(QStringLiteral(
        "UPDATE _SqlCommands SET sqcCommand='SELECT S.catsrcId,S.catCode FROM CatalogueSource S' "
        "WHERE sqcID='CA7C0000000000000000000000000C04'"));
    kv::Forms()->OpenForm(QStringLiteral("vwCatSource"), nullptr);
    QTest::qWait(20);
    EXPECT_EQ(Newest<kv::TfrmCatSourceViewer>(), nullptr);
    EXPECT_EQ(prompts->texts,
              QStringList{QStringLiteral("Main grid query have to contain these fields:\r\nZavedeno\r\n")});
}

// For its life the program's connection answers dbo.GetCatSourceRow with one row of these columns,
// as the source function of a plant that names other columns does; then the program's own again.
class SourceFunction {
public:
    struct Column {
        const char* Name;
        const char* Type;
        QVariant Value;
    };
    explicit SourceFunction(const std::vector<Column>& AColumns) {
        tsql::RoutineRegistry& routines = tsql::RoutineRegistry::instance();
        m_own = *routines.table(QStringLiteral("GetCatSourceRow"));
        tsql::TableRoutineDef plant{m_own.name, 1, {}, {}};
        QVector<QVariant> row;
        for (const Column& c : AColumns) {
            sqlclient::ColumnInfo column;
            column.name = QLatin1String(c.Name);
            column.typeName = QLatin1String(c.Type);
            column.size = column.typeName == QStringLiteral("int") ? 0 : 100;
            plant.columns << column;
            row << c.Value;
        }
        plant.fn = [row](tsql::RoutineContext&, const QVector<QVariant>&) {
            return QVector<QVector<QVariant>>{row};
        };
        routines.add(plant);
        Install();
    }
    ~SourceFunction() {
        tsql::RoutineRegistry::instance().add(m_own);
        Install();
    }

private:
    // The connection binds the functions it was opened with: it is told the registry anew, and it
    // drops the statements it compiled against the old columns, as after any change of the schema.
    static void Install() {
        auto* factory = dynamic_cast<kv::TkvDSFactory*>(kv::DBSys()->GetFactory());
        ASSERT_NE(factory, nullptr);
        tsql::rt::registerRoutines(schema::nativeHandle(factory->Connection()));
        ASSERT_TRUE(
            kv::DB()->ExecSQL(QStringLiteral("CREATE TABLE SourceFunctionSwap (x int)"), false, true));
        ASSERT_TRUE(kv::DB()->ExecSQL(QStringLiteral("DROP TABLE SourceFunctionSwap"), false, true));
    }
    tsql::TableRoutineDef m_own;
};

// The item list's command opens the source list; the row handed back there starts a new item in
// the list's edit sheet, filled from what the source function names for that row: only those
// columns, the new item's own key whatever the row says, and nothing of a column the item lacks.
// The focused item, whose key a plant's row names, lends the new one nothing and stays as it was.
TEST_F(CatSourceAndAlternativeGroups, TheItemListMakesANewItemFromWhatTheSourceRowNames) {
    const QString focused =
        Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode='CAT0000001'"));
    Exec(QStringLiteral(
             "UPDATE CatalogueItem SET catCode2='SECOND-1',catMarkLabel='MARK-1',catName3='Third name',"
             "catDrawingNumber='DRW-1',catPrice=99 WHERE catId='%1'")
             .arg(focused));
    Exec(QStringLiteral("UPDATE CatalogueSource SET catCode2='SRC-SECOND',catMarkLabel='SRC-MARK',"
                        "catDrawingNumber='SRC-DRW'"));
    const QString focusedBefore =
        Column(QStringLiteral(
                   "SELECT catCode,catCode2,catMarkLabel,catUserCode FROM CatalogueItem WHERE catId='%1'")
                   .arg(focused))
            .join(u',');
    struct Case {
        const char* What;
        std::vector<SourceFunction::Column> Plant; // empty: the program's own function
        const char* Source;                        // the row picked in the source list
        const char* Code;
        const char* Note;
        bool NamesAll; // the row names every source column
        const char* Shot;
    };
    const Case cases[] = {
        {"the program's source function",
         {},
         "SRC900003",
         "SRC900003",
         "From the supplier's list",
         true,
         "TfrmCatItemViewer_from_source"},
        {"a plant's function naming the key, a column the item lacks and few others",
         {{"catId", "char", focused},
          {"catCode", "varchar", QStringLiteral("SRC-KEYED")},
          {"catSupplierRef", "varchar", QStringLiteral("ACME-77")},
          {"cat_cistId", "int", 1},
          {"catDefault_ccId", "int", 3},
          {"catDefault_uomId", "int", 1},
          {"catNote", "varchar", QStringLiteral("Named by the source row")}},
         "SRC900004",
         "SRC-KEYED",
         "Named by the source row",
         {},
         "TfrmCatItemViewer_from_plant_source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::unique_ptr<SourceFunction> plant;
        if (!c.Plant.empty()) plant = std::make_unique<SourceFunction>(c.Plant);
        shelltest::ClickMenuPath(main->MainMenu(),
                                 {QStringLiteral("actModulesMenu"), QStringLiteral("actCatalogueMenu"),
                                  QStringLiteral("actCatItems")});
        auto* items = Newest<kv::TfrmCatItemViewer>();
        ASSERT_NE(items, nullptr) << messages.join(u'|').toStdString();
        shelltest::ResizeWindow(items->parentWidget(), 1060, 520);
        GoToItem(items, QStringLiteral("CAT0000001"));
        // The command on the list's tool bar.
        QTest::qWait(30);
        shelltest::ClickCommand(items, QStringLiteral("actCreateCatFromSource"));
        QTest::qWait(20);
        kv::TfrmCatSourceViewer* sources = Newest<kv::TfrmCatSourceViewer>();
        ASSERT_NE(sources, nullptr) << "the command opened no source list";
        shelltest::ResizeWindow(sources->parentWidget(), 760, 300);
        ClickSource(sources, QLatin1String(c.Source));
        ASSERT_TRUE(Offered(sources, "actReturnValue"));
        QTest::mouseClick(Button(sources, "actReturnValue"), Qt::LeftButton);
        QTest::qWait(20);
        auto* form = qobject_cast<kv::TfrmCatItemBaseEdit*>(items->RootLevel()->EditForm);
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString()
                                 << prompts->texts.join(u'|').toStdString() << items->IsEditSheetShown();
        EXPECT_TRUE(items->IsEditSheetShown());
        ASSERT_TRUE(form->IsInserting()) << prompts->texts.join(u'|').toStdString();
        const QString key = form->GetKeyValue().toString();
        EXPECT_EQ(key.size(), 32);
        EXPECT_NE(key, focused) << "the item's own key wins";
        EXPECT_EQ(form->GetFieldValue(QStringLiteral("catCode")).toString(), QLatin1String(c.Code));
        EXPECT_EQ(form->GetFieldValue(QStringLiteral("catNote")).toString(), QLatin1String(c.Note));
        // Columns the focused item and the source table fill: taken only when the row names them.
        for (const char* field : {"catName3", "catCode2", "catMarkLabel", "catDrawingNumber"}) {
            const QString shown = kv::VarToStr(form->GetFieldValue(QLatin1String(field)));
            EXPECT_EQ(shown, c.NamesAll ? Value(QStringLiteral("SELECT %1 FROM CatalogueSource WHERE "
                                                               "catCode='%2'")
                                                    .arg(QLatin1String(field), QLatin1String(c.Source)))
                                        : QString())
                << field;
        }
        EXPECT_EQ(form->GetFieldValue(QStringLiteral("catPrice")).toDouble(), c.NamesAll ? 40.0 : 0.0);
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        // A name, and the list's save.
        QLineEdit* name = form->EditorOf(QStringLiteral("lntShortText"))->findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, QStringLiteral("Made from a source"));
        QTest::keyClick(name, Qt::Key_Tab);
        Shot(main.get(), QString::fromLatin1(c.Shot));
        ASSERT_TRUE(Offered(items, "actSave"));
        QTest::mouseClick(Button(items, "actSave"), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_EQ(Value(QStringLiteral("SELECT catCode FROM CatalogueItem WHERE catId='%1'").arg(key)),
                  QLatin1String(c.Code))
            << prompts->texts.join(u'|').toStdString() << messages.join(u'|').toStdString();
        EXPECT_EQ(
            Column(QStringLiteral("SELECT catCode,catCode2,catMarkLabel,catUserCode FROM CatalogueItem WHERE "
                                  "catId='%1'")
                       .arg(focused))
                .join(u','),
            focusedBefore);
        items->parentWidget()->close();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Alternative groups of the item focused in the item list of its window (opened from the Catalogue
// menu): the button of a new row's path cell opens the group tree, the group picked there comes back
// with its path, and the grid's save stores it for that item. A group the item lists already is
// refused there, and the tree stays open for another choice.
TEST_F(CatSourceAndAlternativeGroups, AnAlternativeGroupIsPickedFromTheGroupTreeOncePerItem) {
    ASSERT_NE(OpenFromMenu({QStringLiteral("actModulesMenu"), QStringLiteral("actCatalogueMenu"),
                            QStringLiteral("actCatItemAltGroups")},
                           QStringLiteral("cntCatItemAltGroups")),
              nullptr)
        << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
    auto* items = qobject_cast<kv::TfrmCatItemViewer*>(Inner("vwCatItems"));
    ASSERT_NE(items, nullptr);
    const QString itemCode = QStringLiteral("CAT0000005");
    const QString item =
        Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode='%1'").arg(itemCode));
    ASSERT_FALSE(item.isEmpty());
    GoToItem(items, itemCode);
    ShowPage("frmCatg2Cat");
    auto* form = qobject_cast<kv::TfrmCatg2Cat*>(Inner("frmCatg2Cat"));
    ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
    kv::TkvGridDBTableView* view = form->View();
    EXPECT_FALSE(ColumnOf(view, QStringLiteral("c2c_catgId"))->isVisible()) << "the key is not shown";
    struct Case {
        const char* What;
        const char* Group; // the code of the group picked in the tree
        bool Taken;
        const char* Shot;
    };
    const Case cases[] = {
        {"a group the item lacks", "G2.1", true, "frmCatg2Cat"},
        {"the same group again", "G2.1", false, "frmCatg2Cat_listed_already"},
        {"another group", "G1.2", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString code = QString::fromLatin1(c.Group);
        const QString group =
            Value(QStringLiteral("SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='%1'")
                      .arg(code));
        ASSERT_FALSE(group.isEmpty());
        const int rowsBefore = Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat")).toInt();
        const int shownBefore = form->DataSet()->recordCount();
        prompts->texts.clear();
        ASSERT_TRUE(Offered(form, "actNew"));
        QTest::mouseClick(Button(form, "actNew"), Qt::LeftButton);
        QApplication::processEvents();
        kvgrid::GridColumn* path = ColumnOf(view, QStringLiteral("CatgPath"));
        ASSERT_NE(path, nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->cellRect(view->focusedRow(), path).center());
        QTest::keyClick(view, Qt::Key_F2);
        QWidget* editor = view->activeEditor();
        ASSERT_NE(editor, nullptr);
        QToolButton* ellipsis = editor->findChild<QToolButton*>();
        ASSERT_NE(ellipsis, nullptr);
        if (c.Shot) ShotContainer(QString::fromLatin1(c.Shot) + QStringLiteral("_new"));
        QTest::mouseClick(ellipsis, Qt::LeftButton);
        QTest::qWait(20);
        QPointer<kv::TfrmCatGroupViewer> groups = Newest<kv::TfrmCatGroupViewer>();
        ASSERT_NE(groups, nullptr) << messages.join(u'|').toStdString()
                                   << prompts->texts.join(u'|').toStdString();
        kv::TkvTreeList* tree = groups->TreeList();
        tree->expandAll();
        kv::TkvTreeListNode* picked = treenodes::NodeWithField(groups, QStringLiteral("catgCode"), code);
        ASSERT_NE(picked, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, treenodes::ScrolledRowCentre(tree, picked));
        if (c.Shot) Shot(groups, QString::fromLatin1(c.Shot) + QStringLiteral("_group_picker"));
        ASSERT_TRUE(Offered(groups, "actReturnValue"));
        QTest::mouseClick(Button(groups, "actReturnValue"), Qt::LeftButton);
        QTest::qWait(20);
        kvdata::DataSet* rows = form->DataSet();
        if (!c.Taken) {
            EXPECT_EQ(prompts->texts,
                      QStringList{QStringLiteral("The item is listed in this group already.")});
            ASSERT_FALSE(groups.isNull()) << "the tree stays open for another choice";
            EXPECT_TRUE(groups->isVisible());
            EXPECT_TRUE(rows->fieldByName(QStringLiteral("c2c_catgId")).asString().isEmpty());
            Shot(main.get(), QString::fromLatin1(c.Shot));
            // The user gives up: the tree closed, the new row cancelled.
            groups->parentWidget()->close();
            QTest::qWait(20);
            QTest::mouseClick(Button(form, "actCancel"), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(rows->isEditingOrInserting());
            EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat")).toInt(), rowsBefore);
            EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catId='%1' AND "
                                           "c2c_catgId='%2'")
                                .arg(item, group)),
                      QStringLiteral("1"));
            continue;
        }
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        EXPECT_EQ(rows->fieldByName(QStringLiteral("c2c_catgId")).asString(), group);
        EXPECT_EQ(rows->fieldByName(QStringLiteral("CatgPath")).asString(),
                  Value(QStringLiteral("SELECT dbo.GetCatGroupPath('%1',%2,2)")
                            .arg(group)
                            .arg(kv::App()->GetLangID())));
        EXPECT_FALSE(rows->fieldByName(QStringLiteral("CatgPath")).asString().isEmpty());
        if (c.Shot) ShotContainer(QString::fromLatin1(c.Shot) + QStringLiteral("_picked"));
        QTest::mouseClick(Button(form, "actSave"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat")).toInt(), rowsBefore + 1);
        // The row belongs to the item of the master list.
        EXPECT_EQ(
            Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catgId='%1' AND c2c_catId='%2'")
                      .arg(group, item)),
            QStringLiteral("1"));
        EXPECT_EQ(
            Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catId IS NULL OR c2c_catId=''")),
            QStringLiteral("0"));
        EXPECT_EQ(form->DataSet()->recordCount(), shownBefore + 1);
        if (c.Shot) ShotContainer(QString::fromLatin1(c.Shot) + QStringLiteral("_saved"));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The grid opened by its name alone has no item to add a group to: New is refused with a message
// and no row is started.
TEST_F(CatSourceAndAlternativeGroups, AnAlternativeGroupNeedsTheItemOfItsWindow) {
    kv::Forms()->OpenForm(QStringLiteral("frmCatg2Cat"), nullptr);
    QTest::qWait(20);
    kv::TfrmCatg2Cat* form = Newest<kv::TfrmCatg2Cat>();
    ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
    shelltest::ResizeWindow(form->parentWidget(), 760, 300);
    const int rowsBefore = Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat")).toInt();
    ASSERT_TRUE(Offered(form, "actNew"));
    QTest::mouseClick(Button(form, "actNew"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(prompts->texts,
              QStringList{QStringLiteral("Alternative groups can be added only to a catalogue item.")});
    EXPECT_FALSE(form->DataSet()->isEditingOrInserting());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat")).toInt(), rowsBefore);
    Shot(form, QStringLiteral("frmCatg2Cat_alone_refused"));
}

} // namespace
