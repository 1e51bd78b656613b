#include "platform/grid/GridColumn.h"

namespace kvgrid {

void GridColumn::setFieldName(const QString& name) {
    m_fieldName = name;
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
    m_width = qMax(m_minWidth, width);
    emit changed();
}

void GridColumn::setSummaryKind(SummaryKind kind) {
    m_summaryKind = kind;
    emit changed();
}

} // namespace kvgrid
