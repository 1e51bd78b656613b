#pragma once
// The cell delegate of grids and trees: paints each cell from its column's editor properties
// (display text, alignment, or the kind's own painter) and edits it with the kind's editor
// widget in in-place mode, so that the editor tests the flags of the column's properties.
#include "platform/grid/ItemDelegate.h"

#include <functional>
#include <QPointer>

class QMouseEvent;

namespace kv {

class TkvCustomEditProperties;

class TkvEditorDelegate : public kvgrid::ItemDelegate {
    Q_OBJECT
public:
    // AHost: the grid site or tree whose cells this delegate edits (answers the tools service
    // for the in-place editors).
    explicit TkvEditorDelegate(QObject* AHost, QObject* AParent = nullptr);

    // The active properties of a cell's column; nullptr: a plain text cell.
    std::function<TkvCustomEditProperties*(const QModelIndex&)> PropertiesFor;
    // The column object of a cell.
    std::function<QObject*(const QModelIndex&)> ColumnFor;
    // The host's double-click handler, handed to the in-place editors (a lookup cell's double
    // click reaches it with the editor as sender).
    std::function<void(QObject* AEditor)> OnEditorDblClick;
    // The host's mouse-up handler, handed to the in-place editors (check boxes).
    std::function<void(QObject* AEditor, QMouseEvent* AEvent)> OnEditorMouseUp;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
    void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;

private:
    TkvCustomEditProperties* Properties(const QModelIndex& AIndex) const;
    QPointer<QObject> m_host;
};

} // namespace kv
