#pragma once
// Prints a record view in its own layout: the visible columns at their widths (narrowed to the
// page width when ShrinkToPageWidth), the column headers (and band headers) on every page, every
// record (grid-mode views read their remaining rows first), and the footer summaries after the
// last record. A banded view prints its bands and records of several lines; a card view prints
// lines of cards; a grouped view prints its group rows, records and group footers as shown (every
// group open with FullExpand); the expanded record's details print under it. Vertical cards
// print as the view shows them: down a column of cards, then the next column to its right,
// each page a block of columns.
//
// The body is a list of items (a record, a group row, a line of cards, a detail record...), each
// a whole number of text lines high, so pages are counted without measuring a text: a 20,000-row
// view lays out at once and only the shown page is painted.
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

    // Records printed on a page, and the view row of its first one (-1 without records).
    int rowsOnPage(int page) const;
    int firstRowOfPage(int page) const;

protected:
    void prepareBody(double width) override;
    int paginateBody(double firstHeight, double otherHeight) override;
    void paintBody(QPainter& painter, int page, const QRectF& body) override;

private:
    struct Item {
        enum Kind : quint8 { Record, GroupRow, GroupFooter, Footer, Cards, DetailHeader, DetailRecord };
        Kind kind;
        int index;       // view row (Record, Cards: the first card's), group, or detail row
        int lines = 1;   // height in text lines
        int detail = -1; // DetailHeader, DetailRecord: which detail view
    };
    // Where a view's columns print: x and width in points, line and lines within a record.
    struct Placed {
        kvgrid::GridColumn* column;
        double x, width;
        int line, lines;
    };
    struct Detail {
        QPointer<kvgrid::RecordView> view;
        QList<Placed> columns;
    };
    bool headerOn(int page) const { return ShowHeaders && (page == 0 || HeadersOnEveryPage); }
    int headerLines() const;
    void addRecord(int row);
    void addGroups();
    void addDetails(int masterRow);
    QList<Placed> placeColumns(kvgrid::RecordView* view, double width, double indent) const;
    void paintHeader(QPainter& painter, double& y, const QRectF& body);
    void paintRecord(QPainter& painter, kvgrid::RecordView* view, const QList<Placed>& columns, int row,
                     double x0, double y);
    void paintCards(QPainter& painter, int firstRow, double x0, double y);
    void paintCard(QPainter& painter, int row, double x, double y);
    void paintCardColumns(QPainter& painter, int page, const QRectF& body);
    void paintSummaries(QPainter& painter, const QList<Placed>& columns, double y, int group);

    std::function<kvgrid::RecordView*()> m_viewOf;
    QPointer<kvgrid::RecordView> m_view;
    kvgrid::RecordView::Layout m_layout = kvgrid::RecordView::Layout::Table;
    QList<Placed> m_columns;
    QList<std::pair<kvgrid::GridBand*, QRectF>> m_bands; // x, width in points; y, height in lines
    int m_bandRows = 0;
    int m_recordLines = 1;
    double m_tableWidth = 0;
    double m_indent = 0; // the group levels' steps left of the records
    double m_rowHeight = 12;
    // Cards.
    double m_cardWidth = 0;
    int m_cardsPerLine = 1; // across the page (columns of cards when vertical)
    bool m_verticalCards = false;
    int m_cardLines = 1;    // a card's height in text lines, its gap included
    QList<int> m_cardsDown; // vertical cards: cards down a column, per page
    QList<Item> m_items;
    QList<Detail> m_details;
    QList<int> m_pageStart; // the first item of each page
    int m_rows = 0;
    int m_expandedRow = -1;
};

} // namespace kvprint
