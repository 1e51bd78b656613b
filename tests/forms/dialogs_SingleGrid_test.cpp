// The single-grid form opened by name through the registry: its grid over the module's dataset,
// editing a row in the grid, default values for new rows, ":Filter", its layout kept in
// _PropertyStore across openings.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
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
#include <QTest>

using namespace kv;

namespace kvtest {

namespace {

class PartsBuilder : public IkvSingleFormDstBuilder {
public:
    QStringList Asked;
    TkvDataSet* BuildDataSet(const QString& AFormName) override {
        Asked << AFormName;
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
        Reload();
        InstallFormStores();
        InstallSingleGrid(*forms);
        forms->RegisterSingleGridForm(QStringLiteral("frmSgParts"), &builder, QString(), nullptr);
    }
    void TearDown() override {
        FormsFixture::TearDown();
        SetFormLayoutStoreMaker(nullptr);
    }
    TfrmSingleGrid* Open(const QVariant& ALocateID = QVariant()) {
        TkvParams params;
        if (ALocateID.isValid()) params.SetValue(QStringLiteral("LocateID"), ALocateID);
        EXPECT_TRUE(forms->OpenForm(QStringLiteral("frmSgParts"), &params))
            << messages.join('\n').toStdString();
        auto* form = qobject_cast<TfrmSingleGrid*>(forms->FindOpenForm(QStringLiteral("frmSgParts")));
        if (form) QApplication::processEvents();
        return form;
    }
    QString Scalar(const QString& ASql) {
        QString value;
        DB()->QueryString(ASql, value);
        return value;
    }
    void EditCell(TfrmSingleGrid* AForm, int ARow, const char* AField, const QString& AText) {
        TkvGridDBTableView* view = AForm->View();
        view->setEditing(true);
        TkvGridColumn* column = view->GetColumnByFieldName(QLatin1String(AField));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(ARow, column).center());
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(view->activeEditor());
        if (auto* line = view->activeEditor()->findChild<QLineEdit*>()) line->selectAll();
        QTest::keyClicks(view->activeEditor(), AText);
        QTest::keyClick(view->activeEditor(), Qt::Key_Return);
        QApplication::processEvents();
    }
    PartsBuilder builder;
};

TEST_F(StoresSingleGrid, OpensByNameEditsAndSavesARow) {
    TfrmSingleGrid* form = Open(QStringLiteral("P2"));
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(QStringList{QStringLiteral("frmSgParts")}, builder.Asked);
    EXPECT_EQ(3, form->View()->columnCount());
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
    ASSERT_TRUE(form->GetParamValue(QStringLiteral(":Filter"), filter));
    EXPECT_EQ(QStringLiteral("'P2'"), filter.toString());
    // Selected rows in the order the user picked them.
    TkvGridDBTableView* view = form->View();
    TkvGridColumn* name = view->GetColumnByFieldName(QStringLiteral("parName"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(2, name).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->cellRect(0, name).center());
    ASSERT_TRUE(form->GetParamValue(QStringLiteral(":Filter"), filter));
    EXPECT_EQ(QStringLiteral("'P3','P1'"), filter.toString());
}

TEST_F(StoresSingleGrid, NewRowsTakeTheSavedDefaultValues) {
    TfrmSingleGrid* form = Open(QStringLiteral("P3"));
    ASSERT_NE(nullptr, form);
    form->SaveDefaultValues();
    EXPECT_EQ(1, DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _UserDefValues")));

    kvdata::DataSet* ds = form->DataSet();
    ds->append();
    EXPECT_EQ(QStringLiteral("Washer"), ds->fieldByName(QStringLiteral("parName")).value().toString());
    EXPECT_EQ(30, ds->fieldByName(QStringLiteral("parQty")).value().toInt());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("parID")).isNull()) << "the key is never a default";
    ds->fieldByName(QStringLiteral("parID")).setValue(QStringLiteral("P4"));
    ds->post();
    EXPECT_EQ(QStringLiteral("30"), Scalar(QStringLiteral("SELECT parQty FROM SgParts WHERE parID='P4'")));
    Screenshot(form, QStringLiteral("stores_single_grid_new_row"));
}

TEST_F(StoresSingleGrid, LayoutComesBackOnTheNextOpening) {
    TfrmSingleGrid* form = Open();
    ASSERT_NE(nullptr, form);
    form->View()->GetColumnByFieldName(QStringLiteral("parName"))->setWidth(230);
    form->View()->GetColumnByFieldName(QStringLiteral("parQty"))->setVisible(false);
    form->SaveLayout();
    EXPECT_EQ(1, DB()->QueryInteger(
                     QStringLiteral("SELECT COUNT(*) FROM _PropertyStore WHERE pseStore IS NOT NULL")));
    form->CloseForm();
    for (int i = 0; i < 50 && forms->FindOpenForm(QStringLiteral("frmSgParts")); ++i)
        QTest::qWait(10);
    ASSERT_EQ(nullptr, forms->FindOpenForm(QStringLiteral("frmSgParts")));

    TfrmSingleGrid* again = Open();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(230, again->View()->GetColumnByFieldName(QStringLiteral("parName"))->width());
    EXPECT_FALSE(again->View()->GetColumnByFieldName(QStringLiteral("parQty"))->isVisible());
    Screenshot(again, QStringLiteral("stores_single_grid_layout"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(StoresSingleGrid, ASingleGridFormInsideAContainerGetsItsDataSet) {
    const QString id = AddContainer(QStringLiteral("cntSgParts"), 3);
    AddInner(id, QStringLiteral("frmSgParts"), true, 1);
    Reload();
    InstallFormStores();
    InstallSingleGrid(*forms);
    forms->RegisterSingleGridForm(QStringLiteral("frmSgParts"), &builder, QString(), nullptr);
    ASSERT_TRUE(forms->OpenContainerEx(QStringLiteral("cntSgParts"), nullptr, nullptr, {}))
        << messages.join('\n').toStdString();
    auto* container = qobject_cast<TkvFormContainer*>(forms->FindOpenForm(QStringLiteral("cntSgParts")));
    ASSERT_NE(container, nullptr);
    auto* form = qobject_cast<TfrmSingleGrid*>(container->FindInnerInfo(QStringLiteral("frmSgParts"))->Form);
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    EXPECT_EQ(builder.Asked, QStringList{QStringLiteral("frmSgParts")});
    ASSERT_NE(form->DataSet(), nullptr);
    EXPECT_EQ(form->DataSet()->recordCount(), 3);
    Screenshot(container, QStringLiteral("stores_single_grid_in_container"));
    container->FrameWindow()->close();
}

} // namespace kvtest
