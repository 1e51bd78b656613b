#pragma once
// One column of a record view: which field it shows, how it looks and what
// the user may do with it. The visibility and editability questions are
// virtual so that a wrapper can gate them (access rights, metadata).
#include "platform/grid/GridBand.h"
#include "platform/grid/GridTypes.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class QAbstractItemDelegate;

namespace kvgrid {

class GridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool Hidden READ isHidden WRITE setHidden)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int MinWidth READ minWidth WRITE setMinWidth)
    Q_PROPERTY(bool CellMerging READ cellMerging WRITE setCellMerging)
public:
    explicit GridColumn(QObject* parent = nullptr) : QObject(parent) {}

    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // The caption; the field's label while none is set.
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    virtual bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible);
    // A hidden column is not offered in the column chooser.
    virtual bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool hidden) { m_hidden = hidden; }
    // Whether its cells may be edited, on top of the view's and the field's rules.
    virtual bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    int width() const { return m_width; }
    void setWidth(int width);
    int minWidth() const { return m_minWidth; }
    void setMinWidth(int w) { m_minWidth = qMax(1, w); }
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment footerAlignment = Qt::AlignRight | Qt::AlignVCenter;

    // Options.
    bool allowSorting = true;
    bool allowIncSearch = true;
    bool allowFocusing = true;
    bool allowSizing = true;
    // Neighbouring records with the same text show one cell (table layout, without a preview).
    bool cellMerging() const { return m_cellMerging; }
    void setCellMerging(bool merging);

    // Its place in a banded record (used while the view lays records out in bands).
    const BandPosition& bandPosition() const { return m_bandPosition; }
    void setBandPosition(const BandPosition& position);

    SortOrder sortOrder() const { return m_sortOrder; }
    // The column's grouping level, -1 when its rows are not grouped by it (set through the view).
    int groupIndex() const { return m_groupIndex; }
    bool allowGrouping = true;
    // Footer summary of the column (None: no footer cell).
    SummaryKind summaryKind() const { return m_summaryKind; }
    void setSummaryKind(SummaryKind kind);
    // A QString::arg pattern for the footer text ("%1" = the value), empty: the value alone.
    QString summaryFormat;
    // A number display pattern for the footer's sum, minimum, maximum and average ("#,##0.00",
    // with text around it kept: "Sum: ,0.00 pcs"); empty: two decimals in the user's locale.
    QString summaryDisplayFormat;

    // The editor used for its cells (the view's delegate when unset).
    QPointer<QAbstractItemDelegate> delegate;
    // The content style of the column (applied under the hook's style).
    CellStyle contentStyle;
    QVariant tag;

signals:
    void changed(); // anything that changes the view's drawing

private:
    friend class RecordView;
    QString m_fieldName;
    QString m_caption;
    int m_width = 100;
    int m_minWidth = 20;
    bool m_visible = true;
    bool m_hidden = false;
    bool m_editable = true;
    bool m_cellMerging = false;
    SortOrder m_sortOrder = SortOrder::None;
    int m_groupIndex = -1;
    SummaryKind m_summaryKind = SummaryKind::None;
    BandPosition m_bandPosition;
    int m_modelColumn = -1; // resolved by the view from the field name
};

} // namespace kvgrid
