/*
 * Stores column properties and emits changed() for the view; visibility, merging and band position
 * stay silent when nothing differs, the other setters here emit on each call.
 */
#include "platform/grid/GridColumn.h"

namespace kvgrid {

void GridColumn::setFieldName(const QString& name) {
    m_fieldName = name;
    // The cached model column belonged to the old name.
    m_modelColumn = -1;
    emit changed();
}

void GridColumn::setCaption(const QString& caption) {
    m_caption = caption;
    emit changed();
}

void GridColumn::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    emit changed();
}

void GridColumn::setWidth(int width) {
    // With the default minimum of 20, a width of 5 is stored as 20.
    m_width = qMax(m_minWidth, width);
    emit changed();
}

void GridColumn::setCellMerging(bool merging) {
    if (m_cellMerging == merging) return;
    m_cellMerging = merging;
    emit changed();
}

void GridColumn::setSummaryKind(SummaryKind kind) {
    m_summaryKind = kind;
    emit changed();
}

void GridColumn::setBandPosition(const BandPosition& position) {
    BandPosition p = position;
    p.bandIndex = qMax(0, p.bandIndex);
    p.colIndex = qMax(0, p.colIndex);
    p.rowIndex = qMax(0, p.rowIndex);
    p.lineCount = qMax(1, p.lineCount);
    // Compared after clamping, so a band index of -1 equals a stored 0 and emits nothing.
    if (p == m_bandPosition) return;
    m_bandPosition = p;
    emit changed();
}

} // namespace kvgrid
