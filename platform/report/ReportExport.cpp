/*
 * Turns a prepared report into files on disk. exportReport first deletes earlier output of the
 * same name, then picks a writer by format. The HTML, ODT and spreadsheet writers take their text
 * from linesOf, which rebuilds lines from the items placed on a page, while the PDF, image and SVG
 * writers paint whole pages through paintPreparedPage. The writers report trouble as a text, empty
 * meaning success, which ends up in the ExportResult. Deleting and naming both build on
 * exportSuffix, so they have to split it in the same way.
 */
#include "platform/report/ReportExport.h"

#include "platform/office/Workbook.h"
#include "platform/print/PrintJob.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/TextMeasure.h"

#include <map>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace kvreport {
namespace {

constexpr double kImageDpi = 150;

// A prepared report as a page source for the PDF writer, without copying its pages.
class PreparedSource : public kvprint::PageSource {
public:
    explicit PreparedSource(const PreparedReport& r) : m_r(r) {}
    QPageLayout pageLayout() const override {
        // Without a paper size the page falls back to 210 x 297 mm portrait.
        const QSizeF paper = m_r.paper.isEmpty() ? QSizeF(210, 297) : m_r.paper;
        const bool landscape = paper.width() > paper.height();
        // The size is handed over upright and the orientation turns it: paper of 297 x 210 becomes
        // a 210 x 297 page size with Landscape.
        return QPageLayout(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Millimeter),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    }
    // The pages are already laid out for their paper, so a new layout or a request to lay out
    // again has no effect.
    void setPageLayout(const QPageLayout&) override {}
    void layoutPages() override {}
    int pageCount() const override { return m_r.pageCount(); }
    void paintPage(QPainter& painter, int index) override { paintPreparedPage(m_r, index, painter); }

private:
    // Held by reference: the report must outlive this source.
    const PreparedReport& m_r;
};

// The page's texts in lines (items whose tops lie within 1 mm), each line left to right.
std::vector<std::vector<const DrawItem*>> linesOf(const std::vector<DrawItem>& page) {
    std::vector<const DrawItem*> texts;
    for (const DrawItem& item : page) {
        if (item.type == DrawItem::Type::Text || item.type == DrawItem::Type::RichText)
            texts.push_back(&item);
    }
    // Stable, so items with equal tops keep their order on the page.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const DrawItem* a, const DrawItem* b) { return a->rect.top() < b->rect.top(); });
    std::vector<std::vector<const DrawItem*>> lines;
    for (const DrawItem* item : texts) {
        // The distance is measured from the first item of the line, not the previous one, so small
        // steps cannot add up: tops of 10.0, 10.8 and 11.6 give one line with the first two and a
        // new line for the third (1.6 mm below the first).
        if (lines.empty() || item->rect.top() - lines.back().front()->rect.top() > 1.0) lines.emplace_back();
        lines.back().push_back(item);
    }
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(), [](const DrawItem* a, const DrawItem* b) {
            return a->rect.left() < b->rect.left();
        });
    return lines;
}

// Splits the suffix before its last four characters, the extension, and puts the page number
// between: for SVG and page 12, " - " + "0012" + ".SVG". This works for suffixes with a
// three-letter extension. Four digits are a minimum, so page 12345 keeps all five.
QString pageFileName(const QString& base, ExportFormat format, int page) {
    const QString suffix = exportSuffix(format); // " - .BMP"
    return base + suffix.left(suffix.size() - 4) + QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0')) +
           suffix.right(4);
}

QString writeFlowing(const PreparedReport& r, const QString& path, const QByteArray& format) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    bool firstBlock = true;
    for (int p = 0; p < r.pageCount(); ++p) {
        bool pageStart = true;
        for (const auto& line : linesOf(r.pages[size_t(p)])) {
            QTextBlockFormat block;
            // The break belongs to the first line of a page. A page without texts adds no
            // paragraph and therefore no break, so it disappears from the output.
            if (pageStart && p > 0) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            // A new document already holds one empty block. The first line takes it over, since
            // inserting another would leave a blank paragraph at the top.
            if (firstBlock)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block);
            firstBlock = false;
            pageStart = false;
            for (size_t i = 0; i < line.size(); ++i) {
                QTextCharFormat chars;
                chars.setFont(line[i]->font);
                chars.setForeground(line[i]->color);
                if (i > 0) cursor.insertText(QStringLiteral("\t"));
                cursor.insertText(r.textOf(*line[i]), chars);
            }
        }
    }
    doc.setMetaInformation(QTextDocument::DocumentTitle, r.documentName);
    QTextDocumentWriter writer(path, format);
    if (!writer.write(&doc)) return QStringLiteral("The file %1 cannot be written.").arg(path);
    return QString();
}

QString writeSpreadsheet(const PreparedReport& r, const QString& path) {
    // Columns: the distinct left edges of the texts (to the millimetre), left to right.
    std::map<int, int> columns;
    // The columns are gathered over all pages before any row is written, so that a left edge means
    // the same column on every page. Edges of 9.8 and 10.2 both round to 10 and share one.
    for (const auto& page : r.pages) {
        for (const DrawItem& item : page) {
            if (item.type == DrawItem::Type::Text || item.type == DrawItem::Type::RichText)
                columns.emplace(qRound(item.rect.left()), 0);
        }
    }
    // The map is ordered by left edge, so numbering in iteration order runs from left to right.
    int index = 0;
    for (auto& [left, column] : columns)
        column = index++;
    kvoffice::Worksheet sheet;
    sheet.name =
        kvoffice::worksheetName(r.documentName.isEmpty() ? QStringLiteral("Report") : r.documentName);
    for (const auto& page : r.pages) {
        for (const auto& line : linesOf(page)) {
            QVariantList row(int(columns.size()));
            for (const DrawItem* item : line) {
                // The key is always present because linesOf picks the same item types as the loop
                // above. If the two tests differed, operator[] would add the key with column 0 and
                // the text would land in the first column.
                const int c = columns[qRound(item->rect.left())];
                const QString text = r.textOf(*item);
                // Texts of one line that share a column are joined with a space instead of
                // replacing each other.
                row[c] = row[c].toString().isEmpty() ? text : row[c].toString() + u' ' + text;
            }
            sheet.rows << row;
        }
    }
    QString error;
    if (!kvoffice::writeWorkbook(path, {sheet}, &error)) return error;
    return QString();
}

QString writeImage(const PreparedReport& r, int page, const QString& path, const char* format) {
    const QSizeF paper = r.paper;
    // Millimetres to pixels by way of inches: 210 x 297 mm at 150 dpi gives 1240 x 1754.
    QImage image(QSize(qRound(paper.width() / 25.4 * kImageDpi), qRound(paper.height() / 25.4 * kImageDpi)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kImageDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kImageDpi / 0.0254));
    // A new QImage has undefined pixels; the fill supplies the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Pages are painted in points, 72 to the inch, so each point covers 150 / 72, about 2.08
    // pixels.
    painter.scale(kImageDpi / 72.0, kImageDpi / 72.0);
    paintPreparedPage(r, page, painter);
    // Painting has to be finished before the image is written.
    painter.end();
    QImageWriter writer(path, format);
    if (!writer.write(image))
        return QStringLiteral("The file %1 cannot be written: %2").arg(path, writer.errorString());
    return QString();
}

QString writeSvg(const PreparedReport& r, int page, const QString& path) {
    const QSizeF points = r.paper * kPointsPerMM;
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setTitle(r.documentName);
    svg.setSize(points.toSize());
    // The view box keeps the exact size in points while the size above is rounded to whole units.
    // At a resolution of 72 one unit is one point, so the painter needs no scaling here.
    svg.setViewBox(QRectF(QPointF(0, 0), points));
    svg.setResolution(72);
    QPainter painter;
    if (!painter.begin(&svg)) return QStringLiteral("The file %1 cannot be written.").arg(path);
    paintPreparedPage(r, page, painter);
    // The generator completes the file when painting ends, so looking for it makes sense only
    // afterwards.
    painter.end();
    if (!QFile::exists(path)) return QStringLiteral("The file %1 cannot be written.").arg(path);
    return QString();
}

} // namespace

// The bound is tied to the last enumerator, Svg = 7. A format numbered 8 would come out as PDF
// until the bound is raised.
ExportFormat exportFormatOf(int code) {
    return code >= 1 && code <= 7 ? ExportFormat(code) : ExportFormat::Pdf;
}

QString exportSuffix(ExportFormat format) {
    switch (format) {
    case ExportFormat::Html:
        return QStringLiteral(".HTM");
    case ExportFormat::Odt:
        return QStringLiteral(".ODT");
    case ExportFormat::Spreadsheet:
        return QStringLiteral(".XLSX");
    case ExportFormat::Bmp:
        return QStringLiteral(" - .BMP");
    case ExportFormat::Jpeg:
        return QStringLiteral(" - .JPG");
    case ExportFormat::Tiff:
        return QStringLiteral(" - .TIF");
    case ExportFormat::Svg:
        return QStringLiteral(" - .SVG");
    case ExportFormat::Pdf:
        break;
    }
    return QStringLiteral(".PDF");
}

// Must agree with the switch in exportReport: the formats named here are those that reach its
// default branch and its loop over pages.
bool writesPagePerFile(ExportFormat format) {
    return format == ExportFormat::Bmp || format == ExportFormat::Jpeg || format == ExportFormat::Tiff ||
           format == ExportFormat::Svg;
}

ExportResult exportReport(const PreparedReport& report, ExportFormat format, const QString& folder,
                          const QString& baseName) {
    ExportResult result;
    const QDir dir(folder);
    const QString base = dir.filePath(baseName);
    const QString suffix = exportSuffix(format);
    // Make room: the earlier export of this name.
    if (writesPagePerFile(format)) {
        // Matches the names pageFileName builds, whatever their number. When five pages were
        // exported before and three are now, pages 4 and 5 do not stay behind.
        const QString pattern = baseName + suffix.left(suffix.size() - 4) + u'*' + suffix.right(4);
        for (const QString& old : dir.entryList({pattern}, QDir::Files)) {
            // The first file that resists ends the export; pages deleted before it are gone.
            if (!QFile::remove(dir.filePath(old))) {
                result.error = QStringLiteral("Close previous export!");
                return result;
            }
        }
    } else if (QFile::exists(base + suffix) && !QFile::remove(base + suffix)) {
        // Reached when the file exists but cannot be deleted; a missing file is no error.
        result.error = QStringLiteral("Close previous export!");
        return result;
    }

    QString error;
    switch (format) {
    case ExportFormat::Pdf: {
        PreparedSource source(report);
        // writePdf reports through the pointer where the other writers return their text; both are
        // checked after the switch.
        kvprint::writePdf(source, base + suffix, report.documentName, &error);
        break;
    }
    case ExportFormat::Html:
        error = writeFlowing(report, base + suffix, "html");
        break;
    case ExportFormat::Odt:
        error = writeFlowing(report, base + suffix, "odf");
        break;
    case ExportFormat::Spreadsheet:
        error = writeSpreadsheet(report, base + suffix);
        break;
    default:
        // Pages count from 0 in the report and from 1 in file names. An error stops the loop, and
        // the pages written until then remain.
        for (int p = 0; p < report.pageCount() && error.isEmpty(); ++p) {
            const QString path = pageFileName(base, format, p + 1);
            if (format == ExportFormat::Svg)
                error = writeSvg(report, p, path);
            else
                error = writeImage(report, p, path,
                                   format == ExportFormat::Bmp    ? "bmp"
                                   : format == ExportFormat::Jpeg ? "jpeg"
                                                                  : "tiff");
        }
        break;
    }
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    result.path = writesPagePerFile(format) ? pageFileName(base, format, 1) : base + suffix;
    return result;
}

} // namespace kvreport
