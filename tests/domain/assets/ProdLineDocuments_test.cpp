// Requests, orders and reports started from the machinery tree and the machinery table, as a user
// starts them: the selected task nodes reach the document form that the form-call register names,
// one as "DirectTreeCirID", several through the document stack as "DirectTreeStack".
#include "tests/domain/assets/ProdLineCommandsFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvProdLineStack.h"
#include "domain/assets/kvProdLineViewer.h"
#include "domain/assets/kvStackItems.h"
#include "forms/viewer/kvViewerLevel.h"

#include <QAction>
#include <QPointer>
#include <QTest>

using namespace assetstest;

namespace assetstest {

// The document list a call opens: it keeps what it was handed.
class TestDocumentList : public kv::TkvMDIForm {
    Q_OBJECT
public:
    // Registered below through its staticMetaObject. QMetaObject::newInstance can only reach a
    // constructor marked Q_INVOKABLE.
    Q_INVOKABLE explicit TestDocumentList(QWidget* AParent = nullptr) : kv::TkvMDIForm(AParent) {
        Last = this;
    }
    void Initialize(kv::TkvParams* AParams) override {
        // A call without parameters leaves Received empty, so the lookups in the tests then find
        // neither a node nor a stack.
        if (AParams) Received.Assign(AParams);
    }
    kv::TkvParams Received;
    // The tests get at the opened form through this pointer. As a QPointer it turns null when the
    // form is destroyed, and the tests also reset it before a click, so a non-null value
    // afterwards means that click opened a form.
    static inline QPointer<TestDocumentList> Last;
};

} // namespace assetstest

namespace {

// Puts a document form into the database and the form registry, so that the commands have
// something to open. TestDocumentList takes the place of a real document list and shows what was
// passed on.
class ProdLineDocuments : public ProdLineCommandsFixture {
protected:
    // Orders and reports have a document form; requests have none yet.
    void BeforeMainWindow() override {
        // The three tables hang together by value: frv_frmID repeats the frmID, and fcrFormName
        // repeats the frmName. Two register rows lead to the same form, one ending in 'fwdOrdTr'
        // and one in 'fwdRepTr'. No row is added for requests, which is why the test expects
        // actCreateReqDoc to be disabled.
        const char* const rows[] = {
            "INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid) VALUES "
            "('D0C70000000000000000000000000001','frmTestDocuments',1,'3EDCC491435B4394B1F217E408E85519',1)",
            "INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) VALUES "
            "('D0C70000000000000000000000000001','D0C70000000000000000000000000001',"
            "'3EDCC491435B4394B1F217E408E85519',1)",
            "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
            "('D0C70000000000000000000000000002','frmTestDocuments','fwdOrdTr',1),"
            "('D0C70000000000000000000000000003','frmTestDocuments','fwdRepTr',1)"};
        for (const char* row : rows)
            ASSERT_TRUE(kv::DB()->ExecSQL(QString::fromLatin1(row), false, true)) << row;
    }
    void SetUp() override {
        ProdLineCommandsFixture::SetUp();
        // The name has to match frmName and fcrFormName in the rows above, as it ties the stored
        // form to this class.
        kv::Forms()->RegisterMDIForm(QStringLiteral("frmTestDocuments"), &TestDocumentList::staticMetaObject,
                                     false, nullptr);
    }
    // Turns a node id into its cirCode, so the expected values can be written as readable codes
    // instead of generated ids.
    QString CodeOf(const QVariant& ANode) {
        return Value(
            QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId='%1'").arg(ANode.toString()));
    }
};

TEST_F(ProdLineDocuments, TheSelectedTasksReachTheDocumentForm) {
    // The report's sibling: the second machine's component lists under the first task's item.
    const QString taskItem = Value(QStringLiteral("SELECT MIN(catId) FROM CatalogueItem"));
    shelltest::ExecSqlite(
        db,
        QStringLiteral("UPDATE CatItemRole SET cir_catId='%1' WHERE cirCode='L001-M001-C02'").arg(taskItem));
    // Makes the item of L001-M001-C01 an inferior of taskItem, which L001-M001-C02 now carries.
    // The report case depends on this link: without it C01 would not be expected next to C02.
    // COALESCE gives the first id as 1 when Cat2Cat is empty.
    shelltest::ExecSqlite(
        db, QStringLiteral("INSERT INTO Cat2Cat (cat2catId,cat2catSuperior_catId,"
                           "cat2catInferior_catId) SELECT (SELECT COALESCE(MAX(cat2catId),0)+1 "
                           "FROM Cat2Cat),'%1',cir_catId FROM CatItemRole WHERE cirCode='L001-M001-C01'")
                .arg(taskItem));
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    struct Case {
        const char* What;
        const char* Action;
        QStringList Selected;
        const char* CirID;   // "DirectTreeCirID"; nullptr: none
        QStringList Stacked; // the nodes of "DirectTreeStack"
    };
    // CirID and Stacked exclude each other: one selected task travels as a single node, two travel
    // as a stack. In the report case two selected nodes become three, with C01 directly behind the
    // C02 it belongs to.
    const Case cases[] = {
        {"one task: its node", "actCreateOrdDoc", {"L001-M001-C02"}, "L001-M001-C02", {}},
        {"two tasks through the stack",
         "actCreateOrdDoc",
         {"L001-M001-C02", "L001-M002-C02"},
         nullptr,
         {"L001-M001-C02", "L001-M002-C02"}},
        {"a report takes the siblings along",
         "actCreateRepDoc",
         {"L001-M001-C02", "L001-M002-C02"},
         nullptr,
         {"L001-M001-C02", "L001-M001-C01", "L001-M002-C02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        for (const QString& code : c.Selected)
            ClickNode(viewer, code);
        // This pass builds the selection: the plain click on the first node starts it afresh, and
        // the Ctrl+clicks add the others.
        for (int i = 0; i < c.Selected.size(); ++i)
            ClickNode(viewer, c.Selected[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_TRUE(Enabled(viewer, c.Action));
        EXPECT_FALSE(Enabled(viewer, "actCreateReqDoc")) << "no request form is installed";
        TestDocumentList::Last = nullptr;
        ASSERT_NO_FATAL_FAILURE(Click(viewer, c.Action));
        QTest::qWait(20);
        ASSERT_FALSE(TestDocumentList::Last.isNull());
        // A reference into the form itself, so everything is read from it before the form is
        // closed further down.
        const kv::TkvParams& got = TestDocumentList::Last->Received;
        EXPECT_EQ(CodeOf(got.GetValue(QStringLiteral("DirectTreeCirID"))), QString::fromLatin1(c.CirID));
        // The cast gives null both for a missing object and for one of another type, so the next
        // check covers both.
        auto* stack = qobject_cast<kv::TkvProdLineStack*>(got.GetObject(QStringLiteral("DirectTreeStack")));
        EXPECT_EQ(stack != nullptr, !c.Stacked.isEmpty());
        QStringList stacked;
        for (int i = 0; stack && i < stack->Count(); ++i)
            stacked << CodeOf(stack->NodeItem(i)->CirId);
        // Compares the order as well as the content, unlike the table test, which sorts first.
        EXPECT_EQ(stacked, c.Stacked);
        if (stack) {
            Shot(kv::TkvProdLineStack::Window(), QStringLiteral("ProdLineStack_documents_%1").arg(c.Action));
            // While the stack shows this viewer's rows, no further document starts.
            TestDocumentList::Last->parentWidget()->close();
            QApplication::processEvents();
            // The closed form may still exist, so the pointer is cleared by hand. Only a newly
            // built form could set it again.
            TestDocumentList::Last = nullptr;
            // EvenDisabled sends the click whatever the state of the action, so the check rests on
            // no form being opened and not on the button looking disabled.
            ASSERT_NO_FATAL_FAILURE(Click(viewer, c.Action, shelltest::TClickWhen::EvenDisabled));
            QTest::qWait(20);
            EXPECT_TRUE(TestDocumentList::Last.isNull());
            // An open stack blocks further documents, so it has to go before the next case clicks
            // its action.
            stack->Close();
        } else {
            TestDocumentList::Last->parentWidget()->close();
            QApplication::processEvents();
        }
    }
    // Nodes that are no tasks start nothing.
    for (const char* code : {"L001-M001", "L001-M001-C01"}) {
        ClickNode(viewer, QString::fromLatin1(code));
        EXPECT_FALSE(Enabled(viewer, "actCreateOrdDoc")) << code;
        EXPECT_FALSE(Enabled(viewer, "actCreateRepDoc")) << code;
    }
    Shot(main.get(), QStringLiteral("ProdLineViewer_document_commands"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The table has no selection rule: of two tasks and a component, the two tasks travel.
TEST_F(ProdLineDocuments, TheTablePassesTheSelectedTasksOnlyThroughTheStack) {
    shelltest::ClickMenuPath(main->MainMenu(),
                             {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                              QStringLiteral("actProdLineTable")});
    QTest::qWait(20);
    auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwProdLineTable")));
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    // The clicks below go to cell centres without scrolling, so the picked rows must lie inside
    // the viewport at this size.
    shelltest::ResizeWindow(viewer->parentWidget(), 900, 420);
    kv::TkvGridDBTableView* view = viewer->RootLevel()->View;
    // The rows of the production line, found with the arrow keys.
    const QStringList picked = {"L001-M001-C02", "L001-M002-C02", "L001-M001-C01"};
    QList<int> rows;
    for (const QString& code : picked) {
        view->setFocus();
        // Each search starts again from the top, so the order of the picked codes does not have to
        // follow the order of the rows.
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < view->rowCount(); ++i) {
            // The field values come from the focused row, which the Down key moves along. The code
            // alone is not enough: the row must also have e2e_esuID 45001.
            if (viewer->RootLevel()->GetFieldValue(QStringLiteral("cirCode")).toString() == code &&
                viewer->RootLevel()->GetFieldValue(QStringLiteral("e2e_esuID")).toInt() == 45001) {
                rows << view->focusedRow();
                break;
            }
            QTest::keyClick(view, Qt::Key_Down);
        }
    }
    // The loop below uses fixed indexes into rows. A code that was not found would shift them or
    // leave one out of range.
    ASSERT_EQ(rows.size(), 3);
    // The component last: the command follows the focused row, so a task is focused at the end.
    for (int i : {2, 0, 1}) {
        // The component, rows[2], is clicked first without a modifier, then the tasks rows[0] and
        // rows[1] with Ctrl. The focus thus ends on L001-M002-C02 while all three rows stay
        // selected.
        const QRect cell = view->cellRect(rows[i], view->visibleColumns().first());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 2 ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
    }
    ASSERT_TRUE(Enabled(viewer, "actCreateOrdDoc"));
    Shot(main.get(), QStringLiteral("vwProdLineTable_tasks_selected"));
    TestDocumentList::Last = nullptr;
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actCreateOrdDoc"));
    QTest::qWait(20);
    ASSERT_FALSE(TestDocumentList::Last.isNull());
    auto* stack = qobject_cast<kv::TkvProdLineStack*>(
        TestDocumentList::Last->Received.GetObject(QStringLiteral("DirectTreeStack")));
    ASSERT_NE(stack, nullptr);
    QStringList stacked;
    for (int i = 0; i < stack->Count(); ++i)
        stacked << CodeOf(stack->NodeItem(i)->CirId);
    // Sorted because only the set of nodes matters here. L001-M001-C01 was selected too, so its
    // absence shows that the component was left out.
    stacked.sort();
    EXPECT_EQ(stacked, QStringList({"L001-M001-C02", "L001-M002-C02"}));
    stack->Close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

#include "ProdLineDocuments_test.moc"
