#pragma once
// Prints a tree view: the columns of its header (visible ones, in their order and at their
// widths), the header on every page, and the nodes as the user sees them (expanded ones with
// their children, indented by level), or every node when FullExpand is set.
#include "platform/print/ReportLink.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace kvprint {

class TreeReportLink : public ReportLink {
    Q_OBJECT
public:
    explicit TreeReportLink(QTreeView* view, QObject* parent = nullptr);
    QTreeView* view() const { return m_view; }
    int rowCount() const { return int(m_rows.size()); }

protected:
    void prepareBody(double width) override;
    int paginateBody(double firstHeight, double otherHeight) override;
    void paintBody(QPainter& painter, int page, const QRectF& body) override;

private:
    struct Row {
        QPersistentModelIndex index;
        int level;
    };
    void collect(const QModelIndex& parent, int level);

    QPointer<QTreeView> m_view;
    QList<int> m_columns; // logical columns in visual order
    QList<double> m_widths;
    QList<Row> m_rows;
    double m_rowHeight = 12;
    int m_firstRows = 0;
    int m_otherRows = 0;
};

} // namespace kvprint
