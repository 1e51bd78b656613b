#include "domain/assets/kvShownColumns.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/RecordView.h"

namespace kv {

void ShowOnlyColumns(kvgrid::RecordView* AView, const TkvShownColumns& AColumns) {
    if (!AView) return;
    int next = 0;
    for (const auto& [field, caption] : AColumns) {
        kvgrid::GridColumn* column = AView->columnByFieldName(field);
        if (!column) continue;
        if (!caption.isEmpty()) column->setCaption(caption);
        column->setHidden(false);
        column->setVisible(true);
        AView->moveColumn(AView->columnIndex(column), next++);
    }
    // Everything after the named ones is the dataset's own and stays out of sight.
    for (int i = next; i < AView->columnCount(); ++i) {
        AView->column(i)->setVisible(false);
        AView->column(i)->setHidden(true);
    }
}

} // namespace kv
