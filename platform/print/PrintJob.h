#pragma once
// Sends a page source to a printer or into a PDF file. Each answers false with one message in
// `error` when the device cannot be opened (a printer that is gone, a file that cannot be
// written) or a page fails; nothing is left half written in the PDF's place.
#include <QString>

class QPainter;
class QPrinter;

namespace kvprint {

class PageSource;

// Prints the pages `from`..`to` (1-based, 0 for all) on `printer`.
bool printPages(PageSource& source, QPrinter& printer, QString* error = nullptr, int from = 0, int to = 0);
// Writes every page into a PDF at `path` (1200 dpi, the source's page layout).
bool writePdf(PageSource& source, const QString& path, const QString& title = QString(),
              QString* error = nullptr);
// Paints one page on a painter whose device has `dpi` dots per inch (the scale from points).
void paintPageScaled(PageSource& source, QPainter& painter, int index, double dpi);

} // namespace kvprint
