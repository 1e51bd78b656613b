/*
 * Fills two check lists from the view's bands and columns and writes a tick straight back to the
 * band or column it stands for. The constructor builds the pages and connections but leaves both
 * lists empty; reload() fills them, when called or when the view emits columnsChanged. An item
 * keeps the index of its band or column under Qt::UserRole, so the lists must be rebuilt once
 * those indexes shift.
 */
#include "platform/grid/ColumnChooser.h"

#include "platform/grid/RecordView.h"

#include "platform/data/Field.h"

#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kvgrid {

ColumnChooser::ColumnChooser(RecordView* view)
    : QDialog(view, Qt::Tool), m_view(view), m_pages(new QTabWidget(this)), m_bands(new QListWidget),
      m_list(new QListWidget) {
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(tr("Column selector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pages->addTab(m_bands, tr("Bands"));
    m_pages->addTab(m_list, tr("Columns"));
    layout->addWidget(m_pages);
    connect(m_bands, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_loading) return;
        if (GridBand* band = m_view->band(item->data(Qt::UserRole).toInt()))
            band->setVisible(item->checkState() == Qt::Checked);
    });
    resize(200, 260);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_loading) return;
        auto* column = m_view->column(item->data(Qt::UserRole).toInt());
        if (column) column->setVisible(item->checkState() == Qt::Checked);
    });
    connect(view, &RecordView::columnsChanged, this, &ColumnChooser::reload);
}

void ColumnChooser::reload() {
    // Setting the data and check state of an item already in its list emits itemChanged; the flag
    // keeps the handlers from writing these values back to the view.
    m_loading = true;
    // The bands page only for a banded view; the window opens on the columns.
    const bool banded = m_view->layout() == RecordView::Layout::Banded;
    m_pages->setTabVisible(0, banded);
    m_pages->tabBar()->setVisible(banded);
    // While the window is shown, a reload leaves the user on the page they are reading.
    if (!isVisible()) m_pages->setCurrentIndex(1);
    m_bands->clear();
    for (int i = 0; banded && i < m_view->bandCount(); ++i) {
        GridBand* band = m_view->band(i);
        auto* item = new QListWidgetItem(
            band->caption().isEmpty() ? tr("Band %1").arg(i + 1) : band->caption(), m_bands);
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(band->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    m_list->clear();
    for (int i = 0; i < m_view->columnCount(); ++i) {
        GridColumn* c = m_view->column(i);
        // Skipping makes list rows and column indexes differ: with column 1 hidden, list row 1
        // stands for column 2.
        if (c->isHidden()) continue;
        QString caption = c->caption();
        if (caption.isEmpty()) {
            kvdata::Field* f = m_view->fieldOf(c);
            caption = f ? f->displayLabel() : c->fieldName();
        }
        auto* item = new QListWidgetItem(caption, m_list);
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(c->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    m_loading = false;
}

} // namespace kvgrid
