/*
 * Prints the cells of a table view as a grid, with the vertical header's captions as the first
 * column. Widths, row count and row height are fixed in prepareBody; paginateBody turns them into
 * rows per page, and paintBody uses both to draw one page, so the three must run in that order.
 * Cell texts, fonts and alignments are read from the model only while a page is painted.
 */
#include "platform/print/TableReportLink.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>

namespace kvprint {

namespace {
constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr double kPad = 2;

// A model that gives no font for a cell returns an invalid variant, which cannot convert, so the
// cell prints in regular weight.
bool IsBold(const QVariant& AFont) {
    return AFont.canConvert<QFont>() && AFont.value<QFont>().bold();
}
} // namespace

TableReportLink::TableReportLink(QTableView* view, QObject* parent) : ReportLink(parent), m_view(view) {}

void TableReportLink::prepareBody(double width) {
    m_columns.clear();
    m_widths.clear();
    m_rows = 0;
    if (!m_view || !m_view->model()) return;
    // Row captions are measured in bold, the wider case, because paintBody prints a caption bold
    // when the model's header font is.
    QAbstractItemModel* model = m_view->model();
    // The row captions as wide as the longest of them needs.
    const QFontMetricsF metrics(paintFont(0, true));
    double captions = 0;
    m_rows = model->rowCount();
    for (int r = 0; r < m_rows; ++r)
        captions = qMax(captions, metrics.horizontalAdvance(model->headerData(r, Qt::Vertical).toString()));
    // Entry 0 belongs to the row captions, so the column m_columns[i] has its width at m_widths[i
    // + 1].
    m_widths << captions + 2 * kPad;
    double total = m_widths.first();
    QHeaderView* header = m_view->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical)) continue;
        m_columns << logical;
        m_widths << header->sectionSize(logical) * kPointsPerPixel;
        total += m_widths.last();
    }
    // Only shrinks, with one factor for all: columns of 600 points on a 480 point page are each
    // multiplied by 0.8. Narrower tables keep their widths.
    if (ShrinkToPageWidth && total > width && total > 0)
        for (double& w : m_widths)
            w *= width / total;
    m_rowHeight = QFontMetricsF(paintFont()).height() + 2 * kPad;
}

int TableReportLink::paginateBody(double firstHeight, double otherHeight) {
    return pageRows(m_rows, m_rowHeight, firstHeight, otherHeight, m_firstRows, m_otherRows);
}

void TableReportLink::paintBody(QPainter& painter, int page, const QRectF& body) {
    if (!m_view || !m_view->model() || m_widths.isEmpty()) return;
    QAbstractItemModel* model = m_view->model();
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    double y = body.top();
    // Captures y by reference, so each call rules the row that ends at the current y; y must be
    // advanced first.
    auto line = [&] { ruleRow(painter, body, y, m_rowHeight, m_widths); };
    // The column captions over every page.
    paintCaptionBand(painter, body, y, m_rowHeight, m_widths);
    double x = body.left() + m_widths.first();
    for (int i = 0; i < m_columns.size(); ++i) {
        painter.drawText(QRectF(x + kPad, y, m_widths[i + 1] - 2 * kPad, m_rowHeight),
                         Qt::AlignCenter | flags, model->headerData(m_columns[i], Qt::Horizontal).toString());
        x += m_widths[i + 1];
    }
    y += m_rowHeight;
    line();
    const auto [first, last] = pageRowSpan(page, m_rows, m_firstRows, m_otherRows);
    for (int r = first; r < last; ++r) {
        painter.setPen(Qt::black);
        // The font is set again for each caption and cell, as the caption band and bold totals
        // leave theirs on the painter.
        const bool boldRow = IsBold(model->headerData(r, Qt::Vertical, Qt::FontRole));
        painter.setFont(paintFont(0, boldRow));
        x = body.left();
        painter.drawText(QRectF(x + kPad, y, m_widths.first() - 2 * kPad, m_rowHeight), Qt::AlignLeft | flags,
                         model->headerData(r, Qt::Vertical).toString());
        x += m_widths.first();
        for (int i = 0; i < m_columns.size(); ++i) {
            const QModelIndex cell = model->index(r, m_columns[i]);
            painter.setFont(paintFont(0, IsBold(cell.data(Qt::FontRole))));
            const QVariant align = cell.data(Qt::TextAlignmentRole);
            // Only the horizontal part of the model's alignment is kept, since flags already
            // centres the text vertically.
            const int horizontal =
                align.isValid() ? (align.toInt() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
            painter.drawText(QRectF(x + kPad, y, m_widths[i + 1] - 2 * kPad, m_rowHeight), horizontal | flags,
                             cell.data(Qt::DisplayRole).toString());
            x += m_widths[i + 1];
        }
        y += m_rowHeight;
        line();
    }
}

} // namespace kvprint
