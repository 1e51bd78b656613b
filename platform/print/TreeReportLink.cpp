/*
 * Prints a tree view as an indented table. prepareBody flattens the tree into a list of rows with
 * their levels, which lets paginateBody and paintBody treat it as plain rows split over pages. The
 * row list, the column widths and the row counts per page carry over from one step to the next, so
 * painting needs the other two done first.
 */
#include "platform/print/TreeReportLink.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace kvprint {

namespace {
constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr double kPad = 2;
constexpr double kIndent = 10; // per level
} // namespace

TreeReportLink::TreeReportLink(QTreeView* view, QObject* parent) : ReportLink(parent), m_view(view) {}

// Walks depth first and lists a parent right before its children, which gives the rows their
// printed order. Children of a collapsed node are left out, however deep they go.
void TreeReportLink::collect(const QModelIndex& parent, int level) {
    QAbstractItemModel* model = m_view->model();
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        m_rows.append({index, level});
        if (m_view->isExpanded(index)) collect(index, level + 1);
    }
}

void TreeReportLink::prepareBody(double width) {
    m_columns.clear();
    m_widths.clear();
    m_rows.clear();
    if (!m_view || !m_view->model()) return;
    // Must come before collect, which follows the view's expanded state. It expands the view
    // itself, so the nodes stay open on screen afterwards.
    if (FullExpand) m_view->expandAll();
    QHeaderView* header = m_view->header();
    double total = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical)) continue;
        m_columns << logical;
        m_widths << header->sectionSize(logical) * kPointsPerPixel;
        total += m_widths.last();
    }
    if (ShrinkToPageWidth && total > width && total > 0)
        for (double& w : m_widths)
            w *= width / total;
    // The root index gets no row of its own; its children start at level 0.
    collect(m_view->rootIndex(), 0);
    m_rowHeight = QFontMetricsF(paintFont()).height() + 2 * kPad;
}

int TreeReportLink::paginateBody(double firstHeight, double otherHeight) {
    return pageRows(int(m_rows.size()), m_rowHeight, firstHeight, otherHeight, m_firstRows, m_otherRows);
}

void TreeReportLink::paintBody(QPainter& painter, int page, const QRectF& body) {
    if (!m_view || m_columns.isEmpty()) return;
    QAbstractItemModel* model = m_view->model();
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    double y = body.top();
    auto line = [&] { ruleRow(painter, body, y, m_rowHeight, m_widths); };
    paintCaptionBand(painter, body, y, m_rowHeight, m_widths);
    double x = body.left();
    for (int i = 0; i < m_columns.size(); ++i) {
        painter.drawText(QRectF(x + kPad, y, m_widths[i] - 2 * kPad, m_rowHeight), Qt::AlignLeft | flags,
                         model->headerData(m_columns[i], Qt::Horizontal).toString());
        x += m_widths[i];
    }
    y += m_rowHeight;
    line();
    // The caption band leaves a bold font set; the rows need the regular one.
    painter.setFont(paintFont());
    const auto [first, last] = pageRowSpan(page, int(m_rows.size()), m_firstRows, m_otherRows);
    for (int r = first; r < last; ++r) {
        const Row& row = m_rows[r];
        painter.setPen(Qt::black);
        x = body.left();
        for (int i = 0; i < m_columns.size(); ++i) {
            // Rows hold the index in column 0; the other cells are its siblings in the same row.
            const QModelIndex cell = row.index.sibling(row.index.row(), m_columns[i]);
            // The indent follows logical column 0 even when the user has moved it. A node at level
            // 2 starts 20 points further right, and its width shrinks by as much, so the right
            // edge stays in place.
            const double indent = m_columns[i] == 0 ? row.level * kIndent : 0;
            const QVariant value = cell.data(Qt::DisplayRole);
            // Decided by the value's type, so digits held in a string stay on the left.
            const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double ||
                                value.typeId() == QMetaType::LongLong;
            painter.drawText(QRectF(x + kPad + indent, y, m_widths[i] - 2 * kPad - indent, m_rowHeight),
                             (number ? Qt::AlignRight : Qt::AlignLeft) | flags, value.toString());
            x += m_widths[i];
        }
        y += m_rowHeight;
        line();
    }
}

} // namespace kvprint
