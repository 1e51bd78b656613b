// The image combo box: items picked from its list by the mouse, pictures from an image list
// that may go away, and items added through the tools service's introspection.
#include "KitTestSupport.h"

#include "controls/base/kvImageSource.h"
#include "controls/editors/kvImageComboEdit.h"

#include <QComboBox>
#include <QPainter>
#include <QStyleOptionViewItem>

using namespace kv;
using namespace kvtest;

namespace {

QIcon Square(const QColor& AColor) {
    QPixmap pixmap(16, 16);
    pixmap.fill(AColor);
    return QIcon(pixmap);
}

TEST(ImageComboBox, APickedItemGivesItsValueAndAValueOfNoItemShowsTheDefault) {
    Window w;
    auto* images = new TkvIconList(&w.widget);
    images->Add(Square(Qt::red));
    images->Add(Square(Qt::darkGreen));
    auto* combo = w.Add(new TkvImageComboBox(&w.widget));
    auto* props = combo->ImageComboProperties();
    props->SetImages(images);
    props->DefaultDescription = "(unknown)";
    props->AddItem(0, "Include document no.", 0);
    props->AddItem(1, "Include document no. with cat code IS", 1);
    ASSERT_TRUE(combo->KitAddImageComboItem(2, "Exclude document no.", 7));
    EXPECT_EQ(props->Items[2].Tag, 7);
    combo->SetEditValue(0);
    w.Show(360);
    EXPECT_EQ(combo->ComboBox()->currentText(), "Include document no.");
    PickComboItem(combo->ComboBox(), 1);
    EXPECT_EQ(combo->EditValue(), QVariant(1));
    EXPECT_EQ(combo->KitCaption(), "Include document no. with cat code IS");
    Shot(&w.widget, "imagecombo_picked");
    // Numbers and texts of the same value find the same item.
    combo->SetEditValue("2");
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetEditValue(5);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(props->DisplayText(5, false), "(unknown)");
    // Read-only: a pick is refused and the value stays.
    combo->SetEditValue(0);
    combo->SetAccess(afVisible | afReadOnly);
    QTest::mouseClick(combo->ComboBox(), Qt::LeftButton);
    EXPECT_FALSE(combo->ComboBox()->view()->isVisible());
    QTest::keyClick(combo->ComboBox(), Qt::Key_Down);
    EXPECT_EQ(combo->EditValue(), QVariant(0));
}

TEST(ImageComboBox, ADestroyedImageListLeavesThePropertiesWithoutIt) {
    TkvImageComboBoxProperties props;
    auto* images = new TkvIconList;
    images->Add(Square(Qt::blue));
    props.SetImages(images);
    props.SetLargeImages(images);
    props.AddItem("A", "Alpha", 0);
    EXPECT_FALSE(props.IconOf("A").isNull());
    delete images;
    EXPECT_EQ(props.Images(), nullptr);
    EXPECT_EQ(props.LargeImages(), nullptr);
    EXPECT_TRUE(props.IconOf("A").isNull());
    // Taking a list out by hand (a component being removed) does the same.
    TkvIconList other;
    props.SetImages(&other);
    props.RemoveImages(&other);
    EXPECT_EQ(props.Images(), nullptr);
}

TEST(ImageComboBox, CellsPaintThePictureBeforeTheDescription) {
    TkvImageComboBoxProperties props;
    TkvIconList images;
    images.Add(Square(Qt::red));
    props.SetImages(&images);
    props.AddItem(3, "Red", 0);
    QImage cell(120, 20, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    QStyleOptionViewItem option;
    option.rect = cell.rect();
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    PaintImageComboCell(&painter, option, 3, props);
    painter.end();
    EXPECT_EQ(cell.pixelColor(8, 10), QColor(Qt::red));
    bool text = false;
    for (int x = 24; x < 60 && !text; ++x)
        for (int y = 2; y < 18 && !text; ++y)
            text = cell.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(text);
}

} // namespace

namespace {

// Bound to a field: the field's value picks the item, and a pick posts to the field when the
// user leaves the box.
TEST(ImageComboBox, BoundToAFieldItShowsTheFieldsItemAndPostsThePick) {
    auto table = WorkOrders(); // Kind 2 on the first order
    Window w;
    auto* combo = w.Add(new TkvDBImageComboBox(&w.widget));
    auto* props = combo->ImageComboProperties();
    for (int kind = 1; kind <= 3; ++kind)
        props->AddItem(kind, QStringLiteral("Kind %1").arg(kind));
    combo->SetDataBinding(&table->source, "Kind");
    w.Show();
    EXPECT_EQ(combo->ComboBox()->currentText(), "Kind 2");
    PickComboItem(combo->ComboBox(), 2);
    w.Leave();
    EXPECT_EQ(table->dataSet.fieldByName("Kind").value().toInt(), 3);
    // The next record shows its own (no) item.
    table->dataSet.post();
    table->dataSet.next();
    QApplication::processEvents();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->ComboBox()->currentIndex(), -1);
}

} // namespace
