#include "platform/grid/ColumnChooser.h"

#include "platform/grid/RecordView.h"

#include "platform/data/Field.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace kvgrid {

ColumnChooser::ColumnChooser(RecordView* view)
    : QDialog(view, Qt::Tool), m_view(view), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(tr("Column selector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list);
    resize(200, 260);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_loading) return;
        auto* column = m_view->column(item->data(Qt::UserRole).toInt());
        if (column) column->setVisible(item->checkState() == Qt::Checked);
    });
    connect(view, &RecordView::columnsChanged, this, &ColumnChooser::reload);
}

void ColumnChooser::reload() {
    m_loading = true;
    m_list->clear();
    for (int i = 0; i < m_view->columnCount(); ++i) {
        GridColumn* c = m_view->column(i);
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
