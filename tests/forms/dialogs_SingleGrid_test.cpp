// The single-grid form opened by name through the registry: its grid over the module's dataset,
// editing a row in the grid, default values for new rows, ":Filter", its layout kept in
// _PropertyStore across openings.
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvToolsImpl.h"
#include "core/util/kvProperties.h"
#include "data/dataset/kvDataSet.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/dialogs/kvInstallDialogs.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/stores/kvInstallStores.h"
#include "platform/data/DataSet.h"
#include "tests/forms/FormsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace kv;

namespace kvtest {

namespace {

// Supplies the dataset of the parts form and records each form name it is asked for, so the tests
// can check both the name and the number of requests.
class PartsBuilder : public IkvSingleFormDstBuilder {
public:
    QStringList Asked;
    TkvDataSet* BuildDataSet(const QString& AFormName) override {
        Asked << AFormName;
        // The statement, the key field parID and the table SgParts belong together: edits made in
        // the grid are written back to SgParts by that key.
        return new TkvDataSet(QStringLiteral("SELECT parID,parName,parQty FROM SgParts ORDER BY parID"),
                              QStringLiteral("parID"), true, 0, QStringLiteral("SgParts"), true);
    }
};

} // namespace

class StoresSingleGrid : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        Exec(QStringLiteral(
            "CREATE TABLE SgParts (parID varchar(10) NOT NULL PRIMARY KEY, parName varchar(40), "
            "parQty int)"));
        Exec(
            QStringLiteral("INSERT INTO SgParts VALUES ('P1','Bolt',10),('P2','Nut',20),('P3','Washer',30)"));
        AddForm(QStringLiteral("frmSgParts"));
        // The form row has to be in the database before the reload, and the stores and the
        // single-grid support are installed before the form is registered with its builder.
        Reload();
        InstallFormStores();
        InstallSingleGrid(*forms);
        // Only the address of the builder is handed over. It is a member of the fixture, so it
        // outlives any form opened during the test body.
        forms->RegisterSingleGridForm(QStringLiteral("frmSgParts"), &builder, QString(), nullptr);
    }
    void TearDown() override {
        FormsFixture::TearDown();
        // The maker is set through a free function and so is not tied to this fixture. It is
        // cleared once the base has torn down, so that the next test does not start with it.
        SetFormLayoutStoreMaker(nullptr);
    }
    // Opens the form and returns it, or null when it is not open or is of another class, so
    // callers check the result. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    TfrmSingleGrid* Open(const QVariant& ALocateID = QVariant()) {
        TkvParams params;
        // The parameter is left out altogether when no key is given, so a plain opening is tested
        // without an empty "LocateID".
        if (ALocateID.isValid()) params.SetValue(QStringLiteral("LocateID"), ALocateID);
        EXPECT_TRUE(forms->OpenForm(QStringLiteral("frmSgParts"), &params))
            << messages.join('\n').toStdString();
        auto* form = qobject_cast<TfrmSingleGrid*>(forms->FindOpenForm(QStringLiteral("frmSgParts")));
        // Events queued by the opening are worked off first, so that later clicks meet a grid that
        // is already laid out.
        if (form) QApplication::processEvents();
        return form;
    }
    // Returns the first value of the query as text; the string stays empty if the query sets
    // nothing.
    QString Scalar(const QString& ASql) {
        QString value;
        DB()->QueryString(ASql, value);
        return value;
    }
    // Edits a cell as a user does: click, F2, type, Return. The ASSERT inside leaves only this
    // helper, not the calling test, which then goes on and fails at its own checks.
    void EditCell(TfrmSingleGrid* AForm, int ARow, const char* AField, const QString& AText) {
        TkvGridDBTableView* view = AForm->View();
        TkvGridColumn* column = view->GetColumnByFieldName(QLatin1String(AField));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(ARow, column).center());
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(view->activeEditor());
        // The old text is selected so that typing replaces it: "Bolt" becomes "Hex bolt" and not a
        // mixture of the two.
        if (auto* line = view->activeEditor()->findChild<QLineEdit*>()) line->selectAll();
        QTest::keyClicks(view->activeEditor(), AText);
        // Return closes the cell editor only. The row itself is posted when the caller moves to
        // another row.
        QTest::keyClick(view->activeEditor(), Qt::Key_Return);
        QApplication::processEvents();
    }
    PartsBuilder builder;
};

TEST_F(StoresSingleGrid, OpensByNameEditsAndSavesARow) {
    TfrmSingleGrid* form = Open(QStringLiteral("P2"));
    ASSERT_NE(nullptr, form);
    // The list holds exactly one name, so one opening asks the builder once.
    EXPECT_EQ(QStringList{QStringLiteral("frmSgParts")}, builder.Asked);
    EXPECT_EQ(3, form->View()->columnCount());
    // The form stands on P2, the second row, because of the "LocateID" parameter and not because
    // it is where the dataset starts.
    EXPECT_EQ(QStringLiteral("P2"), form->DataSet()->fieldByName(QStringLiteral("parID")).value().toString());
    Screenshot(form, QStringLiteral("stores_single_grid_open"));

    EditCell(form, 0, "parName", QStringLiteral("Hex bolt"));
    QTest::keyClick(form->View(), Qt::Key_Down); // leaving the row posts it
    EXPECT_FALSE(form->DataSet()->isEditing());
    EXPECT_EQ(QStringLiteral("Hex bolt"),
              Scalar(QStringLiteral("SELECT parName FROM SgParts WHERE parID='P1'")));
    Screenshot(form, QStringLiteral("stores_single_grid_edited"));

    // ":Filter": the current row's key, quoted.
    QVariant filter;
    // The edit was in row 0 and the Down key moved to row 1, so the current key is P2.
    ASSERT_TRUE(form->GetParamValue(QStringLiteral(":Filter"), filter));
    EXPECT_EQ(QStringLiteral("'P2'"), filter.toString());
    // Selected rows in the order the user picked them.
    TkvGridDBTableView* view = form->View();
    TkvGridColumn* name = view->GetColumnByFieldName(QStringLiteral("parName"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(2, name).center());
    // The plain click selects row 2 (P3) alone and the Ctrl click adds row 0 (P1). In grid order
    // the result would be 'P1','P3'; the expected 'P3','P1' shows that the order of picking
    // counts.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->cellRect(0, name).center());
    ASSERT_TRUE(form->GetParamValue(QStringLiteral(":Filter"), filter));
    EXPECT_EQ(QStringLiteral("'P3','P1'"), filter.toString());
}

TEST_F(StoresSingleGrid, NewRowsTakeTheSavedDefaultValues) {
    TfrmSingleGrid* form = Open(QStringLiteral("P3"));
    ASSERT_NE(nullptr, form);
    // The values are taken from the current record, which is P3 with "Washer" and 30 because the
    // form was opened there.
    form->SaveDefaultValues();
    // One row is written for the whole record and not one for each field.
    EXPECT_EQ(1, DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _UserDefValues")));

    kvdata::DataSet* ds = form->DataSet();
    ds->append();
    EXPECT_EQ(QStringLiteral("Washer"), ds->fieldByName(QStringLiteral("parName")).value().toString());
    EXPECT_EQ(30, ds->fieldByName(QStringLiteral("parQty")).value().toInt());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("parID")).isNull()) << "the key is never a default";
    // The key is a NOT NULL primary key and has no default, so it must be given before the post.
    ds->fieldByName(QStringLiteral("parID")).setValue(QStringLiteral("P4"));
    ds->post();
    EXPECT_EQ(QStringLiteral("30"), Scalar(QStringLiteral("SELECT parQty FROM SgParts WHERE parID='P4'")));
    Screenshot(form, QStringLiteral("stores_single_grid_new_row"));
}

TEST_F(StoresSingleGrid, LayoutComesBackOnTheNextOpening) {
    TfrmSingleGrid* form = Open();
    ASSERT_NE(nullptr, form);
    // The two changes differ in kind, a width and a hidden column, so the second opening shows
    // that both are stored and read back.
    form->View()->GetColumnByFieldName(QStringLiteral("parName"))->setWidth(230);
    form->View()->GetColumnByFieldName(QStringLiteral("parQty"))->setVisible(false);
    form->SaveLayout();
    EXPECT_EQ(1, DB()->QueryInteger(
                     QStringLiteral("SELECT COUNT(*) FROM _PropertyStore WHERE pseStore IS NOT NULL")));
    form->CloseForm();
    // The form may still be found for a while after CloseForm. The loop runs events for up to 50 ×
    // 10 = 500 ms and stops as soon as the form is gone.
    for (int i = 0; i < 50 && forms->FindOpenForm(QStringLiteral("frmSgParts")); ++i)
        QTest::qWait(10);
    // Without this check the next Open could return the old form, whose columns have the right
    // layout anyway, and the test would prove nothing about the store.
    ASSERT_EQ(nullptr, forms->FindOpenForm(QStringLiteral("frmSgParts")));

    TfrmSingleGrid* again = Open();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(230, again->View()->GetColumnByFieldName(QStringLiteral("parName"))->width());
    EXPECT_FALSE(again->View()->GetColumnByFieldName(QStringLiteral("parQty"))->isVisible());
    Screenshot(again, QStringLiteral("stores_single_grid_layout"));
    // An error while saving or reading the layout might only be reported as a message, so the list
    // of messages has to be empty as well.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(StoresSingleGrid, ASingleGridFormInsideAContainerGetsItsDataSet) {
    const QString id = AddContainer(QStringLiteral("cntSgParts"), 3);
    AddInner(id, QStringLiteral("frmSgParts"), true, 1);
    // The container and its inner form were added after the reload in SetUp, so the definitions
    // are read again, and the stores, the single-grid support and the builder are installed again
    // after that.
    Reload();
    InstallFormStores();
    InstallSingleGrid(*forms);
    forms->RegisterSingleGridForm(QStringLiteral("frmSgParts"), &builder, QString(), nullptr);
    ASSERT_TRUE(forms->OpenContainerEx(QStringLiteral("cntSgParts"), nullptr, nullptr, {}))
        << messages.join('\n').toStdString();
    auto* container = qobject_cast<TkvFormContainer*>(forms->FindOpenForm(QStringLiteral("cntSgParts")));
    ASSERT_NE(container, nullptr);
    // The inner form is reached through the container's own entry for it, as it was opened by the
    // container and not by a call to OpenForm.
    auto* form = qobject_cast<TfrmSingleGrid*>(container->FindInnerInfo(QStringLiteral("frmSgParts"))->Form);
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    // The builder is asked with the name of the inner form, not with that of the container, and
    // only once.
    EXPECT_EQ(builder.Asked, QStringList{QStringLiteral("frmSgParts")});
    ASSERT_NE(form->DataSet(), nullptr);
    EXPECT_EQ(form->DataSet()->recordCount(), 3);
    Screenshot(container, QStringLiteral("stores_single_grid_in_container"));
    // The container's frame window is closed within the test, so the forms are on their way out
    // before the fixture is torn down.
    container->FrameWindow()->close();
}

} // namespace kvtest

namespace kvtest {

namespace {

// Orders that name a part by its key, shown by the part's name through a look-up whose list
// statement does not sort.
class OrdersBuilder : public IkvSingleFormDstBuilder {
public:
    // One builder serves both forms: "frmSgParts" in any case gets the parts, and every other name
    // gets the orders with their look-up.
    TkvDataSet* BuildDataSet(const QString& AFormName) override {
        if (AFormName.compare(QStringLiteral("frmSgParts"), Qt::CaseInsensitive) == 0)
            return new TkvDataSet(QStringLiteral("SELECT parID,parName,parQty FROM SgParts ORDER BY parID"),
                                  QStringLiteral("parID"), true, 0, QStringLiteral("SgParts"), true);
        auto* orders = new TkvDataSet(QStringLiteral("SELECT ordID,ord_parID FROM SgOrders ORDER BY ordID"),
                                      QStringLiteral("ordID"), true, 0, QStringLiteral("SgOrders"), true);
        // There is no ORDER BY here, so a sorted drop-down list can only come from the ordering
        // done by the tools service.
        auto* parts = new TkvDataSet(QStringLiteral("SELECT parID,parName FROM SgParts"),
                                     QStringLiteral("parID"), false, 0, QStringLiteral("SgParts"), true);
        // The orders become the parent of the look-up dataset, so it lives as long as they do and
        // is deleted with them.
        parts->setParent(orders);
        parts->GetDataSet()->open();
        // ord_parID is matched with parID and parName is shown. Order 1 holds 'P3' and so shows
        // "Nut".
        orders->AddLookup(QStringLiteral("parName"), QStringLiteral("ord_parID"), parts,
                          QStringLiteral("parName"), QStringLiteral("parID"));
        return orders;
    }
};

// The look-up lists of the forms' columns ordered and read again by the real tools service.
class ListTools : public FormsTestTools {
public:
    // Only the look-up calls are passed on to the real service; everything else keeps the
    // behaviour of the test tools.
    void ApplyLookupListOrder(QObject* AComponent) override { real.ApplyLookupListOrder(AComponent); }
    void RequeryLookup(QObject* AComponent) override { real.RequeryLookup(AComponent); }
    kvdata::DataSet* GetLookupDataSet(QObject* AComponent) override {
        return real.GetLookupDataSet(AComponent);
    }
    kvdata::Field* GetComponentField(QObject* AComponent) override {
        return real.GetComponentField(AComponent);
    }
    kvdata::Field* GetLookupKeyField(QObject* AComponent, bool AListSide) override {
        return real.GetLookupKeyField(AComponent, AListSide);
    }
    TkvToolsImpl real;
};

} // namespace

class SingleGridLookups : public FormsFixture {
protected:
    void SetUp() override {
        // The tools are replaced before the base SetUp, so that everything built there works with
        // them.
        tools = std::make_shared<ListTools>();
        FormsFixture::SetUp();
        Exec(QStringLiteral(
            "CREATE TABLE SgParts (parID varchar(10) NOT NULL PRIMARY KEY, parName varchar(40), "
            "parQty int)"));
        Exec(
            QStringLiteral("INSERT INTO SgParts VALUES ('P1','Washer',10),('P2','Bolt',20),('P3','Nut',30)"));
        Exec(QStringLiteral("CREATE TABLE SgOrders (ordID int NOT NULL PRIMARY KEY, ord_parID varchar(10))"));
        Exec(QStringLiteral("INSERT INTO SgOrders VALUES (1,'P3'),(2,'P1')"));
        AddForm(QStringLiteral("frmSgParts"));
        AddForm(QStringLiteral("frmSgOrders"));
        // A key field ending in "_parID" drills down into the parts.
        Exec(QStringLiteral(
            "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
            "('C1','frmSgParts','_parID',1)"));
        // The reload comes after both forms and the drill-down rule are in the database, so that
        // all of them are read.
        Reload();
        InstallFormStores();
        InstallSingleGrid(*forms);
        for (const char* name : {"frmSgParts", "frmSgOrders"})
            forms->RegisterSingleGridForm(QString::fromLatin1(name), &builder, QString(), nullptr);
    }
    void TearDown() override {
        FormsFixture::TearDown();
        SetFormLayoutStoreMaker(nullptr);
    }
    // The in-place look-up editor of the first order's part, opened as a user does.
    TkvCustomLookupComboBox* EditPart(TfrmSingleGrid* AForm) {
        TkvGridDBTableView* view = AForm->View();
        TkvGridColumn* part = view->GetColumnByFieldName(QStringLiteral("parName"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(0, part).center());
        QTest::keyClick(view, Qt::Key_F2);
        // The cast gives null when no editor opened or when it is of another class; the caller
        // asserts on that.
        return qobject_cast<TkvCustomLookupComboBox*>(view->activeEditor());
    }
    OrdersBuilder builder;
};

TEST_F(SingleGridLookups, TheListOpensOrderedAndFreshAndTheEllipsisCallsThePartsForm) {
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmSgOrders"), nullptr)) << messages.join('\n').toStdString();
    auto* form = qobject_cast<TfrmSingleGrid*>(forms->FindOpenForm(QStringLiteral("frmSgOrders")));
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    TkvCustomLookupComboBox* editor = EditPart(form);
    ASSERT_NE(editor, nullptr);
    // The drop-down button keeps its arrow; the ellipsis stands after it.
    const QList<QToolButton*> buttons = editor->findChildren<QToolButton*>();
    // The buttons are addressed by index below, so their number is checked first.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->arrowType(), Qt::DownArrow);
    EXPECT_EQ(buttons[1]->arrowType(), Qt::NoArrow);
    Screenshot(form, QStringLiteral("single_grid_lookup_buttons"));

    // A part added since the form opened is in the list, which is sorted by the names it shows.
    Exec(QStringLiteral("INSERT INTO SgParts VALUES ('P4','Anchor',5)"));
    // The look-up dataset was opened with the form and P4 was inserted afterwards, so the new part
    // can only show up if opening the list reads the data again.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_TRUE(editor->IsDroppedDown());
    QAbstractItemModel* list = editor->ListView()->model();
    // Three parts from SetUp and the one just added make four.
    ASSERT_EQ(list->rowCount(), 4);
    QStringList names;
    // With more than one column the key comes first and the name second; with a single column that
    // one is the name.
    const int nameColumn = list->columnCount() > 1 ? 1 : 0;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->index(row, nameColumn).data().toString();
    // In key order the names would be Washer, Bolt, Nut, Anchor, so this sequence shows sorting by
    // name.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Anchor"), QStringLiteral("Bolt"), QStringLiteral("Nut"),
                                  QStringLiteral("Washer")}));
    Screenshot(form, QStringLiteral("single_grid_lookup_list"));
    // The list is closed before the next click, so that the click goes to the ellipsis and not
    // towards an open popup.
    editor->CloseUp();

    // The ellipsis opens the parts.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QApplication::processEvents();
    // The field ord_parID ends in "_parID", which the row in _FormCallRegister ties to frmSgParts;
    // so the parts form is the one that opens.
    auto* parts = qobject_cast<TfrmSingleGrid*>(forms->FindOpenForm(QStringLiteral("frmSgParts")));
    ASSERT_NE(parts, nullptr) << messages.join('\n').toStdString();
    // The form knows that it was called from another form and not opened on its own.
    EXPECT_TRUE(parts->IsCalled());
    Screenshot(parts, QStringLiteral("single_grid_drill_down"));
}

} // namespace kvtest
