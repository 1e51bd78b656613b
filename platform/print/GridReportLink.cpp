#include "platform/print/GridReportLink.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/grid/RecordView.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kvprint {

namespace {

constexpr double kPointsPerPixel = 72.0 / 96.0; // the view's pixels on a usual screen
constexpr double kPad = 2;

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

} // namespace

GridReportLink::GridReportLink(kvgrid::RecordView* view, QObject* parent) : ReportLink(parent), m_view(view) {
    QPointer<kvgrid::RecordView> fixed(view);
    m_viewOf = [fixed] { return fixed.data(); };
}

GridReportLink::GridReportLink(std::function<kvgrid::RecordView*()> viewOf, QObject* parent)
    : ReportLink(parent), m_viewOf(std::move(viewOf)) {}

bool GridReportLink::footerShown() const {
    return ShowFooters && m_view && m_view->showFooter() && !m_columns.isEmpty();
}

void GridReportLink::prepareBody(double width) {
    m_columns.clear();
    m_widths.clear();
    m_rows = 0;
    m_view = m_viewOf ? m_viewOf() : nullptr;
    if (!m_view) return;
    if (kvdata::DataSet* ds = m_view->dataSet(); ds && ds->isActive()) ds->fetchAll();
    m_columns = m_view->visibleColumns();
    double total = 0;
    for (kvgrid::GridColumn* c : m_columns) {
        m_widths << c->width() * kPointsPerPixel;
        total += m_widths.last();
    }
    if (ShrinkToPageWidth && total > width && total > 0)
        for (double& w : m_widths)
            w *= width / total;
    m_rows = m_view->rowCount();
    m_rowHeight = QFontMetricsF(paintFont()).height() + 2 * kPad;
}

int GridReportLink::paginateBody(double firstHeight, double otherHeight) {
    auto capacity = [this](double height, int page) {
        return qMax(1, int((height - (headerOn(page) ? m_rowHeight : 0)) / m_rowHeight));
    };
    m_firstRows = capacity(firstHeight, 0);
    m_otherRows = capacity(otherHeight, 1);
    // Records plus the footer line, which needs a place after the last record.
    const int lines = m_rows + (footerShown() ? 1 : 0);
    m_bodyPages = lines <= m_firstRows ? 1 : 1 + (lines - m_firstRows + m_otherRows - 1) / m_otherRows;
    return m_bodyPages;
}

int GridReportLink::firstRowOfPage(int page) const {
    return page == 0 ? 0 : m_firstRows + (page - 1) * m_otherRows;
}

int GridReportLink::rowsOnPage(int page) const {
    const int first = firstRowOfPage(page);
    return qBound(0, m_rows - first, page == 0 ? m_firstRows : m_otherRows);
}

void GridReportLink::paintBody(QPainter& painter, int page, const QRectF& body) {
    if (!m_view || m_columns.isEmpty()) return;
    const QFont font = paintFont();
    const QFont bold = paintFont(0, true);
    const QPen border(BorderColor, 0.5);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    double y = body.top();
    double tableWidth = 0;
    for (double w : m_widths)
        tableWidth += w;
    auto cellRect = [&](int i, double x) { return QRectF(x + kPad, y, m_widths[i] - 2 * kPad, m_rowHeight); };
    auto gridLine = [&] {
        if (!DrawBorders) return;
        painter.setPen(border);
        painter.drawLine(QPointF(body.left(), y), QPointF(body.left() + tableWidth, y));
        double x = body.left();
        for (int i = 0; i <= m_columns.size(); ++i) {
            painter.drawLine(QPointF(x, y - m_rowHeight), QPointF(x, y));
            if (i < m_widths.size()) x += m_widths[i];
        }
    };
    const double top = y;
    if (headerOn(page)) {
        painter.fillRect(QRectF(body.left(), y, tableWidth, m_rowHeight), QColor(0xEC, 0xEC, 0xEC));
        painter.setFont(bold);
        painter.setPen(Qt::black);
        double x = body.left();
        for (int i = 0; i < m_columns.size(); ++i) {
            kvgrid::GridColumn* c = m_columns[i];
            QString caption = c->caption();
            if (caption.isEmpty()) {
                kvdata::Field* f = m_view->fieldOf(c);
                caption = f ? f->displayLabel() : c->fieldName();
            }
            painter.drawText(cellRect(i, x), int(c->headerAlignment & Qt::AlignHorizontal_Mask) | flags,
                             caption);
            x += m_widths[i];
        }
        y += m_rowHeight;
        gridLine();
    }
    painter.setFont(font);
    const int first = firstRowOfPage(page);
    const int count = rowsOnPage(page);
    for (int r = first; r < first + count; ++r) {
        painter.setPen(Qt::black);
        double x = body.left();
        for (int i = 0; i < m_columns.size(); ++i) {
            const QString text = m_view->cellText(r, m_columns[i]);
            if (!text.isEmpty()) {
                const int align =
                    isNumber(m_view->cellValue(r, m_columns[i])) ? Qt::AlignRight : Qt::AlignLeft;
                painter.drawText(cellRect(i, x), align | flags, text);
            }
            x += m_widths[i];
        }
        y += m_rowHeight;
        gridLine();
    }
    if (footerShown() && page == m_bodyPages - 1) {
        painter.fillRect(QRectF(body.left(), y, tableWidth, m_rowHeight), QColor(0xF4, 0xF4, 0xF4));
        painter.setFont(bold);
        painter.setPen(Qt::black);
        const QList<kvgrid::SummaryItem>& items = m_view->summaries();
        double x = body.left();
        for (int i = 0; i < m_columns.size(); ++i) {
            for (const kvgrid::SummaryItem& item : items)
                if (item.column == m_columns[i])
                    painter.drawText(cellRect(i, x),
                                     int(m_columns[i]->footerAlignment & Qt::AlignHorizontal_Mask) | flags,
                                     m_view->footerText(item));
            x += m_widths[i];
        }
        y += m_rowHeight;
        gridLine();
    }
    if (DrawBorders && y > top) {
        painter.setPen(border);
        painter.drawLine(QPointF(body.left(), top), QPointF(body.left() + tableWidth, top));
    }
}

} // namespace kvprint
