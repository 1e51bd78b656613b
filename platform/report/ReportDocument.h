#pragma once
// A report as a page source: the preview shows it, the printer prints it, the PDF writer
// writes it. Laying out runs the engine once (the pages are kept until the next layout);
// painting any page then only draws its prepared items.
#include "platform/print/PageSource.h"
#include "platform/report/PreparedReport.h"

#include <functional>

namespace kvreport {

class ReportDocument : public kvprint::PageSource {
public:
    // `prepare` runs the engine; it may throw ReportError or ReportCancelled.
    explicit ReportDocument(std::function<PreparedReport()> prepare);
    // Pages prepared already (a report and the ones printed with it).
    explicit ReportDocument(PreparedReport prepared);

    QPageLayout pageLayout() const override;
    void setPageLayout(const QPageLayout& layout) override;
    void layoutPages() override;
    int pageCount() const override { return m_prepared.pageCount(); }
    void paintPage(QPainter& painter, int index) override;

    bool isPrepared() const { return m_done; }
    const PreparedReport& prepared() const { return m_prepared; }
    // Takes pages prepared elsewhere (a pass run with its own progress and cancel).
    void setPrepared(PreparedReport prepared) {
        m_prepared = std::move(prepared);
        m_done = true;
    }
    // Prepares again on the next layout (the data changed).
    void invalidate() { m_done = !m_prepare; }
    // Marks where searching found a text; painted over the page.
    void setHighlight(int page, const QRectF& rectMM);

private:
    std::function<PreparedReport()> m_prepare;
    PreparedReport m_prepared;
    bool m_done = false;
    int m_highlightPage = -1;
    QRectF m_highlight;
};

// Paints one prepared page in points (the painter's unit one point, origin at the corner).
void paintPreparedPage(const PreparedReport& report, int index, QPainter& painter);

} // namespace kvreport
