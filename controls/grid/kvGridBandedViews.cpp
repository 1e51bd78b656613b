/*
 * Sets up the banded and card views by choosing a record layout in their constructors, and names
 * new bands after their view.
 */
#include "controls/grid/kvGridBandedViews.h"

namespace kv {

kvgrid::GridBand* TkvGridBands::Add() {
    kvgrid::GridBand* band = m_view->addBand();
    // The count is read after the band was added, so the first one ends in _Band_0. The view needs
    // its object name before this call.
    band->setObjectName(m_view->objectName() + QStringLiteral("_Band_") +
                        QString::number(m_view->bandCount() - 1));
    return band;
}

TkvGridDBBandedTableView::TkvGridDBBandedTableView(QWidget* AParent) : TkvGridDBTableView(AParent) {
    setLayout(Layout::Banded);
}

TkvGridDBBandedColumn* TkvGridDBBandedTableView::GetBandedColumn(int AIndex) const {
    // Gives nullptr when the column is not a banded one.
    return qobject_cast<TkvGridDBBandedColumn*>(column(AIndex));
}

TkvGridDBCardView::TkvGridDBCardView(QWidget* AParent) : TkvGridDBTableView(AParent) {
    setLayout(Layout::Cards);
    showIndicator = false;
    showGridLines = false;
}

TkvGridBandedTableView::TkvGridBandedTableView(QWidget* AParent) : TkvGridTableView(AParent) {
    setLayout(Layout::Banded);
}

TkvGridCardView::TkvGridCardView(QWidget* AParent) : TkvGridTableView(AParent) {
    setLayout(Layout::Cards);
    showIndicator = false;
    showGridLines = false;
}

} // namespace kv
