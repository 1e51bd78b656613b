/*
 * Takes a table view out of grid mode at a moment when no cell editor is open.
 * LeaveGridModeOnLookups wraps the popup handlers of the look-up columns so that they call
 * LeaveGridMode first, and this switches at once or waits until the open editor is destroyed.
 */
#include "domain/assets/kvLookupGridMode.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"

#include <QPointer>

namespace kv {

void LeaveGridMode(TkvGridDBTableView* AView) {
    if (!AView || !AView->isGridMode()) return;
    QWidget* editor = AView->activeEditor();
    if (!editor) {
        AView->setGridMode(false);
        return;
    }
    // The check starts over once the editor is gone, since another may be open by then; the
    // guarded pointer covers a view that dies first.
    QObject::connect(editor, &QObject::destroyed, AView, [view = QPointer<TkvGridDBTableView>(AView)] {
        if (view) LeaveGridMode(view);
    });
}

void LeaveGridModeOnLookups(TkvGridDBTableView* AView) {
    if (!AView) return;
    const QPointer<TkvGridDBTableView> view(AView);
    for (int i = 0; i < AView->columnCount(); ++i) {
        auto* column = dynamic_cast<TkvGridColumn*>(AView->column(i));
        auto* props = column ? qobject_cast<TkvLookupComboBoxProperties*>(column->Properties()) : nullptr;
        if (!props) continue;
        for (auto* handler : {&props->OnInitPopup, &props->OnCloseUp})
            *handler = [view, own = *handler](QObject* AEditor) {
                LeaveGridMode(view);
                if (own) own(AEditor);
            };
    }
}

} // namespace kv
