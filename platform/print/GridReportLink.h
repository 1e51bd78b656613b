#pragma once
// Prints a record view: its visible columns at their widths (narrowed to the page width when
// ShrinkToPageWidth), the column headers on every page, every record (grid-mode views read
// their remaining rows first) and the footer summaries after the last record. Rows have one
// height, so the pages are counted without measuring a text.
#include "platform/print/ReportLink.h"

#include "platform/grid/RecordView.h"

#include <functional>
#include <QPointer>

namespace kvprint {

class GridReportLink : public ReportLink {
    Q_OBJECT
    Q_PROPERTY(bool ShowHeaders MEMBER ShowHeaders)
    Q_PROPERTY(bool ShowFooters MEMBER ShowFooters)
    Q_PROPERTY(bool HeadersOnEveryPage MEMBER HeadersOnEveryPage)

public:
    explicit GridReportLink(kvgrid::RecordView* view, QObject* parent = nullptr);
    // A link that prints the view `viewOf` answers each time it lays out (a grid's focused view).
    explicit GridReportLink(std::function<kvgrid::RecordView*()> viewOf, QObject* parent = nullptr);
    kvgrid::RecordView* view() const { return m_view; }

    bool ShowHeaders = true;
    bool ShowFooters = true; // the view's footer summaries, where the view shows a footer
    bool HeadersOnEveryPage = true;

    int rowsOnPage(int page) const;
    int firstRowOfPage(int page) const;

protected:
    void prepareBody(double width) override;
    int paginateBody(double firstHeight, double otherHeight) override;
    void paintBody(QPainter& painter, int page, const QRectF& body) override;

private:
    bool headerOn(int page) const { return ShowHeaders && (page == 0 || HeadersOnEveryPage); }
    bool footerShown() const;

    std::function<kvgrid::RecordView*()> m_viewOf;
    QPointer<kvgrid::RecordView> m_view;
    QList<kvgrid::GridColumn*> m_columns;
    QList<double> m_widths;
    double m_rowHeight = 12;
    int m_rows = 0;
    int m_firstRows = 0; // rows on the first page
    int m_otherRows = 0; // rows on each later page
    int m_bodyPages = 1;
};

} // namespace kvprint
