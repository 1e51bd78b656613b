#pragma once
// Prints a table view such as a pivot grid's cells: its row captions (the vertical header) as
// the first column, its columns at their widths under their captions on every page, and every
// row; cells the model makes bold (totals) print bold.
#include "platform/print/ReportLink.h"

#include <QPointer>
#include <QTableView>

namespace kvprint {

class TableReportLink : public ReportLink {
    Q_OBJECT
public:
    explicit TableReportLink(QTableView* view, QObject* parent = nullptr);
    QTableView* view() const { return m_view; }
    int rowCount() const { return m_rows; }

protected:
    void prepareBody(double width) override;
    int paginateBody(double firstHeight, double otherHeight) override;
    void paintBody(QPainter& painter, int page, const QRectF& body) override;

private:
    QPointer<QTableView> m_view;
    QList<int> m_columns;   // logical columns in visual order
    QList<double> m_widths; // the row captions' first, then the columns'
    int m_rows = 0;
    double m_rowHeight = 12;
    int m_firstRows = 0;
    int m_otherRows = 0;
};

} // namespace kvprint
