/*
 * Paints and edits cells through the editor properties that PropertiesFor gives for an index.
 * Painting either goes to the painter of the registered kind or falls back to the base delegate,
 * which gets its text and alignment from initStyleOption. Editing runs from createEditor through
 * setEditorData to setModelData, and the editor's EditingFinished signal starts the commit and the
 * close. A cell without properties, or one whose kind yields no editor, is edited by the standard
 * Qt delegate.
 */
#include "controls/editors/kvEditorDelegate.h"

#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditorRegistry.h"

#include <QApplication>
#include <QPainter>

namespace kv {

TkvEditorDelegate::TkvEditorDelegate(QObject* AHost, QObject* AParent)
    : kvgrid::ItemDelegate(AParent), m_host(AHost) {}

TkvCustomEditProperties* TkvEditorDelegate::Properties(const QModelIndex& AIndex) const {
    return PropertiesFor ? PropertiesFor(AIndex) : nullptr;
}

namespace {

// A date column whose field formats its own text shows (and edits) that text, not a date of its
// own making (the column clears UseValueWhenFocused for such a field).
QVariant CellValue(const TkvCustomEditProperties* AProps, const QModelIndex& AIndex) {
    // property() gives an invalid value for a properties class that has no such property, so only
    // an explicit false selects the display text.
    const QVariant useValue = AProps->property("UseValueWhenFocused");
    if (useValue.isValid() && !useValue.toBool()) return AIndex.data(Qt::DisplayRole);
    return AIndex.data(Qt::EditRole);
}

} // namespace

void TkvEditorDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const {
    const TkvCustomEditProperties* props = Properties(AIndex);
    // The properties make the text: the model's display text is not asked for where the
    // option shows text anyway (a grid's cells).
    if (!props || !(AOption->features & QStyleOptionViewItem::HasDisplay) ||
        !initStyleOptionBesidesText(AOption, AIndex))
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (props) {
        // Set after the base call, which would otherwise overwrite the text with the model's own.
        AOption->text = props->DisplayText(CellValue(props, AIndex), false);
        AOption->displayAlignment = props->QtAlignment();
    }
}

void TkvEditorDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const {
    const TkvCustomEditProperties* props = Properties(AIndex);
    // The pointer leads into the registry's list and holds only until the next Register or
    // Unregister, so it is looked up for each paint and not kept.
    const TkvEditorKind* kind =
        props ? TkvEditorRegistry::Instance().FindClass(props->metaObject()) : nullptr;
    if (!kind || !kind->Paint) {
        kvgrid::ItemDelegate::paint(APainter, AOption, AIndex);
        return;
    }
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    option.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style draws the cell's background and selection first, since the kind's painter only
    // puts the value on top.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, APainter, widget);
    // The painter gets the raw edit value even where CellValue would choose the display text.
    kind->Paint(APainter, option, AIndex.data(Qt::EditRole), *props);
}

QWidget* TkvEditorDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                         const QModelIndex& AIndex) const {
    TkvCustomEditProperties* props = Properties(AIndex);
    TkvCustomEdit* editor =
        props ? TkvEditorRegistry::Instance().CreateEditor(props->ClassName(), AParent) : nullptr;
    if (!editor) return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
    editor->SetRepositoryItem(props);
    editor->InplaceDblClick = OnEditorDblClick;
    editor->InplaceMouseUp = OnEditorMouseUp;
    // m_host turns null when the host is destroyed, and the parent widget then stands in for it.
    editor->SetInplace(m_host ? m_host.data() : AParent, ColumnFor ? ColumnFor(AIndex) : nullptr);
    auto* self = const_cast<TkvEditorDelegate*>(this);
    connect(editor, &TkvCustomEdit::EditingFinished, self, [self, editor] {
        // The commit has to come first: it makes the view call setModelData, which reads the
        // editor, while closeEditor lets the view dispose of it.
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
}

void TkvEditorDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    if (auto* editor = qobject_cast<TkvCustomEdit*>(AEditor)) {
        // The view calls this again when the model's data changes. An editor the user has already
        // changed is left alone, or the refresh would wipe the input.
        if (!editor->IsModified())
            editor->SetEditValue(editor->ActiveProperties() ? CellValue(editor->ActiveProperties(), AIndex)
                                                            : AIndex.data(Qt::EditRole));
        return;
    }
    QStyledItemDelegate::setEditorData(AEditor, AIndex);
}

void TkvEditorDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                     const QModelIndex& AIndex) const {
    if (auto* editor = qobject_cast<TkvCustomEdit*>(AEditor)) {
        const bool modified = editor->IsModified();
        // An untouched editor writes nothing and is not validated, so merely opening a cell does
        // not change the model. A value that fails validation is not written either.
        if (!modified || !editor->ValidateEdit()) return;
        AModel->setData(AIndex, editor->EditValue(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
}

void TkvEditorDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                             const QModelIndex& AIndex) const {
    // The editor covers the whole cell, where the base class would give it only the text area.
    AEditor->setGeometry(AOption.rect);
}

} // namespace kv
