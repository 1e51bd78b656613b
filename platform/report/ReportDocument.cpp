/*
 * Paints prepared pages and offers them as a document that can be laid out and painted page by
 * page. The report is either given ready or made by a function on the first layoutPages call, and
 * is kept from then on. Items are stored in millimetres and converted to points just before
 * drawing; a highlight may be laid over one page.
 */
#include "platform/report/ReportDocument.h"

#include "platform/report/TextMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace kvreport {
namespace {

QRectF toPoints(const QRectF& mm) {
    return QRectF(mm.topLeft() * kPointsPerMM, mm.size() * kPointsPerMM);
}

void paintItem(const PreparedReport& report, const DrawItem& item, QPainter& p) {
    const QRectF r = toPoints(item.rect);
    switch (item.type) {
    case DrawItem::Type::Text:
        p.setFont(paintFont(item.font));
        p.setPen(item.color);
        p.drawText(r, item.alignment | (item.wrap ? Qt::TextWordWrap : 0), report.textOf(item));
        break;
    case DrawItem::Type::RichText: {
        QTextDocument doc;
        doc.setDefaultFont(paintFont(item.font));
        // Without this the document's default margin would shift the text away from the corner of
        // its place.
        doc.setDocumentMargin(0);
        doc.setHtml(item.text);
        doc.setTextWidth(r.width());
        p.save();
        p.translate(r.topLeft());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, 0, r.width(), r.height());
        // Applies to text whose HTML sets no colour of its own.
        ctx.palette.setColor(QPalette::Text, item.color);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
        break;
    }
    case DrawItem::Type::Line:
        p.setPen(QPen(item.color, item.penWidth * kPointsPerMM));
        // A line runs along the longer side of its rectangle, never diagonally: 0 by 50 is drawn
        // downwards, 50 by 0 across. Equal sides give a horizontal line.
        p.drawLine(r.topLeft(), r.height() > r.width() ? r.bottomLeft() : r.topRight());
        break;
    case DrawItem::Type::Rect:
    case DrawItem::Type::Ellipse:
        p.setPen(QPen(item.color, item.penWidth * kPointsPerMM));
        // Only the outline is drawn, so items painted earlier still show inside the shape.
        p.setBrush(Qt::NoBrush);
        if (item.type == DrawItem::Type::Rect)
            p.drawRect(r);
        else
            p.drawEllipse(r);
        break;
    case DrawItem::Type::Image:
        if (!item.image.isNull()) {
            // Kept in proportion, at the top-left of its place.
            QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), s), item.image);
        }
        break;
    }
}

} // namespace

void paintPreparedPage(const PreparedReport& report, int index, QPainter& painter) {
    // An index outside the report paints nothing.
    if (index < 0 || index >= report.pageCount()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DrawItem& item : report.pages[size_t(index)])
        paintItem(report, item, painter);
    painter.restore();
}

ReportDocument::ReportDocument(std::function<PreparedReport()> prepare) : m_prepare(std::move(prepare)) {}

// Marked as done from the start, so layoutPages never calls the prepare function, which is empty
// here.
ReportDocument::ReportDocument(PreparedReport prepared) : m_prepared(std::move(prepared)), m_done(true) {}

QPageLayout ReportDocument::pageLayout() const {
    // A4 stands in while the report has no paper size, as before a deferred report is prepared.
    const QSizeF paper = m_prepared.paper.isEmpty() ? QSizeF(210, 297) : m_prepared.paper;
    // The size is handed over upright and the orientation separately: paper of 297 by 210 becomes
    // 210 by 297 with Landscape.
    const QPageSize size(paper.width() <= paper.height() ? paper : paper.transposed(), QPageSize::Millimeter);
    return QPageLayout(size, paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

void ReportDocument::setPageLayout(const QPageLayout&) {
    // The paper is the report's own.
}

void ReportDocument::layoutPages() {
    // Later calls keep the first result, so preparing runs once even if the layout is asked for
    // again.
    if (m_done) return;
    m_prepared = m_prepare();
    m_done = true;
}

void ReportDocument::paintPage(QPainter& painter, int index) {
    paintPreparedPage(m_prepared, index, painter);
    // Drawn after the page and partly transparent, so the marked text stays readable.
    if (index == m_highlightPage) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 200, 0, 90));
        painter.drawRect(toPoints(m_highlight));
        painter.restore();
    }
}

// Only stores the place, in millimetres as search hits give it; it shows the next time that page
// is painted.
void ReportDocument::setHighlight(int page, const QRectF& rectMM) {
    m_highlightPage = page;
    m_highlight = rectMM;
}

} // namespace kvreport
