// The catalogue source list called for a row to make an item from, and an item's alternative
// groups picked from the group tree: real clicks on rows, cells and the form tool bars' buttons.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCatg2Cat.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "domain/assets/kvCatItemViewer.h"
#include "domain/assets/kvCatSourceViewer.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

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
            // Nor does the return command's own operation hand it back.
            viewer->ReturnValueToCaller();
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

// The item list's command opens the source list; the row handed back there starts a new item in
// the list's edit sheet, filled from that row.
TEST_F(CatSourceAndAlternativeGroups, TheItemListMakesANewItemFromTheSourceRowPickedThere) {
    main->GetMainAction(QStringLiteral("actCatItems"))->trigger();
    QTest::qWait(20);
    auto* items = Newest<kv::TfrmCatItemViewer>();
    ASSERT_NE(items, nullptr) << messages.join(u'|').toStdString();
    shelltest::ResizeWindow(items->parentWidget(), 1200, 520);
    // The command of the list's tool menu.
    kv::TkvToolBarProxy* bar = nullptr;
    for (QWidget* w = items; w && !bar; w = w->parentWidget())
        bar = w->findChild<kv::TkvToolBarProxy*>();
    ASSERT_NE(bar, nullptr);
    QAction* create = bar->FindAction(QStringLiteral("actCreateCatFromSource"), true);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isVisible() && create->isEnabled());
    create->trigger();
    QTest::qWait(20);
    kv::TfrmCatSourceViewer* sources = Newest<kv::TfrmCatSourceViewer>();
    ASSERT_NE(sources, nullptr) << "the command opened no source list";
    shelltest::ResizeWindow(sources->parentWidget(), 760, 300);
    ClickSource(sources, QStringLiteral("SRC900003"));
    ASSERT_TRUE(Offered(sources, "actReturnValue"));
    QTest::mouseClick(Button(sources, "actReturnValue"), Qt::LeftButton);
    QTest::qWait(20);
    auto* form = qobject_cast<kv::TfrmCatItemBaseEdit*>(items->RootLevel()->EditForm);
    ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString()
                             << items->IsEditSheetShown();
    EXPECT_TRUE(items->IsEditSheetShown());
    EXPECT_TRUE(form->IsInserting());
    EXPECT_EQ(form->GetFieldValue(QStringLiteral("catCode")).toString(), QStringLiteral("SRC900003"));
    EXPECT_EQ(form->GetFieldValue(QStringLiteral("catNote")).toString(),
              QStringLiteral("From the supplier's list"));
    Shot(main.get(), QStringLiteral("TfrmCatItemViewer_from_source"));
    items->CancelEdit();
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
