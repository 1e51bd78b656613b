/*
 * Lays out and paints the frame of a report (page header, footer and title) and leaves the body to
 * the subclass through prepareBody, paginateBody and paintBody. layoutPages() must run before
 * paintPage(), because it sets the page count the footer prints and lets the body divide itself
 * into pages. The height functions both reserve space in bodyRect() and match what paintPage()
 * draws, so the two must change together. All measures are in points.
 */
#include "platform/print/ReportLink.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>

namespace kvprint {

namespace {
constexpr double kMargin = 36; // half an inch
constexpr double kGap = 6;     // between the frame's parts and the body
} // namespace

ReportLink::ReportLink(QObject* parent)
    : QObject(parent), m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point) {
    Font.setPointSizeF(8);
}

// Gives text such as "A4 Landscape", the form setPrinterPage() reads.
QString ReportLink::printerPage() const {
    return QPageSize::key(m_layout.pageSize().id()) + (m_layout.orientation() == QPageLayout::Landscape
                                                           ? QStringLiteral(" Landscape")
                                                           : QStringLiteral(" Portrait"));
}

// Case is ignored. An unknown paper name keeps the current paper, and a missing second word keeps
// the orientation; a second word other than Landscape means Portrait.
void ReportLink::setPrinterPage(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (parts.value(0).compare(QPageSize::key(QPageSize::PageSizeId(id)), Qt::CaseInsensitive) == 0) {
            m_layout.setPageSize(QPageSize(QPageSize::PageSizeId(id)));
            break;
        }
    if (parts.size() > 1)
        m_layout.setOrientation(parts[1].compare(QStringLiteral("Landscape"), Qt::CaseInsensitive) == 0
                                    ? QPageLayout::Landscape
                                    : QPageLayout::Portrait);
}

int ReportLink::pageRows(int rows, double rowHeight, double firstHeight, double otherHeight, int& firstRows,
                         int& otherRows) {
    // One row's height per page is kept back from the data rows, and at least one row is counted
    // even on a very low page. With rows 12 high, 600 points give 49 rows and 660 give 54.
    firstRows = qMax(1, int(firstHeight / rowHeight) - 1);
    otherRows = qMax(1, int(otherHeight / rowHeight) - 1);
    // Rounds the remaining rows up to whole pages: with 49 and 54 rows per page, 100 rows leave 51
    // and need 2 pages, while 104 leave 55 and need 3.
    return rows <= firstRows ? 1 : 1 + (rows - firstRows + otherRows - 1) / otherRows;
}

// Draws the line under one row and its vertical lines; the row's top line is left to the row or
// caption band above.
void ReportLink::ruleRow(QPainter& painter, const QRectF& body, double bottom, double rowHeight,
                         const QList<double>& widths) const {
    if (!DrawBorders) return;
    double tableWidth = 0;
    for (double w : widths)
        tableWidth += w;
    painter.setPen(QPen(BorderColor, 0.5));
    painter.drawLine(QPointF(body.left(), bottom), QPointF(body.left() + tableWidth, bottom));
    double x = body.left();
    // Runs one step past the last column, since n columns have n + 1 vertical lines.
    for (int i = 0; i <= widths.size(); ++i) {
        painter.drawLine(QPointF(x, bottom - rowHeight), QPointF(x, bottom));
        if (i < widths.size()) x += widths[i];
    }
}

void ReportLink::paintCaptionBand(QPainter& painter, const QRectF& body, double top, double rowHeight,
                                  const QList<double>& widths) const {
    double tableWidth = 0;
    for (double w : widths)
        tableWidth += w;
    if (DrawBorders) {
        painter.setPen(QPen(BorderColor, 0.5));
        painter.drawLine(QPointF(body.left(), top), QPointF(body.left() + tableWidth, top));
    }
    painter.fillRect(QRectF(body.left(), top, tableWidth, rowHeight), QColor(0xEC, 0xEC, 0xEC));
    // Font and pen stay set on return, so the caller can draw the captions straight away.
    painter.setFont(paintFont(0, true));
    painter.setPen(Qt::black);
}

// The end is exclusive and cut to the row count: with 49 and 54 rows per page and 104 rows, page 2
// gives {103, 104}.
std::pair<int, int> ReportLink::pageRowSpan(int page, int rows, int firstRows, int otherRows) {
    const int first = page == 0 ? 0 : firstRows + (page - 1) * otherRows;
    return {first, qMin(rows, first + (page == 0 ? firstRows : otherRows))};
}

QFont ReportLink::paintFont(double points, bool bold) const {
    QFont f = Font;
    // A size of 0 means the report's own font size; a font set in pixels has no point size and
    // falls back to 8.
    const double size = points > 0 ? points : (Font.pointSizeF() > 0 ? Font.pointSizeF() : 8);
    // The painter's unit is one point, so the point size is set as a pixel size; the painter's
    // scale then fits it to the device. It is a whole number of at least 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(bold || Font.bold());
    f.setHintingPreference(QFont::PreferNoHinting); // the same glyph widths on every device
    return f;
}

double ReportLink::headerHeight() const {
    return ShowPageHeader ? QFontMetricsF(paintFont(7)).height() + kGap : 0;
}

double ReportLink::footerHeight() const {
    return ShowPageFooter ? QFontMetricsF(paintFont(7)).height() + kGap : 0;
}

double ReportLink::titleHeight() const {
    // Without a title no space is reserved, and paintPage() uses the same zero to skip drawing it.
    if (ReportTitleMode == TitleNone || ReportTitle.isEmpty()) return 0;
    return QFontMetricsF(paintFont(14, true)).height() + kGap;
}

QRectF ReportLink::bodyRect(int page) const {
    QRectF r = m_layout.paintRectPoints();
    r.setTop(r.top() + headerHeight());
    r.setBottom(r.bottom() - footerHeight());
    // Only the first page can differ from the others, which is why layoutPages() can let page 1
    // stand for all later ones.
    if (page == 0 || ReportTitleMode == TitleOnEveryPage) r.setTop(r.top() + titleHeight());
    return r;
}

void ReportLink::layoutPages() {
    // The body is prepared for its width before it is divided by height; the width is the same on
    // every page.
    prepareBody(bodyRect(0).width());
    // At least one page is kept, so an empty body still prints its frame.
    m_pages = qMax(1, paginateBody(bodyRect(0).height(), bodyRect(1).height()));
}

void ReportLink::paintPage(QPainter& painter, int index) {
    const QRectF paper = m_layout.fullRectPoints();
    const QRectF area = m_layout.paintRectPoints();
    painter.save();
    if (Color.isValid() && Color != Qt::white) painter.fillRect(paper, Color);
    painter.setPen(Qt::black);
    if (ShowPageHeader) {
        painter.setFont(paintFont(7));
        const double h = QFontMetricsF(painter.font()).height();
        const QRectF line(area.left(), area.top(), area.width(), h);
        const QLocale locale;
        const QString date = locale.toString(QDate::currentDate(),
                                             DateFormat == 1 ? QLocale::LongFormat : QLocale::ShortFormat);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, ReportDocument);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, date);
        painter.setPen(QPen(BorderColor, 0.5));
        painter.drawLine(QPointF(area.left(), line.bottom() + 2), QPointF(area.right(), line.bottom() + 2));
        painter.setPen(Qt::black);
    }
    if (ShowPageFooter) {
        painter.setFont(paintFont(7));
        const double h = QFontMetricsF(painter.font()).height();
        const QRectF line(area.left(), area.bottom() - h, area.width(), h);
        // Both numbers shift with StartPageIndex: three pages starting at 5 print "Page 5 of 7" to
        // "Page 7 of 7".
        painter.drawText(
            line, Qt::AlignHCenter | Qt::AlignVCenter,
            QStringLiteral("Page %1 of %2").arg(StartPageIndex + index).arg(StartPageIndex + m_pages - 1));
    }
    const QRectF body = bodyRect(index);
    if (titleHeight() > 0 && (index == 0 || ReportTitleMode == TitleOnEveryPage)) {
        painter.setFont(paintFont(14, true));
        // bodyRect() has already moved the body down by the title's height, so the title goes into
        // the strip just above it, less the gap.
        painter.drawText(QRectF(area.left(), body.top() - titleHeight(), area.width(), titleHeight() - kGap),
                         Qt::AlignHCenter | Qt::AlignVCenter, ReportTitle);
    }
    painter.restore();
    // The body gets its own saved state, so the frame's fonts and pens do not reach it and its
    // changes do not outlast the page.
    painter.save();
    paintBody(painter, index, body);
    painter.restore();
}

} // namespace kvprint
