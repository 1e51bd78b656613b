// The grids' item delegate paints plain text cells itself: every pixel must be what the style
// paints for the same cell, and cells it cannot paint so are left to the style untouched.
#include "GridTestSupport.h"

#include "platform/grid/ItemDelegate.h"
#include "platform/grid/RecordView.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>

using namespace kvgrid;
using gridtest::screenshot;

namespace {

// A cell option as the record view fills it, in an image with a margin around the cell.
QStyleOptionViewItem cellOption(const QString& text, QSize size) {
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    // The offset and the extra size in blank() leave 3 pixels free at the left and right and 2
    // above and below: a 96x20 cell gets a 102x24 image. Anything painted outside the cell
    // therefore shows up when the images are compared.
    option.rect = QRect(QPoint(3, 2), size);
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.showDecorationSelected = true;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.text = text;
    return option;
}

QImage blank(const QStyleOptionViewItem& option) {
    QImage image(option.rect.size() + QSize(6, 4), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill two images could differ where
    // nothing was painted.
    image.fill(Qt::white);
    return image;
}

QImage paintedByStyle(const QStyleOptionViewItem& option) {
    QImage image = blank(option);
    QPainter p(&image);
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, &p, nullptr);
    return image;
}

// Null when the delegate left the cell to the style.
QImage paintedPlainly(const QStyleOptionViewItem& option) {
    QImage image = blank(option);
    QPainter p(&image);
    // The null image matters to the caller: it never equals a painted one, so a refused cell
    // counts as a mismatch there.
    return paintPlainItem(&p, option) ? image : QImage();
}

// Runs the full product of 11 texts, 5 alignments, 5 sizes, 4 states and 4 variants, 4400 cells,
// and compares the two paintings of each. The texts include an empty one, outer spaces,
// right-to-left scripts and kerning pairs, where measuring and placing text most easily go astray.
TEST(ItemDelegatePlainCells, PaintEveryPixelAsTheStyleDoes) {
    const QString texts[] = {
        QStringLiteral("Pump"),
        QString(),
        QStringLiteral("Replace the bearing of pump 12 on line 3"),
        QStringLiteral("  spaces around  "),
        QStringLiteral("1 234,50"),
        QStringLiteral("Ärger über Öl, Fjord"),
        QStringLiteral("Насос подачи 12"),
        QStringLiteral("مضخة المياه 12"),
        QStringLiteral("Mixed עברית text"),
        QStringLiteral("Integral ∮ ⨋ ∯ mark"),
        QStringLiteral("AVAVAVAVA WAWAWA To Ty"),
    };
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                                        Qt::AlignRight | Qt::AlignBottom};
    // The widths run from one that cuts most of the texts to one with room to spare; the height of
    // 7 is too low for a line of text, so vertical clipping is compared as well.
    const QSize sizes[] = {{22, 20}, {57, 20}, {96, 20}, {260, 20}, {96, 7}};
    const Qt::TextElideMode elides[] = {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle, Qt::ElideNone};
    // A state is described by the flags it takes from and adds to the enabled and active base. For
    // "disabled", Enabled is removed and Active remains.
    struct State {
        const char* name;
        QStyle::State remove, add;
    };
    const State states[] = {{"plain", {}, {}},
                            {"selected", {}, QStyle::State_Selected},
                            {"disabled", QStyle::State_Enabled, {}},
                            {"inactive", QStyle::State_Active, {}}};
    int cells = 0, mismatches = 0;
    for (const QString& text : texts)
        for (const Qt::Alignment alignment : alignments)
            for (const QSize size : sizes)
                for (const State& state : states)
                    for (int variant = 0; variant < 4; ++variant) {
                        QStyleOptionViewItem option = cellOption(text, size);
                        option.displayAlignment = alignment;
                        option.state = (option.state & ~state.remove) | state.add;
                        // The elide mode is tied to the variant instead of having a loop of its
                        // own: 0 elides right, 1 left, 2 in the middle and 3 not at all.
                        option.textElideMode = elides[variant];
                        // Variants: right to left, bold, a background brush, and a text colour.
                        if (variant == 1) option.direction = Qt::RightToLeft;
                        if (variant == 2) option.font.setBold(true);
                        // The metrics were taken from the regular font and do not follow a change
                        // of option.font; left as they were, they would describe the wrong text
                        // widths.
                        if (variant == 2) option.fontMetrics = QFontMetrics(option.font);
                        if (variant == 3) option.backgroundBrush = QColor(0xD9, 0xEA, 0xF7);
                        option.palette.setColor(QPalette::Text, variant == 3 ? Qt::darkRed : Qt::black);
                        option.palette.setColor(QPalette::HighlightedText, Qt::white);
                        const QImage expected = paintedByStyle(option);
                        const QImage painted = paintedPlainly(option);
                        ++cells;
                        if (painted == expected) continue;
                        ++mismatches;
                        // Only the first five mismatches are described, so that a general failure
                        // does not flood the log; the rest still count in the total below.
                        if (mismatches > 5) continue;
                        ADD_FAILURE() << "cell \"" << text.toStdString() << "\" " << size.width() << "x"
                                      << size.height() << " alignment " << int(alignment) << " state "
                                      << state.name << " variant " << variant
                                      << (painted.isNull() ? " was left to the style" : " differs");
                    }
    EXPECT_EQ(mismatches, 0) << "of " << cells << " cells";
    // The comparison is not idle: the texts were drawn.
    EXPECT_NE(paintedByStyle(cellOption(texts[0], {96, 20})), blank(cellOption(texts[0], {96, 20})));
}

// Each case changes one thing in an option that would otherwise be painted plainly, so a failure
// points to the single condition that was missed.
TEST(ItemDelegatePlainCells, LeaveWhatTheyCannotPaintToTheStyle) {
    struct Case {
        const char* name;
        std::function<void(QStyleOptionViewItem&)> change;
    };
    const Case cases[] = {
        {"two lines", [](QStyleOptionViewItem& o) { o.text = QStringLiteral("first\nsecond"); }},
        {"line separator",
         [](QStyleOptionViewItem& o) { o.text = QStringLiteral("first") + QChar(0x2028) + "x"; }},
        {"tab", [](QStyleOptionViewItem& o) { o.text = QStringLiteral("a\tb"); }},
        {"length variants",
         [](QStyleOptionViewItem& o) { o.text = QStringLiteral("long") + QChar(0x9c) + "l"; }},
        {"check box", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::HasCheckIndicator; }},
        {"icon", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::HasDecoration; }},
        {"word wrap", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::WrapText; }},
        {"focus frame", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_HasFocus; }},
        {"editing", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_Editing; }},
        {"decoration below",
         [](QStyleOptionViewItem& o) { o.decorationPosition = QStyleOptionViewItem::Bottom; }},
        {"text not across the cell", [](QStyleOptionViewItem& o) { o.showDecorationSelected = false; }},
    };
    for (const Case& c : cases) {
        QStyleOptionViewItem option = cellOption(QStringLiteral("Pump"), {96, 20});
        c.change(option);
        QImage image = blank(option);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are compared.
            QPainter p(&image);
            EXPECT_FALSE(paintPlainItem(&p, option)) << c.name;
        }
        // Refusing is not enough: the style paints the cell afterwards, and anything already drawn
        // would remain under its output.
        EXPECT_EQ(image, blank(option)) << c.name << ": nothing may be drawn";
    }
}

// Every role but the display text, as the styled delegate reads them; an item with a
// decoration is left to it.
TEST(ItemDelegateOptions, AllRolesButTheTextAreReadAsTheStyledDelegateReadsThem) {
    // The using declarations make the delegate's option methods callable from the test, where both
    // can be run on the same index.
    struct Access : ItemDelegate {
        using ItemDelegate::initStyleOption;
        using ItemDelegate::initStyleOptionBesidesText;
    } delegate;
    // Row 0 has only text, row 1 sets the other roles that are compared, and row 2 has a
    // decoration, which makes the delegate decline.
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), QStringLiteral("plain"));
    QFont font = QApplication::font();
    font.setItalic(true);
    model.setData(model.index(1, 0), QStringLiteral("dressed"));
    model.setData(model.index(1, 0), font, Qt::FontRole);
    model.setData(model.index(1, 0), int(Qt::AlignRight | Qt::AlignBottom), Qt::TextAlignmentRole);
    model.setData(model.index(1, 0), QBrush(Qt::darkGreen), Qt::ForegroundRole);
    model.setData(model.index(1, 0), QBrush(Qt::yellow), Qt::BackgroundRole);
    model.setData(model.index(1, 0), Qt::PartiallyChecked, Qt::CheckStateRole);
    model.setData(model.index(2, 0), QColor(Qt::red), Qt::DecorationRole);
    for (int row = 0; row < 2; ++row) {
        QStyleOptionViewItem styled = cellOption(QString(), {96, 20});
        // Copied before either option is filled, so both methods start from the same values and a
        // difference can come only from what they read.
        QStyleOptionViewItem own = styled;
        delegate.initStyleOption(&styled, model.index(row, 0));
        ASSERT_TRUE(delegate.initStyleOptionBesidesText(&own, model.index(row, 0)));
        EXPECT_EQ(own.index, styled.index);
        EXPECT_EQ(own.font, styled.font);
        EXPECT_EQ(own.fontMetrics.height(), styled.fontMetrics.height());
        EXPECT_EQ(own.displayAlignment, styled.displayAlignment);
        EXPECT_EQ(own.palette.text(), styled.palette.text());
        EXPECT_EQ(own.features, styled.features);
        EXPECT_EQ(own.checkState, styled.checkState);
        EXPECT_EQ(own.backgroundBrush, styled.backgroundBrush);
        EXPECT_EQ(own.styleObject, nullptr);
        EXPECT_TRUE(own.text.isEmpty()) << "the display text is not read";
    }
    QStyleOptionViewItem decorated = cellOption(QString(), {96, 20});
    EXPECT_FALSE(delegate.initStyleOptionBesidesText(&decorated, model.index(2, 0)));
    // A declined option must come back without an index, not half filled.
    EXPECT_FALSE(decorated.index.isValid());
}

// The view fills its grid lines as one-pixel rectangles: the pixels a pen would stroke along
// each cell's right and bottom edges, clipped to the row.
TEST(ItemDelegateInAView, GridLinesFilledAsRectanglesAreThePenStrokes) {
    QImage stroked(240, 60, QImage::Format_ARGB32_Premultiplied), filled = stroked;
    stroked.fill(Qt::white);
    filled.fill(Qt::white);
    const QColor line(0xF0, 0xF0, 0xF0);
    QPainter ps(&stroked), pf(&filled);
    // The cells start at x = -20 and step by 37 while the clip covers 5 to 224, so the first
    // column is cut at the left, the one at 202 is cut at the right, and the one at 239 lies
    // wholly outside.
    for (int y = 3; y < 50; y += 17)
        for (int x = -20; x < 240; x += 37) {
            const QRect r(x, y, 37, 17);
            ps.setClipRect(QRect(5, y, 220, 17));
            pf.setClipRect(QRect(5, y, 220, 17));
            ps.setPen(line);
            ps.drawLine(r.topRight(), r.bottomRight());
            ps.drawLine(r.bottomLeft(), r.bottomRight());
            // QRect::right() is the last pixel inside the rectangle, x + width - 1. For x = 17 and
            // a width of 37 that is 53, the same column the pen strokes from topRight() to
            // bottomRight().
            pf.fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
            pf.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
        }
    ps.end();
    pf.end();
    EXPECT_EQ(stroked, filled);
}

// The parts table in a record view with a column per field.
class PartsGrid : public ::testing::Test {
protected:
    // The dataset is opened and the model attached first, because the columns are made from the
    // fields.
    void SetUp() override {
        ds->open();
        view.setModel(&model);
        view.createAllColumns();
    }
    // The order of these members matters: the dataset reads through the database and the model
    // points at the dataset. They are destroyed in reverse, so the view goes first and the
    // database last.
    gridtest::PartsDatabase db;
    std::unique_ptr<kvdata::DataSet> ds = db.dataSet();
    kvdata::DataSetModel model{ds.get()};
    RecordView view;
};

// A page paints the rows in sight, the last one perhaps in part, and none past them.
TEST_F(PartsGrid, OnlyTheRowsInSightArePainted) {
    struct Counting : QStyledItemDelegate {
        // A set, because paint is called for each cell and a row with several columns would
        // otherwise count several times; mutable, because paint is const.
        mutable QSet<int> rows;
        void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
            rows.insert(i.row());
            QStyledItemDelegate::paint(p, o, i);
        }
    } counting;
    view.setItemDelegate(&counting);
    for (int c = 0; c < view.columnCount(); ++c)
        view.column(c)->setWidth(40); // no horizontal scroll bar under the rows
    view.resize(300, 100);
    // The top of row 0 is the height taken up above the rows, which lets the sizes below be given
    // in rows.
    const int header = view.cellRect(0, view.column(0)).top();
    // The expected count rounds up: 10 half rows give (10 + 1) / 2 = 5 painted rows and 11 give 6,
    // the last one cut. The table has twelve rows, so there are more that could be painted by
    // mistake.
    for (const int halfRows : {10, 11}) { // five rows, then five and a half
        view.resize(300, header + halfRows * view.rowHeight() / 2);
        // Rows painted before this point, for instance at the previous size, must not count for
        // this one.
        counting.rows.clear();
        view.grab();
        EXPECT_EQ(counting.rows.size(), (halfRows + 1) / 2) << halfRows;
        // Together with the count this proves that the rows are exactly the first ones: five
        // different rows with 4 as the highest can only be 0 to 4.
        EXPECT_EQ(*std::max_element(counting.rows.begin(), counting.rows.end()), (halfRows + 1) / 2 - 1);
    }
    // The delegate is a local variable while the view belongs to the fixture and outlives it, so
    // the view must let go of it here.
    view.setItemDelegate(nullptr);
}

// The parts table in a record view, painted by the view's delegate and by the style's own
// item painting: the same picture, with a selection, the focused row, a cut-off column,
// numbers to the right, alternate rows and a bold row.
TEST_F(PartsGrid, LooksAsItDidThroughTheStyle) {
    // Narrow enough to cut longer names, so elided text is part of the picture.
    view.columnByFieldName(QStringLiteral("Name"))->setWidth(38);
    view.alternateRows = true;
    view.onContentStyle = [](int row, GridColumn*, CellStyle& style) {
        if (row == 4) style.bold = true;
    };
    view.resize(560, 300);
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    view.setFocusedRow(2);
    view.selectRow(5);
    view.selectRow(6);
    // Activation and focus change how selected and focused rows look; handling the pending events
    // first gives both pictures the same state.
    QApplication::processEvents();
    screenshot(view, QStringLiteral("grid"), QStringLiteral("item_delegate_own_painting"));
    // Grabbed before the delegate is exchanged, since this is the picture of the view's own
    // painting.
    const QImage own = view.grab().toImage();
    QStyledItemDelegate styled;
    view.setItemDelegate(&styled);
    screenshot(view, QStringLiteral("grid"), QStringLiteral("item_delegate_style_painting"));
    const QImage byStyle = view.grab().toImage();
    EXPECT_EQ(own, byStyle);
    // The styled delegate is local too and must be detached before it is destroyed.
    view.setItemDelegate(nullptr);
}

} // namespace
