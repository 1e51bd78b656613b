#pragma once
// A report link: a page source that prints a view (a record view, a tree) in pages, with the
// settings a user keeps with the view's layout as properties. The link frames every page (page
// header with the document's caption and the date, the title, the page footer with "Page n of
// m") and leaves the body to the kind of view: GridReportLink, TreeReportLink.
//
// Sizes are in points; the fonts' pixel sizes are points too, so the painting needs no device.
#include "platform/print/PageSource.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <utility>

namespace kvprint {

class ReportLink : public QObject, public PageSource {
    Q_OBJECT
    // The settings kept with a layout.
    Q_PROPERTY(int AssignedFormatValues MEMBER AssignedFormatValues)
    Q_PROPERTY(QColor BorderColor MEMBER BorderColor)
    Q_PROPERTY(QColor Color MEMBER Color)
    Q_PROPERTY(int DateFormat MEMBER DateFormat)
    Q_PROPERTY(bool DrawBorders MEMBER DrawBorders)
    Q_PROPERTY(bool FullExpand MEMBER FullExpand)
    Q_PROPERTY(int PageNumberFormat MEMBER PageNumberFormat)
    Q_PROPERTY(QString ReportDocument MEMBER ReportDocument)
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
    Q_PROPERTY(QString ReportTitleText MEMBER ReportTitle)
    Q_PROPERTY(int ReportTitleMode MEMBER ReportTitleMode)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(bool ShowPageFooter MEMBER ShowPageFooter)
    Q_PROPERTY(bool ShowPageHeader MEMBER ShowPageHeader)
    Q_PROPERTY(bool ShrinkToPageWidth MEMBER ShrinkToPageWidth)
    Q_PROPERTY(int StartPageIndex MEMBER StartPageIndex)
    Q_PROPERTY(int TimeFormat MEMBER TimeFormat)
    Q_PROPERTY(QString PrinterPage READ printerPage WRITE setPrinterPage)
    Q_PROPERTY(QFont Font MEMBER Font)

public:
    explicit ReportLink(QObject* parent = nullptr);

    // Title modes.
    enum { TitleNone = 0, TitleOnFirstPage = 1, TitleOnEveryPage = 2 };
    // Date formats of the page header: 0 the locale's short date, 1 its long date.
    int AssignedFormatValues = 0;
    QColor BorderColor = QColor(0xA0, 0xA0, 0xA0);
    QColor Color = Qt::white;
    int DateFormat = 0;
    bool DrawBorders = true;
    bool FullExpand = false;
    int PageNumberFormat = 0;
    QString ReportDocument; // the document's caption: page header, window and PDF title
    QString ReportTitle;
    int ReportTitleMode = TitleOnFirstPage;
    QString Description;
    bool ShowPageFooter = true;
    bool ShowPageHeader = true;
    bool ShrinkToPageWidth = true;
    int StartPageIndex = 1; // the number printed on the first page
    int TimeFormat = 0;
    QFont Font;

    // "A4 Portrait", "Letter Landscape": the paper by its size key and the orientation.
    QString printerPage() const;
    void setPrinterPage(const QString& text);

    // PageSource.
    QPageLayout pageLayout() const override { return m_layout; }
    void setPageLayout(const QPageLayout& layout) override { m_layout = layout; }
    void layoutPages() override;
    int pageCount() const override { return m_pages; }
    void paintPage(QPainter& painter, int index) override;

protected:
    // Reads what is printed (all rows of a view); may throw the data's errors.
    virtual void prepareBody(double width) = 0;
    // The number of pages for a body `firstHeight` high on the first page and `otherHeight`
    // on the others (at least one page).
    virtual int paginateBody(double firstHeight, double otherHeight) = 0;
    virtual void paintBody(QPainter& painter, int page, const QRectF& body) = 0;

    // The link's font at `points` (0: its own size), scaled for painting in points.
    QFont paintFont(double points = 0, bool bold = false) const;

    // Pages of `rows` rows `rowHeight` high under a caption row repeated on every page: sets the
    // rows that fit on the first and on the other pages, and returns the page count.
    static int pageRows(int rows, double rowHeight, double firstHeight, double otherHeight, int& firstRows,
                        int& otherRows);
    // With DrawBorders, rules the row of `rowHeight` that ends at `bottom`: the line under it and
    // the borders of the columns `widths` wide from the body's left edge.
    void ruleRow(QPainter& painter, const QRectF& body, double bottom, double rowHeight,
                 const QList<double>& widths) const;
    // Opens a table at `top` of the body: with DrawBorders the rule over it, then the shaded band of
    // its caption row `rowHeight` high across the columns `widths` wide; leaves the captions' bold
    // font and black pen set.
    void paintCaptionBand(QPainter& painter, const QRectF& body, double top, double rowHeight,
                          const QList<double>& widths) const;
    // The rows [first, last) of `rows` that page `page` shows, `firstRows` on the first page and
    // `otherRows` on each other (as pageRows set them).
    static std::pair<int, int> pageRowSpan(int page, int rows, int firstRows, int otherRows);

private:
    QRectF bodyRect(int page) const;
    double titleHeight() const;
    double headerHeight() const;
    double footerHeight() const;

    QPageLayout m_layout;
    int m_pages = 0;
};

} // namespace kvprint
