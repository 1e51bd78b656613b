// What the tools service learns from editors through the kit's introspection interface.
#include "KitTestSupport.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "platform/data/Field.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>

using namespace kv;
using namespace kvtest;

namespace {

// Both editors are bound to the first row WorkOrders() holds, so Title reads "Pump check". Each
// answer is compared by pointer with the table's own objects, so a copy or a second field instance
// would fail.
TEST(Introspection, BoundEditorsAnswerTheirDataAndPostTheirEdit) {
    auto table = WorkOrders();
    Window w;
    auto* title = w.Add(new TkvDBMaskEdit);
    title->SetDataBinding(&table->source, "Title");
    auto* qty = w.Add(new TkvDBNumberEdit);
    qty->SetDataBinding(&table->source, "Qty");
    w.Show();
    IkvKitIntrospect* kit = KitIntrospect(title);
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->KitDataSet(), &table->dataSet);
    EXPECT_EQ(kit->KitField(), table->dataSet.findField("Title"));
    EXPECT_EQ(kit->KitFieldName(), "Title");
    EXPECT_EQ(kit->KitDataSource(), &table->source);
    EXPECT_EQ(kit->KitCaption(), "Pump check");
    // Outside a grid there is no column object, so the editor names itself.
    EXPECT_EQ(kit->KitInplaceEditColumn(), title);
    EXPECT_FALSE(kit->KitIsInplaceEditorOfGridSite());
    // The argument picks the side: false asks for the field that stores the value, true for the
    // key field of a look-up list, which a mask edit does not have.
    EXPECT_EQ(kit->KitLookupKeyField(false), table->dataSet.findField("Title"));
    EXPECT_EQ(kit->KitLookupKeyField(true), nullptr);
    // The comparison is order-sensitive: title was added and bound before qty.
    EXPECT_EQ(KitBoundControls(&table->source), (QList<QObject*>{title, qty}));

    // A value typed but not yet posted is written by the tools service's post.
    title->LineEdit()->setFocus();
    QTest::keyClicks(title->LineEdit(), "!");
    // True means that something was written. The typed "!" has not reached the field before this
    // call, and a second call finds nothing left to write.
    EXPECT_TRUE(KitIntrospect(title)->KitPostActiveEdit());
    EXPECT_EQ(table->dataSet.fieldByName("Title").asString(), "Pump check!");
    EXPECT_FALSE(KitIntrospect(title)->KitPostActiveEdit()); // nothing pending any more

    KitIntrospect(qty)->KitSetReadOnly(true);
    EXPECT_TRUE(KitIntrospect(qty)->KitIsReadOnly());
    // Destroying an editor must also take it off the data source's list, or the next query would
    // return a dangling pointer.
    delete qty;
    EXPECT_EQ(KitBoundControls(&table->source), QList<QObject*>{title});
}

// A stand-in for a grid column that knows its field.
class Column : public QObject, public IkvKitIntrospect {
public:
    // The field is borrowed, not owned, and KitFieldName() dereferences it, so AField must be
    // non-null and outlive the column.
    explicit Column(kvdata::Field* AField) : m_field(AField) {}
    kvdata::Field* KitField() override { return m_field; }
    QString KitFieldName() override { return m_field->fieldName(); }

private:
    kvdata::Field* m_field;
};

// A stand-in for a grid site answering its view's dataset.
class Site : public QTableView, public IkvKitIntrospect {
public:
    explicit Site(kvdata::DataSet* ADataSet) : m_dataSet(ADataSet) {}
    kvdata::DataSet* KitDataSet() override { return m_dataSet; }

private:
    // Borrowed: the dataset has to outlive the site.
    kvdata::DataSet* m_dataSet;
};

// The check box gets no data binding here. Its dataset can come only from Site and its field only
// from Column, which shows that the editor forwards these questions to its surroundings.
TEST(Introspection, InPlaceEditorsAnswerThroughTheirSiteAndColumn) {
    auto table = WorkOrders();
    Column column(table->dataSet.findField("Done"));
    Site site(&table->dataSet);
    QStandardItemModel model(1, 1);
    // The cell starts true so that the last check can tell an untouched box from a toggled one.
    model.setData(model.index(0, 0), true);
    TkvCheckBoxProperties props;
    // Declared after site, its parent, so it is destroyed first and detaches itself before the
    // view deletes its children.
    TkvEditorDelegate delegate(&site);
    delegate.PropertiesFor = [&](const QModelIndex&) { return &props; };
    delegate.ColumnFor = [&](const QModelIndex&) { return &column; };
    int mouseUps = 0;
    delegate.OnEditorMouseUp = [&](QObject* AEditor, QMouseEvent*) {
        EXPECT_TRUE(qobject_cast<TkvCheckBox*>(AEditor));
        ++mouseUps;
    };
    site.setItemDelegate(&delegate);
    site.setModel(&model);
    site.resize(200, 100);
    site.show();
    QApplication::setActiveWindow(&site);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&site));
    site.edit(model.index(0, 0));
    // The view creates the editor inside itself when editing starts, so it can only be found by
    // searching the children.
    auto* editor = site.findChild<TkvCheckBox*>();
    ASSERT_TRUE(editor);
    IkvKitIntrospect* kit = KitIntrospect(editor);
    EXPECT_TRUE(kit->KitIsInplaceEditorOfGridSite());
    EXPECT_TRUE(kit->KitIsOwnedByGrid());
    EXPECT_EQ(kit->KitDataSet(), &table->dataSet);
    EXPECT_EQ(kit->KitField(), table->dataSet.findField("Done"));
    EXPECT_EQ(kit->KitFieldName(), "Done");
    EXPECT_EQ(kit->KitInplaceEditColumn(), &column);
    // The host's mouse-up handler takes the click; the box does not toggle.
    QWidget* box = editor->findChild<QWidget*>();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_EQ(mouseUps, 1);
    EXPECT_TRUE(editor->Checked());
}

} // namespace
