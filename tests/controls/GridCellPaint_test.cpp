// The framework grid's cells paint through the editor delegate without asking the model for a
// display text the column's properties replace: each cell gets the same option, text and
// pixels as when the delegate filled it through the styled delegate and painted through the
// style.
#include "KitTestSupport.h"

#include "controls/editors/kvEditorDelegate.h"
#include "controls/grid/kvGridTableView.h"

#include <QPainter>
#include <QStyle>

using namespace kv;
using namespace kvtest;

namespace {

struct Access : TkvEditorDelegate {
    using TkvEditorDelegate::initStyleOption;
};

std::shared_ptr<kvdata::VectorRowProvider> orderRows() {
    auto p = std::make_shared<kvdata::VectorRowProvider>();
    p->columns = {kvdata::makeColumn("ID", "int", 0, "Orders", true),
                  kvdata::makeColumn("Name", "varchar", 40),
                  kvdata::makeColumn("Hours", "float"),
                  kvdata::makeColumn("Cost", "money"),
                  kvdata::makeColumn("Due", "datetime"),
                  kvdata::makeColumn("Done", "bit")};
    const QDateTime start(QDate(2024, 3, 1), QTime(7, 30));
    for (int i = 0; i < 6; ++i)
        p->rows.append(
            {i + 1, i == 2 ? QVariant() : QVariant(QStringLiteral("Replace the bearing of pump %1").arg(i)),
             i * 1.25, 1000.0 + i * 12.5, i == 4 ? QVariant() : QVariant(start.addDays(i)), i % 2 == 0});
    return p;
}

QImage blank(const QStyleOptionViewItem& AOption) {
    QImage image(AOption.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(GridCellPaint, CellsLookAsWhenTheStyledDelegateFilledThem) {
    LocaleScope locale("en_US");
    kvdata::DataSet ds;
    ds.setProvider(orderRows());
    ds.setKeyFields("ID");
    ds.open();
    kvdata::DataSource source(&ds);
    Window window;
    auto* view = window.Add(new TkvGridDBTableView);
    view->setObjectName("grdOrders");
    view->SetDataSource(&source);
    view->CreateAllItems();
    window.Show(700);
    Shot(&window.widget, "grid_cell_paint");

    int compared = 0;
    for (int c = 0; c < view->columnCount(); ++c) {
        TkvGridColumn* column = view->GetColumn(c);
        auto* delegate = static_cast<Access*>(qobject_cast<TkvEditorDelegate*>(column->delegate.data()));
        ASSERT_TRUE(delegate) << c;
        for (int row = 0; row < view->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, c);
            // A grid cell's option: it shows text, so the model's display text is left out.
            QStyleOptionViewItem cell;
            cell.initFrom(view->viewport());
            cell.rect = QRect(0, 0, column->width(), view->rowHeight());
            cell.font = view->font();
            cell.fontMetrics = view->fontMetrics();
            cell.showDecorationSelected = true;
            cell.state &= ~QStyle::State_HasFocus;
            cell.features = QStyleOptionViewItem::HasDisplay;
            QStyleOptionViewItem filled = cell;
            delegate->initStyleOption(&filled, index);
            // The styled delegate's way: every role asked for, then the properties' text.
            QStyleOptionViewItem styled = cell;
            styled.features = {};
            delegate->initStyleOption(&styled, index);
            styled.features |= QStyleOptionViewItem::HasDisplay;
            const QString where = column->fieldName() + QStringLiteral(" row ") + QString::number(row);
            EXPECT_EQ(filled.text, styled.text) << where.toStdString();
            EXPECT_EQ(filled.displayAlignment, styled.displayAlignment) << where.toStdString();
            EXPECT_EQ(filled.features, styled.features) << where.toStdString();
            EXPECT_EQ(filled.checkState, styled.checkState) << where.toStdString();
            EXPECT_EQ(filled.font, styled.font) << where.toStdString();
            EXPECT_EQ(filled.palette.text(), styled.palette.text()) << where.toStdString();
            EXPECT_EQ(filled.backgroundBrush, styled.backgroundBrush) << where.toStdString();
            if (styled.features & QStyleOptionViewItem::HasCheckIndicator) continue; // painted by its kind
            QImage own = blank(cell), byStyle = blank(cell);
            {
                QPainter p(&own);
                delegate->paint(&p, cell, index);
            }
            {
                QPainter p(&byStyle);
                QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &styled, &p, nullptr);
            }
            EXPECT_EQ(own, byStyle) << where.toStdString();
            ++compared;
        }
    }
    EXPECT_EQ(compared, 5 * 6); // every cell but the check boxes
}

} // namespace
