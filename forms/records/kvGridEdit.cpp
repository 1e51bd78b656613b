/*
 * Commits the open editor of the view's current cell through its delegate's signals. commitData
 * must come first, since closeEditor makes the view release the editor.
 */
#include "forms/records/kvGridEdit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace kv {

void PostGridEdit(QAbstractItemView* AView) {
    if (!AView || !AView->currentIndex().isValid()) return;
    QWidget* editor = AView->indexWidget(AView->currentIndex());
    QAbstractItemDelegate* delegate = AView->itemDelegateForIndex(AView->currentIndex());
    if (!editor || !delegate) return;
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
}

} // namespace kv
