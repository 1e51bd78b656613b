// The node editor's catalogue code as a user fills it on the machinery tree's edit sheet: the
// combo's button calls the catalogue list of the component's stand type; several items picked there
// lock the catalogue editors and save one node per item; one item picked fills the code. The
// drop-down list offers a variant component every item of its stand type.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvExtLookupView.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvCatalogueStack.h"
#include "domain/assets/kvCatItemViewer.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProdLineViewer.h"
#include "domain/assets/kvStackItems.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvMain.h"
#include "tests/domain/assets/TreeNodes.h"

#include <functional>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace assetstest;

// Readable QString values in test failures.
inline void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

const char* const kMachine = "L001-M002";

class ProdLineEditCatalogue : public TaskContainerFixture {
protected:
    void TearDown() override {
        if (kv::TkvMultiSelectionWindow* w = kv::TkvCatalogueStack::Window()) w->CloseSilently();
        TaskContainerFixture::TearDown();
    }

    kv::TkvTreeListNode* FindNode(const QString& ACode) { return treenodes::NodeByCode(viewer, ACode); }
    QPoint NodeCenter(const QString& ACode) {
        kv::TkvTreeList* tree = viewer->TreeList();
        kv::TkvTreeListNode* node = FindNode(ACode);
        return node ? treenodes::ScrolledRowCentre(tree, node) : QPoint(-1, -1);
    }
    // The machinery tree opened from its menu entry, the nodes above ACode expanded (a click and the
    // right arrow), then ACode clicked and the record button AAction; "open" double-clicks ACode.
    kv::TfrmProdLineEdit* StartOn(const QString& ACode, const char* AAction) {
        if (!viewer) viewer = OpenMachineTree();
        EXPECT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        if (!viewer) return nullptr;
        kv::TkvTreeList* tree = viewer->TreeList();
        const QStringList parts = ACode.split(u'-');
        for (int depth = 1; depth < parts.size(); ++depth) {
            const QString above = parts.mid(0, depth).join(u'-');
            kv::TkvTreeListNode* node = FindNode(above);
            if (!node || node->Expanded()) continue;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, NodeCenter(above));
            QTest::keyClick(tree, Qt::Key_Right);
            QTest::qWait(20);
        }
        const QPoint at = NodeCenter(ACode);
        EXPECT_GE(at.x(), 0) << ACode.toStdString();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        if (QLatin1String(AAction) == QLatin1String("open"))
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        else
            Click(viewer, QString::fromLatin1(AAction));
        QTest::qWait(20);
        auto* editor = viewer->findChild<kv::TfrmProdLineEdit*>(QStringLiteral("frmProdLineEdit"));
        EXPECT_TRUE(editor && editor->isVisible()) << "the edit sheet shows the node editor";
        return editor && editor->isVisible() ? editor : nullptr;
    }
    // Drops the component list down, moves to the row of AShortName with the arrow keys, Enter.
    static void PickComponent(kv::TfrmProdLineEdit* AEditor, const QString& AShortName) {
        auto* combo =
            qobject_cast<kv::TkvDBLookupComboBox*>(AEditor->EditorOf(QStringLiteral("ComponentLook")));
        ASSERT_NE(combo, nullptr);
        QLineEdit* edit = combo->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Down);
        QApplication::processEvents();
        QTableView* list = combo->ListView();
        ASSERT_NE(list, nullptr) << "the component list drops down";
        int row = -1;
        for (int r = 0; r < list->model()->rowCount() && row < 0; ++r)
            for (int c = 0; c < list->model()->columnCount(); ++c)
                if (list->model()->index(r, c).data().toString() == AShortName) row = r;
        ASSERT_GE(row, 0) << AShortName.toStdString() << " is offered";
        QTest::keyClick(list, Qt::Key_Home);
        for (int r = 0; r < row; ++r)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
    }
    static kv::TkvDBExtLookupComboBox* CatalogueCombo(kv::TfrmProdLineEdit* AEditor) {
        return qobject_cast<kv::TkvDBExtLookupComboBox*>(AEditor->EditorOf(QStringLiteral("cir_catId")));
    }
    // Types ACode into the catalogue code (the list opens and searches as the user types) and
    // picks the row found with Enter.
    static void PickCatalogueItem(kv::TfrmProdLineEdit* AEditor, const QString& ACode) {
        kv::TkvDBExtLookupComboBox* combo = CatalogueCombo(AEditor);
        ASSERT_TRUE(combo && combo->isVisible());
        QLineEdit* edit = combo->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        // The first key goes to the box, the others to the list it opened.
        auto target = [&]() -> QWidget* {
            QWidget* popup = combo->PopupWindow();
            QWidget* list = popup ? popup->findChild<kv::TkvExtLookupView*>() : nullptr;
            return list ? list : static_cast<QWidget*>(edit);
        };
        for (const QChar ch : ACode)
            QTest::keyClicks(target(), QString(ch));
        ASSERT_NE(combo->PopupWindow(), nullptr) << "typing opens the list";
        QTest::keyClick(target(), Qt::Key_Return);
        QTest::qWait(20);
    }
    // The catalogue combo's second button: the list form it calls (the newest window), or nullptr.
    kv::TfrmCatItemViewer* CallCatalogueList(kv::TfrmProdLineEdit* AEditor) {
        kv::TkvDBExtLookupComboBox* combo = CatalogueCombo(AEditor);
        EXPECT_TRUE(combo && combo->isVisible()) << "the catalogue code is shown";
        if (!combo) return nullptr;
        auto* button = combo->findChild<QToolButton*>(QStringLiteral("Button1"));
        EXPECT_NE(button, nullptr) << "the catalogue code has its list button";
        if (!button) return nullptr;
        const int before = int(main->MdiArea()->subWindowList().size());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(30);
        const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        if (int(windows.size()) <= before) return nullptr;
        auto* list = qobject_cast<kv::TfrmCatItemViewer*>(windows.last()->widget());
        if (list) shelltest::ResizeWindow(windows.last(), 1100, 420);
        QTest::qWait(20);
        return list;
    }
    // Clicks the first row of ACodes and Ctrl+clicks the others in the list's grid.
    static void SelectCodes(kv::TfrmCatItemViewer* AList, const QStringList& ACodes) {
        auto* view = qobject_cast<kv::TkvGridDBTableView*>(AList->RootLevel()->View);
        ASSERT_NE(view, nullptr);
        kv::TkvGridColumn* code = view->GetColumnByFieldName(QStringLiteral("catUserCode"));
        ASSERT_NE(code, nullptr);
        kvdata::DataSet* ds = view->dataSet();
        ds->fetchAll();
        bool first = true;
        for (const QString& wanted : ACodes) {
            int row = -1;
            for (int r = 0; r < view->rowCount() && row < 0; ++r) {
                ds->setRecNo(r + 1);
                if (ds->fieldByName(QStringLiteral("catUserCode")).asString().trimmed() == wanted) row = r;
            }
            ASSERT_GE(row, 0) << wanted.toStdString() << " is listed";
            view->makeRowVisible(row);
            QTest::mouseClick(view->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              view->cellRect(row, code).center());
            first = false;
        }
        QTest::qWait(20);
    }
    // Clicks a command of a form's bar (its button, behind the bar's arrow when the list is too
    // narrow for it); false when it is not offered.
    static bool Run(QWidget* AForm, const char* AName) {
        const QString name = QLatin1String(AName);
        // The bar follows the focused row on its timer.
        if (!QTest::qWaitFor([AForm, name] { return shelltest::CommandEnabled(AForm, name); }, 2000))
            return false;
        shelltest::ClickCommand(AForm, name);
        QTest::qWait(30);
        return !::testing::Test::HasFatalFailure();
    }
    QString Item(const QString& ACode) {
        return Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode=%1")
                         .arg(kv::VarToQuotedSQL(ACode)));
    }
    int Count(const QString& ASql) { return kv::DB()->QueryInteger(ASql); }
    QString PositionOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID=%1")
                         .arg(kv::VarToQuotedSQL(NodeOf(ACode))));
    }
    static bool ReadOnly(kv::TfrmProdLineEdit* AEditor, const char* AField) {
        auto* editor = qobject_cast<kv::TkvCustomEdit*>(AEditor->EditorOf(QString::fromLatin1(AField)));
        return editor && editor->KitIsReadOnly();
    }

    kv::TfrmProdLineViewer* viewer = nullptr;
};

// Three items picked in the list and returned: the catalogue editors lock, "Copy from catalogue" is
// set, and the save makes one node per item below the machine, each with its item, names and code.
TEST_F(ProdLineEditCatalogue, SeveralItemsPickedInTheListSaveOneNodePerItem) {
    const QStringList codes{QStringLiteral("CAT0000002"), QStringLiteral("CAT0000005"),
                            QStringLiteral("CAT0000007")};
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    kv::TfrmProdLineEdit* editor = StartOn(QString::fromLatin1(kMachine), "actNewChild");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsInserting());
    PickComponent(editor, QStringLiteral("COMP"));
    ASSERT_EQ(editor->GetFieldValue(QStringLiteral("cir_ccId")).toInt(), 3);
    kv::TfrmCatItemViewer* list = CallCatalogueList(editor);
    ASSERT_NE(list, nullptr) << messages.join(u'|').toStdString();
    EXPECT_TRUE(list->objectName().startsWith(QStringLiteral("vwCatItems")))
        << list->objectName().toStdString();
    SelectCodes(list, codes);
    ASSERT_TRUE(Run(list, "actReturnValues"));
    ASSERT_EQ(editor->CatalogueStack()->Count(), 3) << "the picks wait in the catalogue stack";
    Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_list_picked"));
    const QString listName = list->objectName();
    ASSERT_TRUE(Run(list, "actReturnValue"));
    QTest::qWait(30);
    EXPECT_EQ(kv::Forms()->FindOpenForm(listName), nullptr) << "the list closes on return";
    for (const char* field : {"cir_catId", "cirCatBinding", "lntShortCut", "lntShortText", "UomLook"})
        EXPECT_TRUE(ReadOnly(editor, field)) << field << " is locked";
    EXPECT_TRUE(editor->GetFieldValue(QStringLiteral("cirCatBinding")).toBool());
    Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_several_returned"));

    Click(viewer, QStringLiteral("actSave"));
    QTest::qWait(30);
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(kv::TkvCatalogueStack::Window(), nullptr) << "the stack window closes after the save";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), before + 3);
    const QString parent = PositionOf(QString::fromLatin1(kMachine));
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QString node =
            Value(QStringLiteral("SELECT cirId FROM CatItemRole INNER JOIN EI2EI ON e2e_eitID=cirId "
                                 "WHERE cir_catId=%1 AND e2eParent_e2eID=%2 AND cir_ccId=3 "
                                 "AND cirCatBinding=1")
                      .arg(kv::VarToQuotedSQL(Item(code)), kv::VarToQuotedSQL(parent)));
        ASSERT_FALSE(node.isEmpty()) << "a node of the item below the machine";
        EXPECT_EQ(
            Value(QStringLiteral("SELECT lntShortCut FROM _LangText WHERE lnt_obtID=112 AND lntObjectID=%1 "
                                 "AND lnt_lngID=%2")
                      .arg(kv::VarToQuotedSQL(node))
                      .arg(kv::App()->GetLangID())),
            code);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT cirCode) FROM CatItemRole C INNER JOIN EI2EI ON "
                                   "e2e_eitID=cirId WHERE e2eParent_e2eID=%1 AND cir_catId IS NOT NULL AND "
                                   "cirCatBinding=1")
                        .arg(kv::VarToQuotedSQL(parent))),
              3)
        << "each node its own code";
    EXPECT_FALSE(editor->IsInserting());
    Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_several_saved"));
}

// The user closes the stack window of the picks: the new node is cancelled and nothing is written;
// the next new node has its catalogue editors free again.
TEST_F(ProdLineEditCatalogue, ClosingTheStackWindowCancelsTheNewNode) {
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    kv::TfrmProdLineEdit* editor = StartOn(QString::fromLatin1(kMachine), "actNewChild");
    ASSERT_NE(editor, nullptr);
    PickComponent(editor, QStringLiteral("COMP"));
    kv::TfrmCatItemViewer* list = CallCatalogueList(editor);
    ASSERT_NE(list, nullptr) << messages.join(u'|').toStdString();
    SelectCodes(list, {QStringLiteral("CAT0000001"), QStringLiteral("CAT0000003")});
    ASSERT_TRUE(Run(list, "actReturnValues"));
    ASSERT_TRUE(Run(list, "actReturnValue"));
    kv::TkvMultiSelectionWindow* window = kv::TkvCatalogueStack::Window();
    ASSERT_NE(window, nullptr);
    window->close();
    QTest::qWait(30);
    EXPECT_FALSE(editor->IsInserting()) << "the new node is cancelled";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), before);

    editor = StartOn(QString::fromLatin1(kMachine), "actNewChild");
    ASSERT_NE(editor, nullptr);
    PickComponent(editor, QStringLiteral("COMP"));
    EXPECT_FALSE(ReadOnly(editor, "cir_catId"));
    EXPECT_FALSE(ReadOnly(editor, "lntShortText"));
    Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_stack_closed"));
}

// Which list the button calls and what a return does there, per component and state: the list of
// the component's stand type; a new node takes several items of the component as default (of its
// stand type unless the component is a variant); a node being edited takes the one item returned.
TEST_F(ProdLineEditCatalogue, TheButtonCallsTheListOfTheComponentsStandType) {
    // Items listed that do not fit: CAT0000019 and TSK0000010 have another default component.
    Exec(QStringLiteral("UPDATE CatalogueItem SET catDefault_ccId=2 WHERE catUserCode='CAT0000019'"));
    Exec(QStringLiteral("UPDATE CatalogueItem SET catDefault_ccId=3 WHERE catUserCode='TSK0000010'"));
    struct Case {
        const char* Name;
        const char* Node;   // the machine for a new child, else the node edited
        const char* Action; // the record button, or "open" for a double-click
        const char* Component;
        bool Variant;
        const char* List;
        bool SeveralOffered;
        QStringList Picked;  // selected together in the list
        QStringList Stacked; // of them, what the stack takes
        // The list form the components' stand type names; one that matches no registered form
        // leaves the choice to the registry (its first list of items).
        const char* StandTypeList = "vwCatItems";
    };
    const QStringList parts = {QStringLiteral("CAT0000004"), QStringLiteral("CAT0000019")};
    const QStringList tasks = {QStringLiteral("TSK0000002"), QStringLiteral("TSK0000010")};
    const Case cases[] = {
        {"new_component", kMachine, "actNewChild", "COMP", false, "vwCatItems", true, parts, {"CAT0000004"}},
        {"new_variant", kMachine, "actNewChild", "COMP", true, "vwCatItems", true, parts, {"CAT0000004"}},
        {"new_task", kMachine, "actNewChild", "TASK", false, "vwCatTaskItems", true, tasks, {"TSK0000002"}},
        {"edit_component", "L001-M002-C01", "open", nullptr, false, "vwCatItems", false, {}, {}},
        {"unknown_list_form",
         "L001-M002-C01",
         "open",
         nullptr,
         false,
         "vwCatItems",
         false,
         {},
         {},
         "vwNoSuchForm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("UPDATE CatComponent SET ccIsVariant=%1 WHERE ccId=3").arg(c.Variant ? 1 : 0));
        Exec(QStringLiteral("UPDATE CatItemStandType SET cistListFormName='%1' WHERE cistId=1")
                 .arg(QLatin1String(c.StandTypeList)));
        if (kvdata::DataSet* forms = kv::DomainGlobals()->ComponentListFormsLookup(); forms->isActive())
            kv::AsDS(forms)->Requery(true, false);
        kv::TfrmProdLineEdit* editor = StartOn(QString::fromLatin1(c.Node), c.Action);
        ASSERT_NE(editor, nullptr);
        if (c.Component) PickComponent(editor, QString::fromLatin1(c.Component));
        kv::TfrmCatItemViewer* list = CallCatalogueList(editor);
        ASSERT_NE(list, nullptr) << messages.join(u'|').toStdString();
        EXPECT_TRUE(list->objectName().startsWith(QLatin1String(c.List))) << list->objectName().toStdString();
        EXPECT_EQ(shelltest::CommandShown(list, QStringLiteral("actReturnValues")), c.SeveralOffered);
        Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_list_%1").arg(QLatin1String(c.Name)));
        if (c.SeveralOffered) {
            SelectCodes(list, c.Picked);
            ASSERT_TRUE(Run(list, "actReturnValues"));
            QStringList stacked;
            for (int i = 0; i < editor->CatalogueStack()->Count(); ++i)
                stacked << Value(
                    QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId=%1")
                        .arg(kv::VarToQuotedSQL(
                            qobject_cast<kv::TkvStackItem*>(editor->CatalogueStack()->Item(i))->ItemId())));
            stacked.sort();
            EXPECT_EQ(stacked, c.Stacked);
        }
        if (!c.SeveralOffered) {
            // One item returned into the code: the node takes the item and its names.
            SelectCodes(list, {QStringLiteral("CAT0000004")});
            ASSERT_TRUE(Run(list, "actReturnValue"));
            EXPECT_EQ(kv::VarToStr(editor->GetFieldValue(QStringLiteral("cir_catId"))).trimmed(),
                      Item(QStringLiteral("CAT0000004")));
            EXPECT_EQ(kv::VarToStr(editor->GetFieldValue(QStringLiteral("lntShortCut"))).trimmed(),
                      QStringLiteral("CAT0000004"));
            EXPECT_FALSE(ReadOnly(editor, "cir_catId")) << "one item leaves the code free";
            Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_one_returned"));
        } else if (QMdiSubWindow* window = qobject_cast<QMdiSubWindow*>(list->parentWidget())) {
            window->close();
            QTest::qWait(20);
        }
        prompts->answer = kv::mrNo;
        Click(viewer, QStringLiteral("actCancel"));
        QTest::qWait(20);
        EXPECT_EQ(kv::TkvCatalogueStack::Window(), nullptr) << "a cancelled node closes its stack";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        prompts->texts.clear();
    }
}

// An item picked in the code's list fills the node: a task item its norm and norm unit, an item
// whose default component counts quantities the quantity and unit; the names follow the item and
// are locked while "Copy from catalogue" is ticked. The component stays writable on a new node and
// on a node without an item, and is locked on a node bound to an item.
TEST_F(ProdLineEditCatalogue, APickedItemFillsTheNodeAndABoundNodeKeepsItsComponent) {
    Exec(QStringLiteral("UPDATE CatalogueItem SET cat_cistId=7, catDefault_ccId=4, catDefaultQty=2.5, "
                        "catDefault_uomId=13 WHERE catUserCode='CAT0000020'"));
    Exec(QStringLiteral("UPDATE CatalogueItem SET catDefaultQty=3, catDefault_uomId=2 WHERE "
                        "catUserCode='CAT0000004'"));
    Exec(QStringLiteral("UPDATE CatComponent SET ccIsCatQuantity=1 WHERE ccId=3"));
    struct Case {
        const char* Name;
        const char* Node;
        const char* Action; // a record button, or "open" for a double-click
        const char* Component;
        const char* Item;
        QStringList Filled; // field=value after the pick
        bool ComponentWritable;
    };
    const Case cases[] = {
        {"task_item",
         kMachine,
         "actNewChild",
         "TASK",
         "CAT0000020",
         {"cirNormQty=2.5", "cirNorm_uomId=13"},
         true},
        {"quantity_item", kMachine, "actNewChild", "COMP", "CAT0000004", {"cirQty=3", "cir_uomId=2"}, true},
        {"bound_node", "L001-M002-C01", "open", nullptr, nullptr, {}, false},
        {"node_without_item", kMachine, "open", nullptr, nullptr, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        kv::TfrmProdLineEdit* editor = StartOn(QString::fromLatin1(c.Node), c.Action);
        ASSERT_NE(editor, nullptr);
        QWidget* bevel = editor->findChild<QWidget*>(QStringLiteral("Bevel2"));
        ASSERT_NE(bevel, nullptr);
        EXPECT_EQ(bevel->isVisible(), !c.Component) << "the rule shows with a known component";
        if (c.Component) PickComponent(editor, QString::fromLatin1(c.Component));
        EXPECT_TRUE(bevel->isVisible());
        if (c.Item) {
            PickCatalogueItem(editor, QString::fromLatin1(c.Item));
            EXPECT_EQ(kv::VarToStr(editor->GetFieldValue(QStringLiteral("cir_catId"))).trimmed(),
                      Item(QString::fromLatin1(c.Item)));
            EXPECT_EQ(kv::VarToStr(editor->GetFieldValue(QStringLiteral("lntShortCut"))).trimmed(),
                      QString::fromLatin1(c.Item));
            EXPECT_TRUE(editor->GetFieldValue(QStringLiteral("cirCatBinding")).toBool());
            EXPECT_TRUE(ReadOnly(editor, "lntShortText"));
            for (const QString& filled : c.Filled) {
                const QString field = filled.section(u'=', 0, 0);
                EXPECT_EQ(editor->GetFieldValue(field).toDouble(), filled.section(u'=', 1).toDouble())
                    << field.toStdString();
            }
            const char* shown =
                c.Filled.first().startsWith(QLatin1String("cirNorm")) ? "cirNormQty" : "cirQty";
            EXPECT_TRUE(editor->EditorOf(QString::fromLatin1(shown))->isVisible()) << shown;
        }
        EXPECT_EQ(ReadOnly(editor, "ComponentLook"), !c.ComponentWritable);
        Shot(main.get(), QStringLiteral("ProdLineEdit_catalogue_%1").arg(QLatin1String(c.Name)));
        if (editor->IsInserting()) {
            prompts->answer = kv::mrNo;
            Click(viewer, QStringLiteral("actCancel"));
            QTest::qWait(20);
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        prompts->texts.clear();
    }
}

// The drop-down list of the code: a variant component offers every item of its stand type, any
// other component the items whose default component it is.
TEST_F(ProdLineEditCatalogue, AVariantComponentOffersEveryItemOfItsStandType) {
    Exec(QStringLiteral(
        "UPDATE CatalogueItem SET catDefault_ccId=2 WHERE catUserCode IN('CAT0000018','CAT0000019')"));
    const int all = Count(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE cat_cistId=1"));
    for (bool variant : {false, true}) {
        SCOPED_TRACE(variant ? "variant" : "plain");
        Exec(QStringLiteral("UPDATE CatComponent SET ccIsVariant=%1 WHERE ccId=3").arg(variant ? 1 : 0));
        kv::TfrmProdLineEdit* editor = StartOn(QString::fromLatin1(kMachine), "actNewChild");
        ASSERT_NE(editor, nullptr);
        PickComponent(editor, QStringLiteral("COMP"));
        kv::TkvDBExtLookupComboBox* combo = CatalogueCombo(editor);
        ASSERT_TRUE(combo && combo->isVisible());
        auto* button = combo->findChild<QToolButton*>(QStringLiteral("Button0"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
        QWidget* popup = combo->PopupWindow();
        ASSERT_NE(popup, nullptr) << "the list drops down";
        auto* view = popup->findChild<kv::TkvExtLookupView*>();
        ASSERT_NE(view, nullptr);
        view->dataSet()->fetchAll();
        EXPECT_EQ(view->rowCount(), variant ? all : all - 2);
        shelltest::Screenshot(
            popup->window(),
            QStringLiteral("ProdLineEdit_catalogue_dropdown_%1").arg(variant ? "variant" : "plain"));
        QTest::mouseClick(button, Qt::LeftButton); // closes the list again
        QTest::qWait(20);
        EXPECT_EQ(combo->PopupWindow(), nullptr);
        prompts->answer = kv::mrNo;
        Click(viewer, QStringLiteral("actCancel"));
        QTest::qWait(20);
    }
}

// The drop-down list leaves out the items the user's groups hide: an item is hidden when rules of
// the user's groups cover its group or one of its further groups and none of those rules shows
// it; rules of a group the user is not in count for nothing, and a further-group row without an
// item hides nothing. The rows shown are those the rule checked item by item gives.
TEST_F(ProdLineEditCatalogue, TheListLeavesOutTheItemsTheUsersGroupsHide) {
    const QStringList groups = Column(QStringLiteral("SELECT TOP 4 catgId FROM CatGroup ORDER BY catgId"));
    const QStringList items = Column(QStringLiteral(
        "SELECT TOP 6 catUserCode FROM CatalogueItem WHERE cat_cistId=1 ORDER BY catUserCode"));
    ASSERT_EQ(groups.size(), 4);
    ASSERT_EQ(items.size(), 6);
    const QString user = kv::VarToQuotedSQL(kv::App()->GetUserID());
    Exec(QStringLiteral("DELETE FROM Catg2Usg"));
    Exec(QStringLiteral("DELETE FROM Catg2Cat"));
    Exec(QStringLiteral("UPDATE CatalogueItem SET cat_catgId='%1', catDefault_ccId=3 WHERE cat_cistId=1")
             .arg(groups[0]));
    if (Value(QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgID=%1").arg(user)).toInt() == 0)
        Exec(
            QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgName,usgAdmin) VALUES (%1,1,'User',0)")
                .arg(user));
    // The user is in groups 1 and 2, not in 3.
    for (int g = 1; g <= 3; ++g) {
        Exec(QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgName,usgAdmin) VALUES "
                            "('U000000000000000000000000000000%1',2,'Group %1',0)")
                 .arg(g));
        if (g < 3)
            Exec(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES "
                                "('U000000000000000000000000000000%1',%2)")
                     .arg(g)
                     .arg(user));
    }
    // Catalogue group 1 hidden by user group 1; 2 hidden by 1 and shown by 2; 3 hidden by 3 only.
    const struct {
        int catalogueGroup, userGroup, visible;
    } rules[] = {{1, 1, 0}, {2, 1, 0}, {2, 2, 1}, {3, 3, 0}};
    int id = 0;
    for (const auto& rule : rules)
        Exec(QStringLiteral(
                 "INSERT INTO Catg2Usg (c2uID,c2u_catgId,c2u_usgID,c2uEditable,c2uVisible) VALUES "
                 "('R00000000000000000000000000000%1','%2','U000000000000000000000000000000%3',0,%4)")
                 .arg(++id, 2, 10, QLatin1Char('0'))
                 .arg(groups[rule.catalogueGroup])
                 .arg(rule.userGroup)
                 .arg(rule.visible));
    const struct {
        int group, further; // catalogue groups; further -1: none
        bool shown;
    } cases[] = {{1, -1, false}, {1, 2, true}, {0, 1, false}, {3, -1, true}, {2, -1, true}, {0, 3, true}};
    QStringList hidden;
    for (int i = 0; i < 6; ++i) {
        const QString item =
            Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode='%1'").arg(items[i]));
        Exec(QStringLiteral("UPDATE CatalogueItem SET cat_catgId='%1' WHERE catId='%2'")
                 .arg(groups[cases[i].group], item));
        if (cases[i].further >= 0)
            Exec(QStringLiteral("INSERT INTO Catg2Cat (c2cID,c2c_catId,c2c_catgId) VALUES "
                                "('C00000000000000000000000000000%1','%2','%3')")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(item, groups[cases[i].further]));
        if (!cases[i].shown) hidden << items[i];
    }
    Exec(QStringLiteral("INSERT INTO Catg2Cat (c2cID,c2c_catId,c2c_catgId) VALUES "
                        "('C0000000000000000000000000000099',NULL,'%1')")
             .arg(groups[1]));
    // The rule checked item by item.
    QStringList expected = Column(
        QStringLiteral("SELECT catUserCode FROM CatalogueItem CI WHERE cat_cistId=1 AND NOT EXISTS(SELECT * "
                       "FROM Catg2Usg INNER JOIN _Users2Groups ON u2g_usgID=c2u_usgID WHERE c2u_catgId "
                       "IN(SELECT CI.cat_catgId UNION ALL SELECT c2c_catgId FROM Catg2Cat WHERE "
                       "c2c_catId=CI.catId) AND u2gUser_usgID=%1 HAVING SUM(CASE WHEN c2uVisible=1 THEN 1 "
                       "ELSE 0 END) = 0) ORDER BY catUserCode")
            .arg(user));
    for (const QString& code : hidden)
        EXPECT_FALSE(expected.contains(code)) << code.toStdString();
    EXPECT_EQ(expected.size(),
              Value(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE cat_cistId=1")).toInt() - 2);

    kv::TfrmProdLineEdit* editor = StartOn(QString::fromLatin1(kMachine), "actNewChild");
    ASSERT_NE(editor, nullptr);
    PickComponent(editor, QStringLiteral("COMP"));
    kv::TkvDBExtLookupComboBox* combo = CatalogueCombo(editor);
    ASSERT_TRUE(combo && combo->isVisible());
    auto* button = combo->findChild<QToolButton*>(QStringLiteral("Button0"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(20);
    QWidget* popup = combo->PopupWindow();
    ASSERT_NE(popup, nullptr) << "the list drops down";
    auto* view = popup->findChild<kv::TkvExtLookupView*>();
    ASSERT_NE(view, nullptr);
    shelltest::Screenshot(popup->window(), QStringLiteral("ProdLineEdit_catalogue_dropdown_groups"));
    kvdata::DataSet* list = view->dataSet();
    list->fetchAll();
    QStringList shown;
    for (int r = 0; r < list->recordCount(); ++r)
        shown << list->valueAt(r, *list->findField(QStringLiteral("catUserCode"))).toString();
    shown.sort();
    EXPECT_EQ(shown, expected);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(20);
    prompts->answer = kv::mrNo;
    Click(viewer, QStringLiteral("actCancel"));
    QTest::qWait(20);
}

} // namespace
