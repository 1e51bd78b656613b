/*
 * Runs a page source against a printer or a PDF file. Both jobs lay the source out afresh, open a
 * painter on the device and send a range of pages through paintPageScaled(), which the screen
 * preview also uses. Standard exceptions from layout or painting end as a false result with their
 * text in the error string.
 */
#include "platform/print/PrintJob.h"

#include "platform/print/PageSource.h"

#include <exception>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace kvprint {

void paintPageScaled(PageSource& source, QPainter& painter, int index, double dpi) {
    painter.save();
    // At 72 dpi a point is one dot; at 1200 dpi it becomes about 16.7 dots. The save and restore
    // around it keep the scale from building up over pages.
    painter.scale(dpi / 72.0, dpi / 72.0);
    source.paintPage(painter, index);
    painter.restore();
}

namespace {

// Returns false so that callers can report and leave in one statement; a null error pointer drops
// the text.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Paints pages first..last (0-based) on an opened device; the device's own page rectangle
// starts at the paper's corner (full-page mode), so the source's points map one to one.
void paintRange(PageSource& source, QPainter& painter, QPagedPaintDevice& device, int first, int last,
                double dpi) {
    for (int i = first; i <= last; ++i) {
        // An opened device already stands on its first page, so a new one is started only between
        // pages.
        if (i > first) device.newPage();
        paintPageScaled(source, painter, i, dpi);
    }
}

QString notAvailable(const QString& name) {
    // Qt forgets the name of a printer it does not know, so it may be empty here.
    return name.isEmpty() ? QStringLiteral("The printer is not available.")
                          : QStringLiteral("The printer \"%1\" is not available.").arg(name);
}

} // namespace

bool printPages(PageSource& source, QPrinter& printer, QString* error, int from, int to) {
    const QString name = printer.printerName();
    // Output to a PDF file needs no installed printer, so it skips the availability check below.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (!toFile && (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull() || !printer.isValid()))
        return fail(error, notAvailable(name));
    try {
        source.layoutPages();
        const int count = source.pageCount();
        // Nothing to print counts as success, and no job is started.
        if (count == 0) return true;
        // Turns the 1-based range into 0-based indexes within the document: from 3 to 5 of 4 pages
        // gives 2 to 3.
        const int first = from > 0 ? qMin(from, count) - 1 : 0;
        const int last = to > 0 ? qMin(to, count) - 1 : count - 1;
        // Paper and full-page mode must be set before the painter begins.
        printer.setFullPage(true);
        printer.setPageLayout(source.pageLayout());
        QPainter painter;
        if (!painter.begin(&printer)) return fail(error, notAvailable(name));
        paintRange(source, painter, printer, first, last, printer.resolution());
        if (!painter.end()) return fail(error, QStringLiteral("Printing on \"%1\" failed.").arg(name));
    } catch (const std::exception& e) {
        return fail(error, QString::fromUtf8(e.what()));
    }
    return true;
}

bool writePdf(PageSource& source, const QString& path, const QString& title, QString* error) {
    // Writes go to a temporary file that replaces the target only on commit, so each early return
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString()));
    try {
        source.layoutPages();
        QPdfWriter pdf(&file);
        pdf.setResolution(1200);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Didizivuraz"));
        QPageLayout layout = source.pageLayout();
        pdf.setPageLayout(layout);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point); // the source paints its margins
        QPainter painter;
        if (!painter.begin(&pdf))
            return fail(error, QStringLiteral("The file %1 cannot be written.").arg(path));
        paintRange(source, painter, pdf, 0, qMax(0, source.pageCount() - 1), pdf.resolution());
        // Finishes the PDF's content, which must be complete before the commit below.
        painter.end();
    } catch (const std::exception& e) {
        file.cancelWriting();
        return fail(error, QString::fromUtf8(e.what()));
    }
    if (!file.commit())
        return fail(error, QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString()));
    return true;
}

} // namespace kvprint
