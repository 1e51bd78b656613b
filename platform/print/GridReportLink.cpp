/*
 * Prints a record view as a table, a banded table or cards. prepareBody reads the view and
 * flattens it into m_items, a list of pieces measured in text lines; paginateBody then notes in
 * m_pageStart where each page begins, and paintBody draws one page from these. They must run in
 * that order, as each relies on what the one before stored. Vertical cards skip the list: their
 * pages start at a row number instead of an item. Lengths are in points, and heights are whole
 * lines of m_rowHeight.
 */
#include "platform/print/GridReportLink.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/RecordView.h"

#include <functional>
#include <QFontMetricsF>
#include <QPainter>

namespace kvprint {

namespace {

// A column 100 pixels wide on screen takes 75 points on paper.
constexpr double kPointsPerPixel = 72.0 / 96.0; // the view's pixels on a usual screen
constexpr double kPad = 2;
constexpr double kIndentStep = 10; // a group level's step, in points
constexpr double kCardGap = 6;

const QColor kHeaderFill(0xEC, 0xEC, 0xEC);
const QColor kGroupFill(0xF4, 0xF4, 0xF4);

// Decides only the alignment of a cell: numbers go right, all else left.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString captionOf(kvgrid::RecordView* view, kvgrid::GridColumn* c) {
    if (!c->caption().isEmpty()) return c->caption();
    kvdata::Field* f = view->fieldOf(c);
    return f ? f->displayLabel() : c->fieldName();
}

// Fetches the remaining records first, since the row count and the groups are taken from the view
// right after.
void readAll(kvgrid::RecordView* view) {
    if (kvdata::DataSet* ds = view->dataSet(); ds && ds->isActive()) ds->fetchAll();
}

} // namespace

GridReportLink::GridReportLink(kvgrid::RecordView* view, QObject* parent) : ReportLink(parent), m_view(view) {
    // The guarded pointer turns null when the view is destroyed, so a later prepareBody finds no
    // view instead of a dangling one.
    QPointer<kvgrid::RecordView> fixed(view);
    m_viewOf = [fixed] { return fixed.data(); };
}

// The function is asked again at each prepareBody, so the view printed may change from one run to
// the next.
GridReportLink::GridReportLink(std::function<kvgrid::RecordView*()> viewOf, QObject* parent)
    : ReportLink(parent), m_viewOf(std::move(viewOf)) {}

// --- laying out ------------------------------------------------------------------

QList<GridReportLink::Placed> GridReportLink::placeColumns(kvgrid::RecordView* view, double width,
                                                           double indent) const {
    QList<Placed> placed;
    double total = 0;
    if (view->layout() == kvgrid::RecordView::Layout::Banded) {
        const kvgrid::RecordView::BandedLayout banded = view->bandedLayout();
        for (const auto& c : banded.columns)
            placed.append({c.column, c.x * kPointsPerPixel, c.width * kPointsPerPixel, c.line, c.lines});
        total = banded.width * kPointsPerPixel;
    } else {
        for (kvgrid::GridColumn* c : view->visibleColumns()) {
            placed.append({c, total, c->width() * kPointsPerPixel, 0, 1});
            total += placed.last().width;
        }
    }
    // Columns are only ever shrunk, all by one factor. With a width of 500, an indent of 20 and
    // columns of 600 in total, the room is 480 and the factor 0.8, so a column of 100 becomes 80.
    const double room = width - indent;
    if (ShrinkToPageWidth && total > room && total > 0)
        for (Placed& p : placed) {
            p.x *= room / total;
            p.width *= room / total;
        }
    return placed;
}

// Starts from an empty state, so it can run again for another width or view. Without a view the
// lists stay empty, paginateBody gives a single page and paintBody draws nothing on it.
void GridReportLink::prepareBody(double width) {
    m_columns.clear();
    m_bands.clear();
    m_items.clear();
    m_details.clear();
    m_rows = 0;
    m_bandRows = 0;
    m_recordLines = 1;
    m_indent = 0;
    m_verticalCards = false;
    m_cardsDown.clear();
    m_view = m_viewOf ? m_viewOf() : nullptr;
    if (!m_view) return;
    readAll(m_view);
    m_layout = m_view->layout();
    m_rowHeight = QFontMetricsF(paintFont()).height() + 2 * kPad;
    m_rows = m_view->rowCount();
    m_expandedRow = m_view->expandedMasterRow();
    const bool table = m_layout == kvgrid::RecordView::Layout::Table;
    // Two group columns move the records 20 points to the right, leaving room for the group rows'
    // steps on the left.
    if (table) m_indent = int(m_view->groupColumns().size()) * kIndentStep;
    m_columns = placeColumns(m_view, width, m_indent);
    m_tableWidth = 0;
    for (const Placed& p : m_columns)
        m_tableWidth = qMax(m_tableWidth, p.x + p.width);
    if (m_layout == kvgrid::RecordView::Layout::Banded) {
        const kvgrid::RecordView::BandedLayout banded = m_view->bandedLayout();
        // The columns may have been shrunk to the page, so the bands take their factor from the
        // width the columns really got; otherwise they would not stand above their columns.
        const double scale = banded.width > 0 ? m_tableWidth / (banded.width * kPointsPerPixel) : 1;
        // The rectangle mixes units: x and width are points, while y and height are header lines
        // that paintHeader multiplies by the row height.
        for (const auto& b : banded.bands)
            m_bands.append({b.band, QRectF(b.x * kPointsPerPixel * scale, b.row,
                                           b.width * kPointsPerPixel * scale, b.rows)});
        m_bandRows = banded.bandRows;
        m_recordLines = banded.recordLines;
    }
    if (m_layout == kvgrid::RecordView::Layout::Cards) {
        m_cardWidth = qMin(width, m_view->cardWidth() * kPointsPerPixel);
        // The last card in a line needs no gap after it, so one gap is added to the width: 492
        // points hold (492 + 6) / (160 + 6) = 3 cards of 160. Without it the result would be 2.
        m_cardsPerLine = qMax(1, int((width + kCardGap) / (m_cardWidth + kCardGap)));
        // A card: a line per visible column, and a gap under it.
        m_cardLines = qMax(1, int(m_columns.size())) + 1;
        // Vertical cards are paged by the pages' heights (paginateBody), not as lines.
        m_verticalCards = m_view->verticalCards();
        // One item stands for a whole line of cards and keeps its first row: 7 rows at 3 per line
        // give items for rows 0, 3 and 6.
        if (!m_verticalCards)
            for (int r = 0; r < m_rows; r += m_cardsPerLine)
                m_items.append({Item::Cards, r, m_cardLines});
        return;
    }
    // Only the table layout prints groups; a banded view lists its records in row order.
    if (table && m_view->isGrouped())
        addGroups();
    else
        for (int r = 0; r < m_rows; ++r)
            addRecord(r);
    // As the last item, the footer is printed once after all records and not at the foot of each
    // page.
    if (ShowFooters && m_view->showFooter() && !m_columns.isEmpty()) m_items.append({Item::Footer, -1, 1});
}

void GridReportLink::addRecord(int row) {
    m_items.append({Item::Record, row, m_recordLines});
    if (row == m_expandedRow) addDetails(row);
}

// Group rows, their records or subgroups and their footers, as the view shows them (every group
// open with FullExpand).
void GridReportLink::addGroups() {
    const int count = m_view->groupCount();
    const int innermost = int(m_view->groupColumns().size()) - 1;
    // The view gives only each group's parent, so the children are collected first, in group
    // order. A group without a valid parent becomes a root.
    QList<QList<int>> children(count);
    QList<int> roots;
    for (int g = 0; g < count; ++g) {
        const int parent = m_view->groupParent(g);
        (parent < 0 || parent >= count ? roots : children[parent]).append(g);
    }
    const kvgrid::GroupFooterMode footers = m_view->groupFooters();
    std::function<void(int)> emitGroup = [&](int g) {
        m_items.append({Item::GroupRow, g, 1});
        const bool open = FullExpand || m_view->isGroupExpanded(g);
        if (open) {
            // Only the innermost groups list records. An outer group lists its subgroups, which
            // already cover its rows; listing both would print records twice.
            if (m_view->groupLevel(g) == innermost)
                for (int r = m_view->groupFirstRow(g); r <= m_view->groupLastRow(g); ++r)
                    addRecord(r);
            else
                for (int child : children[g])
                    emitGroup(child);
        }
        // Comes after the group's content, so the footer stands below it. With AlwaysVisible a
        // closed group has a footer right under its row.
        if (footers == kvgrid::GroupFooterMode::AlwaysVisible ||
            (footers == kvgrid::GroupFooterMode::VisibleWhenExpanded && open))
            m_items.append({Item::GroupFooter, g, 1});
    };
    for (int g : roots)
        emitGroup(g);
}

// The details shown under an expanded record: each record view in sight inside them, with its
// headers and every record.
void GridReportLink::addDetails(int) {
    QWidget* details = m_view->detailWidget();
    if (!details) return;
    for (kvgrid::RecordView* detail : details->findChildren<kvgrid::RecordView*>()) {
        // isVisibleTo asks whether the view would show if the details widget did, so the widget
        // itself need not be on screen. Card layouts are left out, as details are printed as
        // header and record lines.
        if (!detail->isVisibleTo(details) || detail->layout() == kvgrid::RecordView::Layout::Cards) continue;
        readAll(detail);
        Detail d{detail, placeColumns(detail, m_tableWidth, m_indent + kIndentStep)};
        int lines = 1;
        for (const Placed& p : d.columns)
            lines = qMax(lines, p.line + p.lines);
        // Items keep the position in m_details and not a pointer, which would break when the list
        // grows.
        const int index = int(m_details.size());
        m_details.append(d);
        m_items.append({Item::DetailHeader, -1, lines, index});
        for (int r = 0; r < detail->rowCount(); ++r)
            m_items.append({Item::DetailRecord, r, lines, index});
    }
}

// Column titles are laid out like a record's cells and so take as many lines as one; a plain table
// has a single line.
int GridReportLink::headerLines() const {
    if (m_layout == kvgrid::RecordView::Layout::Cards) return 0;
    return m_bandRows + m_recordLines;
}

// The result is at least 1, even with nothing to print. m_cardsDown is emptied in prepareBody and
// only added to here, so each call needs a fresh prepareBody before it.
int GridReportLink::paginateBody(double firstHeight, double otherHeight) {
    m_pageStart = {0};
    // Lines that fit under the header: a height of 700 with rows of 14 and one header line gives
    // (700 - 14) / 14 = 49. The minimum of 1 keeps the paging moving on a page that is too low.
    auto capacity = [this](double height, int page) {
        return qMax(1, int((height - (headerOn(page) ? headerLines() * m_rowHeight : 0)) / m_rowHeight));
    };
    if (m_verticalCards) {
        // A page holds columns of as many cards as its height takes; the next card starts the
        // next column, the card after the page's last column starts the next page.
        m_pageStart.clear();
        int first = 0;
        do {
            const int page = int(m_pageStart.size());
            // With room for 49 lines and cards of 5 lines, gap included, 9 cards go down the page;
            // with 3 columns the next page starts 27 rows later.
            const int down = qMax(1, capacity(page == 0 ? firstHeight : otherHeight, page) / m_cardLines);
            m_pageStart.append(first);
            m_cardsDown.append(down);
            first += down * m_cardsPerLine;
        } while (first < m_rows);
        return int(m_pageStart.size());
    }
    int used = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        // The page being filled is the last one in m_pageStart, so its number is the size less
        // one. This decides between the two heights and whether a header takes room.
        const int room =
            capacity(m_pageStart.size() == 1 ? firstHeight : otherHeight, int(m_pageStart.size()) - 1);
        // An item never splits; one taller than a page has a page of its own.
        if (used > 0 && used + m_items[i].lines > room) {
            m_pageStart.append(i);
            used = 0;
        }
        used += m_items[i].lines;
    }
    return int(m_pageStart.size());
}

// Gives -1 when the page shows no record of the main view, for instance only group rows or
// details.
int GridReportLink::firstRowOfPage(int page) const {
    if (page < 0 || page >= m_pageStart.size()) return -1;
    if (m_verticalCards) return m_pageStart[page] < m_rows ? m_pageStart[page] : -1;
    const int end = page + 1 < m_pageStart.size() ? m_pageStart[page + 1] : int(m_items.size());
    for (int i = m_pageStart[page]; i < end; ++i)
        if (m_items[i].kind == Item::Record || m_items[i].kind == Item::Cards) return m_items[i].index;
    return -1;
}

int GridReportLink::rowsOnPage(int page) const {
    if (page < 0 || page >= m_pageStart.size()) return 0;
    // The last page may be partly filled: with 30 rows, a start at 27 and room for 27, it holds 3.
    if (m_verticalCards) return qBound(0, m_rows - m_pageStart[page], m_cardsDown[page] * m_cardsPerLine);
    const int end = page + 1 < m_pageStart.size() ? m_pageStart[page + 1] : int(m_items.size());
    int rows = 0;
    for (int i = m_pageStart[page]; i < end; ++i) {
        if (m_items[i].kind == Item::Record) ++rows;
        // The last line of cards may be short: with 7 rows and 3 per line, the item of row 6
        // counts 1. Detail records are not counted.
        if (m_items[i].kind == Item::Cards) rows += qMin(m_cardsPerLine, m_rows - m_items[i].index);
    }
    return rows;
}

// --- painting --------------------------------------------------------------------

void GridReportLink::paintHeader(QPainter& painter, double& y, const QRectF& body) {
    const QPen border(BorderColor, 0.5);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    const double x0 = body.left() + m_indent;
    painter.setFont(paintFont(0, true));
    auto box = [&](const QRectF& r, const QString& text, int align) {
        painter.fillRect(r, kHeaderFill);
        if (DrawBorders) {
            painter.setPen(border);
            painter.drawRect(r);
        }
        painter.setPen(Qt::black);
        painter.drawText(r.adjusted(kPad, 0, -kPad, 0), align | flags, text);
    };
    // Fills the strip above the group indent too, so the header has no hole on its left.
    if (m_indent > 0)
        painter.fillRect(QRectF(body.left(), y, m_indent, headerLines() * m_rowHeight), kHeaderFill);
    for (const auto& [band, r] : m_bands)
        box(QRectF(x0 + r.x(), y + r.y() * m_rowHeight, r.width(), r.height() * m_rowHeight),
            band ? band->caption() : QString(), Qt::AlignHCenter);
    y += m_bandRows * m_rowHeight;
    for (const Placed& p : m_columns)
        box(QRectF(x0 + p.x, y + p.line * m_rowHeight, p.width, p.lines * m_rowHeight),
            captionOf(m_view, p.column), int(p.column->headerAlignment & Qt::AlignHorizontal_Mask));
    // y is the caller's own, and now points just below the header, where the first item goes.
    y += m_recordLines * m_rowHeight;
}

// Serves the main view and the detail views alike, hence the view and columns as parameters. The
// caller sets the font.
void GridReportLink::paintRecord(QPainter& painter, kvgrid::RecordView* view, const QList<Placed>& columns,
                                 int row, double x0, double y) {
    const QPen border(BorderColor, 0.5);
    for (const Placed& p : columns) {
        const QRectF cell(x0 + p.x, y + p.line * m_rowHeight, p.width, p.lines * m_rowHeight);
        if (DrawBorders) {
            painter.setPen(border);
            painter.drawRect(cell);
        }
        const QString text = view->cellText(row, p.column);
        // The border is already drawn, so an empty cell still shows its box.
        if (text.isEmpty()) continue;
        const int align = isNumber(view->cellValue(row, p.column)) ? Qt::AlignRight : Qt::AlignLeft;
        painter.setPen(Qt::black);
        // A record of several lines keeps a cell's text on its first line.
        painter.drawText(QRectF(cell.left() + kPad, cell.top(), cell.width() - 2 * kPad, m_rowHeight),
                         align | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void GridReportLink::paintCards(QPainter& painter, int firstRow, double x0, double y) {
    const int last = qMin(m_rows, firstRow + m_cardsPerLine);
    for (int r = firstRow; r < last; ++r)
        paintCard(painter, r, x0 + (r - firstRow) * (m_cardWidth + kCardGap), y);
}

void GridReportLink::paintCardColumns(QPainter& painter, int page, const QRectF& body) {
    const int first = m_pageStart[page];
    const int count = rowsOnPage(page);
    const int down = m_cardsDown[page];
    // Cards run down a column before the next one starts: with 9 down, card 20 stands in column 20
    // / 9 = 2 at place 20 % 9 = 2, both from 0.
    for (int i = 0; i < count; ++i)
        paintCard(painter, first + i, body.left() + (i / down) * (m_cardWidth + kCardGap),
                  body.top() + (i % down) * m_cardLines * m_rowHeight);
}

void GridReportLink::paintCard(QPainter& painter, int row, double x, double y) {
    // The frame covers the text lines only; the extra line counted in m_cardLines stays blank as
    // the gap below.
    const QRectF card(x, y, m_cardWidth, m_columns.size() * m_rowHeight);
    if (DrawBorders) {
        painter.setPen(QPen(BorderColor, 0.5));
        painter.drawRect(card);
    }
    const QFont font = paintFont();
    const QFont bold = paintFont(0, true);
    double line = y;
    const double captionWidth = m_cardWidth * 0.4;
    for (const Placed& p : m_columns) {
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(QRectF(x + kPad, line, captionWidth - 2 * kPad, m_rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         captionOf(m_view, p.column) + QLatin1Char(':'));
        painter.setFont(font);
        painter.drawText(QRectF(x + captionWidth, line, m_cardWidth - captionWidth - kPad, m_rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_view->cellText(row, p.column));
        line += m_rowHeight;
    }
}

// Footer (group -1) or group footer summaries under their columns.
void GridReportLink::paintSummaries(QPainter& painter, const QList<Placed>& columns, double y, int group) {
    // The columns must already be moved to their place on the page, as no left edge is added here.
    painter.setFont(paintFont(0, true));
    painter.setPen(Qt::black);
    for (const Placed& p : columns) {
        const QRectF cell(p.x + kPad, y, p.width - 2 * kPad, m_rowHeight);
        const int align = int(p.column->footerAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        if (group < 0) {
            for (const kvgrid::SummaryItem& item : m_view->summaries())
                if (item.column == p.column) painter.drawText(cell, align, m_view->footerText(item));
            continue;
        }
        // Only summaries meant for the footer are drawn. The group's value is put into a summary
        // item so that footerText formats it like the view's own footer.
        for (const kvgrid::GroupSummaryItem& item : m_view->groupSummaries())
            if (item.column == p.column && item.position == kvgrid::GroupSummaryPosition::Footer)
                painter.drawText(
                    cell, align,
                    m_view->footerText({item.column, item.kind, m_view->groupSummaryValue(group, item)}));
    }
}

void GridReportLink::paintBody(QPainter& painter, int page, const QRectF& body) {
    if (!m_view || page < 0 || page >= m_pageStart.size()) return;
    if (m_verticalCards) {
        paintCardColumns(painter, page, body);
        return;
    }
    double y = body.top();
    // The same headerOn and headerLines set the room in paginateBody; if the two places differed,
    // the items would run past the page or leave it short.
    if (headerOn(page) && headerLines() > 0 && !m_columns.isEmpty()) paintHeader(painter, y, body);
    painter.setFont(paintFont());
    const double x0 = body.left() + m_indent;
    const int end = page + 1 < m_pageStart.size() ? m_pageStart[page + 1] : int(m_items.size());
    const QPen border(BorderColor, 0.5);
    for (int i = m_pageStart[page]; i < end; ++i) {
        const Item& item = m_items[i];
        const double height = item.lines * m_rowHeight;
        switch (item.kind) {
        case Item::Record:
            // Set again for each record, because a group row or footer before it leaves the bold
            // font behind.
            painter.setFont(paintFont());
            paintRecord(painter, m_view, m_columns, item.index, x0, y);
            break;
        case Item::Cards:
            paintCards(painter, item.index, body.left(), y);
            break;
        case Item::GroupRow: {
            // Each level starts one step further right, but all end at the table's right edge. At
            // level 1 of two group columns the row starts at 10 and the records at 20.
            const double left = body.left() + m_view->groupLevel(item.index) * kIndentStep;
            const QRectF r(left, y, x0 + m_tableWidth - left, height);
            painter.fillRect(r, kGroupFill);
            if (DrawBorders) {
                painter.setPen(border);
                painter.drawRect(r);
            }
            painter.setFont(paintFont(0, true));
            painter.setPen(Qt::black);
            painter.drawText(r.adjusted(kPad, 0, -kPad, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             m_view->groupRowText(item.index));
            break;
        }
        case Item::GroupFooter:
        case Item::Footer: {
            const bool group = item.kind == Item::GroupFooter;
            // A group footer starts one step further in than its group row, so the innermost one
            // lines up with the records.
            const double left = group ? body.left() + (m_view->groupLevel(item.index) + 1) * kIndentStep : x0;
            const QRectF r(left, y, x0 + m_tableWidth - left, height);
            painter.fillRect(r, kGroupFill);
            if (DrawBorders) {
                painter.setPen(border);
                painter.drawRect(r);
            }
            // A copy is moved, since m_columns has to keep its positions for the other items and
            // pages.
            QList<Placed> shifted = m_columns;
            for (Placed& p : shifted)
                p.x += x0;
            paintSummaries(painter, shifted, y, group ? item.index : -1);
            break;
        }
        case Item::DetailHeader:
        case Item::DetailRecord: {
            const Detail& d = m_details[item.detail];
            // Leaves the lines of a detail without a view blank; y still moves on below, so the
            // later items keep their places.
            if (!d.view) break;
            const double left = x0 + kIndentStep;
            if (item.kind == Item::DetailRecord) {
                painter.setFont(paintFont());
                paintRecord(painter, d.view, d.columns, item.index, left, y);
                break;
            }
            painter.setFont(paintFont(0, true));
            for (const Placed& p : d.columns) {
                const QRectF r(left + p.x, y + p.line * m_rowHeight, p.width, p.lines * m_rowHeight);
                painter.fillRect(r, kHeaderFill);
                if (DrawBorders) {
                    painter.setPen(border);
                    painter.drawRect(r);
                }
                painter.setPen(Qt::black);
                painter.drawText(r.adjusted(kPad, 0, -kPad, 0),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 captionOf(d.view, p.column));
            }
            break;
        }
        }
        // Moves by the same number of lines that paginateBody counted for the item.
        y += height;
    }
}

} // namespace kvprint
