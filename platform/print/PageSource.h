#pragma once
// A document of pages painted on demand: what the preview shows, the printer prints and the PDF
// writer writes. The source lays its pages out for a page layout once, then paints any page by
// number; a painter's unit is one point (1/72 inch) with the origin at the paper's top-left
// corner, whatever the device, so the same painting serves the screen, a printer and a PDF.
#include <QPageLayout>

class QPainter;

namespace kvprint {

class PageSource {
public:
    virtual ~PageSource() = default;
    // The paper, orientation and margins the source lays its pages out for.
    virtual QPageLayout pageLayout() const = 0;
    // Takes another paper or orientation; layoutPages follows.
    virtual void setPageLayout(const QPageLayout& layout) = 0;
    // Lays the pages out (again); the preview calls it before the first page and after the
    // paper changed. Sources read what they print here, so this may throw their errors.
    virtual void layoutPages() = 0;
    virtual int pageCount() const = 0;
    // Paints page `index` (0-based) in points.
    virtual void paintPage(QPainter& painter, int index) = 0;
};

} // namespace kvprint
