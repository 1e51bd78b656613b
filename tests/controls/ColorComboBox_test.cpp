// The colour combo box: the X11 list in its database order, the default entry, the five most
// recent colours at the top, and a colour chosen in the colour dialog.
#include "KitTestSupport.h"

#include "controls/editors/kvColorComboEdit.h"
#include "controls/editors/kvX11Colors.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"

#include <QColorDialog>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

int IndexOfName(QComboBox* ACombo, const QString& AName) {
    for (int i = 0; i < ACombo->count(); ++i)
        if (ACombo->itemText(i) == AName) return i;
    return -1;
}

TEST(ColorComboBox, DefaultsOfferNoFreeTextTheX11OrderAndTheNotSelectedEntry) {
    TkvColorComboBoxProperties props;
    EXPECT_EQ(props.ColorComboStyle, TkvColorComboBoxProperties::cxccsComboList);
    EXPECT_EQ(props.DropDownRows, 15);
    EXPECT_EQ(props.MRUColorMaxCount, 5);
    EXPECT_FALSE(props.ShowDescriptions);
    EXPECT_EQ(props.DisplayText(Null(), false), "<not selected>");
    const auto entries = props.ListEntries();
    ASSERT_EQ(entries.size(), 1 + qsizetype(X11OrderedColors().size()));
    EXPECT_TRUE(VarIsClear(entries[0].Value));
    // The database order groups families: whites first, then greys, then blues.
    const QStringList firsts = {entries[1].Name, entries[2].Name, entries[3].Name};
    EXPECT_EQ(firsts, QStringList({"Snow", "GhostWhite", "WhiteSmoke"}));
    int white = -1, navy = -1, red = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].Name == "White") white = i;
        if (entries[i].Name == "Navy") navy = i;
        if (entries[i].Name == "Red") red = i;
    }
    EXPECT_LT(white, navy);
    EXPECT_LT(navy, red);
    // Values are stored as the program stores colours: 0xBBGGRR.
    EXPECT_EQ(entries[red].Value.toInt(), 0x0000FF);
    EXPECT_EQ(props.ColorName(0xFF0000), "Blue");
    EXPECT_EQ(props.ColorName(0x123456), "#563412"); // no name: its RGB form
    QVariant value;
    QString error;
    ASSERT_TRUE(props.ValueFromText("navy", value, error));
    EXPECT_EQ(value.toInt(), 0x800000);
    EXPECT_FALSE(props.ValueFromText("not a colour", value, error));
}

TEST(ColorComboBox, PickedColoursComeFirstAndOnlyTheFiveNewestStay) {
    Window w;
    auto* combo = w.Add(new TkvColorComboBox(&w.widget));
    combo->ColorProperties()->ShowDescriptions = true;
    emit combo->ColorProperties()->PropertiesChanged();
    w.Show();
    const QStringList picks = {"Red", "Navy", "Gold", "Orchid", "Tan", "Coral"};
    for (const QString& name : picks) {
        const int index = IndexOfName(combo->ComboBox(), name);
        ASSERT_GT(index, 0) << name.toStdString();
        PickComboItem(combo->ComboBox(), index);
    }
    EXPECT_EQ(combo->EditValue().toInt(), ColorToValue(QColor("coral")));
    // After the default entry: the five newest, newest first (Red fell out).
    QStringList top;
    for (int i = 1; i <= 5; ++i)
        top << combo->ComboBox()->itemText(i);
    EXPECT_EQ(top, QStringList({"Coral", "Tan", "Orchid", "Gold", "Navy"}));
    Shot(&w.widget, "colorcombo_recent");
    // The default entry clears the value.
    PickComboItem(combo->ComboBox(), 0);
    EXPECT_TRUE(VarIsClear(combo->EditValue()));
    EXPECT_EQ(combo->ComboBox()->currentText(), "<not selected>");
}

TEST(ColorComboBox, TheColourDialogAddsACustomColourAndPicksIt) {
    Window w;
    auto* combo = w.Add(new TkvColorComboBox(&w.widget));
    w.Show();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        Shot(dialog, "colorcombo_dialog");
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::mouseClick(combo->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    EXPECT_EQ(combo->EditValue().toInt(), 0x563412);
    ASSERT_EQ(combo->ColorProperties()->CustomColors.size(), 1);
    EXPECT_EQ(combo->ComboBox()->currentText(), "#123456");
    Shot(&w.widget, "colorcombo_custom");
    // A colour already in the list is not added again.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->setCurrentColor(QColor("gold"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::mouseClick(combo->findChild<QToolButton*>("Button0"), Qt::LeftButton);
    EXPECT_EQ(combo->ComboBox()->currentText(), "Gold");
    EXPECT_EQ(combo->ColorProperties()->CustomColors.size(), 1);
}

} // namespace

namespace {

// A grid column of colours stored as integers: the cell shows the swatch and the name, and a
// colour picked in the cell's editor reaches the record as its integer.
TEST(ColorComboBox, AGridCellPicksAColourIntoTheRecordAsAnInteger) {
    using kvdata::makeColumn;
    MemoryTable table({makeColumn("ID", "int", 0, "C", true), makeColumn("TabColor", "int")},
                      {{1, 0x0000FF}, {2, Null()}}, "Containers");
    Window w;
    auto* grid = w.Add(new TkvGrid(&w.widget));
    auto* view = static_cast<TkvGridDBTableView*>(grid->CreateView("DB Table"));
    view->setObjectName("grdContainersView");
    view->SetDataSource(&table.source);
    view->CreateAllItems();
    // Built to edit in place, as a form that allows in-grid editing builds it (no form here).
    view->setEditing(true);
    grid->GetLevels()->SetGridView(view);
    TkvGridColumn* color = view->GetColumnByFieldName("TabColor");
    color->SetPropertiesClassName("TkvColorComboBoxProperties");
    auto* props = qobject_cast<TkvColorComboBoxProperties*>(color->ActiveProperties());
    ASSERT_TRUE(props);
    props->ShowDescriptions = true;
    color->setWidth(160);
    w.Show(360);
    w.widget.resize(360, 160);
    QApplication::processEvents();
    Shot(&w.widget, "colorcombo_grid");

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(1, color).center());
    ASSERT_TRUE(view->openEditor());
    auto* editor = qobject_cast<TkvColorComboBox*>(view->activeEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->ComboBox()->currentText(), "<not selected>");
    PickComboItem(editor->ComboBox(), IndexOfName(editor->ComboBox(), "Navy"));
    QApplication::processEvents();
    EXPECT_FALSE(view->activeEditor()); // a pick ends the cell's editing
    EXPECT_EQ(table.dataSet.fieldByName("TabColor").value().toInt(), 0x800000);
    Shot(&w.widget, "colorcombo_grid_picked");
}

} // namespace
