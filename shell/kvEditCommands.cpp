/*
 * Finds out which kind of widget has the focus and applies an edit command to it. Both public
 * functions go through Dispatch, which picks the handler for the widget; the handler checks the
 * command's conditions and acts only when ARun is set. Asking and running therefore share the same
 * conditions and cannot drift apart.
 */
#include "shell/kvEditCommands.h"

#include "platform/grid/RecordView.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv {

namespace {

// The window itself is still tested, but the search stops there, so a widget in a dialog never
// matches something in the window that owns the dialog.
template <class T> T* Find(QWidget* AWidget) {
    // A grid or text area has the focus on itself or on its viewport.
    for (QWidget* w = AWidget; w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<T*>(w)) return found;
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool Line(QLineEdit* AEdit, TkvEditCommand ACommand, bool ARun) {
    // Text shown as password dots must not reach the clipboard, so cut and copy need the normal
    // echo mode; paste does not.
    const bool visible = AEdit->echoMode() == QLineEdit::Normal;
    const bool writable = !AEdit->isReadOnly();
    switch (ACommand) {
    case TkvEditCommand::Undo:
        if (!writable || !AEdit->isUndoAvailable()) return false;
        if (ARun) AEdit->undo();
        return true;
    case TkvEditCommand::Cut:
        if (!writable || !visible || !AEdit->hasSelectedText()) return false;
        if (ARun) AEdit->cut();
        return true;
    case TkvEditCommand::Copy:
        if (!visible || !AEdit->hasSelectedText()) return false;
        if (ARun) AEdit->copy();
        return true;
    case TkvEditCommand::Paste:
        if (!writable) return false;
        if (ARun) AEdit->paste();
        return true;
    case TkvEditCommand::SelectAll:
        if (AEdit->text().isEmpty()) return false;
        if (ARun) AEdit->selectAll();
        return true;
    }
    return false;
}

// A template because QTextEdit and QPlainTextEdit offer the same calls without a common base class
// that declares them.
template <class T> bool Text(T* AEdit, TkvEditCommand ACommand, bool ARun) {
    const bool writable = !AEdit->isReadOnly();
    const bool selected = AEdit->textCursor().hasSelection();
    switch (ACommand) {
    case TkvEditCommand::Undo:
        if (!writable || !AEdit->document()->isUndoAvailable()) return false;
        if (ARun) AEdit->undo();
        return true;
    case TkvEditCommand::Cut:
        if (!writable || !selected) return false;
        if (ARun) AEdit->cut();
        return true;
    case TkvEditCommand::Copy:
        if (!selected) return false;
        if (ARun) AEdit->copy();
        return true;
    case TkvEditCommand::Paste:
        // canPaste also looks at the clipboard's content, which the line edit's check does not.
        if (!writable || !AEdit->canPaste()) return false;
        if (ARun) AEdit->paste();
        return true;
    case TkvEditCommand::SelectAll:
        if (AEdit->document()->isEmpty()) return false;
        if (ARun) AEdit->selectAll();
        return true;
    }
    return false;
}

bool Grid(kvgrid::RecordView* AView, TkvEditCommand ACommand, bool ARun) {
    // Rows are enough for copying, even with none selected.
    const bool rows = AView->rowCount() > 0;
    switch (ACommand) {
    case TkvEditCommand::Copy:
        if (!rows) return false;
        if (ARun) AView->copyToClipboard();
        return true;
    case TkvEditCommand::SelectAll:
        if (!rows) return false;
        if (ARun) AView->selectAll();
        return true;
    default:
        // Rows are changed through their cells, not pasted in.
        return false;
    }
}

// The order matters: a text editor inside a grid cell must be found before the grid around it, or
// the commands would act on rows instead of the cell's text. The first match decides, and its
// refusal is not passed on to an outer widget.
bool Dispatch(QWidget* AWidget, TkvEditCommand ACommand, bool ARun) {
    if (!AWidget) return false;
    if (auto* line = qobject_cast<QLineEdit*>(AWidget)) return Line(line, ACommand, ARun);
    if (auto* text = Find<QTextEdit>(AWidget)) return Text(text, ACommand, ARun);
    if (auto* plain = Find<QPlainTextEdit>(AWidget)) return Text(plain, ACommand, ARun);
    // A spin box takes the focus for its inner line edit, and select all is the only one of these
    // commands it offers publicly.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AWidget)) {
        if (ACommand != TkvEditCommand::SelectAll) return false;
        if (ARun) spin->selectAll();
        return true;
    }
    if (auto* view = Find<kvgrid::RecordView>(AWidget)) {
        // The cell editor has the focus while a cell is being edited.
        return Grid(view, ACommand, ARun);
    }
    return false;
}

} // namespace

bool CanRunEditCommand(QWidget* AWidget, TkvEditCommand ACommand) {
    return Dispatch(AWidget, ACommand, false);
}

bool RunEditCommand(QWidget* AWidget, TkvEditCommand ACommand) {
    return Dispatch(AWidget, ACommand, true);
}

} // namespace kv
