// The record view's details inside a record: an expand button left of each record's cells, and
// one expanded record at a time with the detail widget shown in the lines under it. The widget
// sits in a port clipped to the data area, so that it scrolls with the lines and never paints
// over the header or the footer.
#include "platform/data/DataSet.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewLines.h"

#include <QScrollBar>

namespace kvgrid {

void RecordView::setDetailWidget(QWidget* widget, int lines) {
    collapseMasterRow();
    if (m_detailWidget && m_detailWidget != widget) {
        QWidget* port = m_detailWidget->parentWidget();
        m_detailWidget->hide();
        m_detailWidget->setParent(nullptr);
        if (port && port != viewport()) port->deleteLater();
    }
    m_detailWidget = widget;
    m_detailLines = qMax(2, lines);
    if (widget) {
        auto* port = new QWidget(viewport());
        port->setObjectName(QStringLiteral("DetailPort"));
        port->setAutoFillBackground(true);
        widget->setParent(port);
        port->hide();
    }
    linesChanged();
    updateGeometries();
    viewport()->update();
}

int RecordView::expandedMasterRow() const {
    ensureLines();
    return m_lines->detailOpen ? m_lines->detailRow : -1;
}

bool RecordView::expandMasterRow(int row) {
    kvdata::DataSet* ds = dataSet();
    if (!hasDetails() || !ds || modelRow(row) < 0) return false;
    if (expandedMasterRow() == row) return true;
    // One record is expanded: the level's details hold the rows of one master.
    collapseMasterRow();
    if (!moveFocus(row, SelectMode::Replace) || m_focusedRow != row) return false;
    if (onMasterRowExpanding && !onMasterRowExpanding(row)) return false;
    m_lines->detailMark = ds->bookmarkAt(modelRow(row));
    m_lines->detailOpen = true;
    expansionChanged();
    updateGeometries();
    // The record and as much of its details as fit come into sight.
    QScrollBar* v = verticalScrollBar();
    const int line = lineOfRow(row);
    if (line + m_detailLines >= v->value() + visibleRowCount())
        v->setValue(qMin(line, line + m_detailLines - visibleRowCount() + 1));
    placeDetailWidget();
    viewport()->update();
    emit masterRowExpanded(row);
    return true;
}

void RecordView::collapseMasterRow() {
    if (!m_lines || !m_lines->detailOpen) return;
    m_lines->detailOpen = false;
    expansionChanged();
    updateGeometries();
    placeDetailWidget();
    viewport()->update();
    emit masterRowCollapsed();
    if (onMasterRowCollapsed) onMasterRowCollapsed(-1);
}

// The expanded record left the rows, or a reopen made them anew: its details go.
void RecordView::detailRowsChanged() {
    if (!m_lines || !m_lines->detailOpen) return;
    kvdata::DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->rowOfBookmark(m_lines->detailMark) < 0 ||
        ds->bookmarkAt(ds->rowOfBookmark(m_lines->detailMark)).generation != m_lines->detailMark.generation)
        collapseMasterRow();
}

void RecordView::placeDetailWidget() {
    if (!m_detailWidget) return;
    QWidget* port = m_detailWidget->parentWidget();
    const int row = expandedMasterRow();
    const int line = row >= 0 ? lineOfRow(row) : -1;
    if (!port || line < 0 || lineAt(line).kind != ViewLine::Record) {
        if (port) port->hide();
        return;
    }
    const QRect area = dataArea();
    const QRect full(area.left(), lineY(line + 1), area.width(), m_detailLines * m_rowHeight);
    const QRect shown = full.intersected(area);
    if (shown.isEmpty()) {
        port->hide();
        return;
    }
    port->setGeometry(shown);
    m_detailWidget->setGeometry(QRect(full.topLeft() - shown.topLeft(), full.size()).adjusted(0, 1, -1, -2));
    m_detailWidget->show();
    port->show();
}

} // namespace kvgrid
