#pragma once
// The band canvas of the report designer: the report's bands stacked as on the page, each with
// its name on a strip above it, and their elements at their places. A click selects an
// element (Shift+click adds one to the selection), dragging moves it (to the half millimetre),
// the arrow keys nudge it; with a kind to place (a label, a memo, an expression, a field chosen
// in the field list) the next click on a band puts a new element there. A field dragged from the
// field list and dropped on a band is placed where it is dropped.
#include "platform/report/ReportModel.h"

#include <QPointer>
#include <QWidget>

namespace kv {

class TkvBandCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TkvBandCanvas(kvreport::Report* AReport, QWidget* AParent = nullptr);

    static constexpr double kPixelsPerMM = 3.0;
    static constexpr int kStripHeight = 16;

    // The MIME type of a field dragged onto the canvas: "pipeline\nfield" in UTF-8.
    static QString FieldMimeType() { return QStringLiteral("application/x-kv-report-field"); }

    enum class TkvAlign { Lefts, Rights, Tops, Bottoms, HorzCenters, VertCenters };

    kvreport::Element* Selected() const { return m_selected; }
    // The selected element first, then those added to the selection.
    QList<kvreport::Element*> SelectedElements() const;
    void Select(kvreport::Element* AElement);
    void AddToSelection(kvreport::Element* AElement);
    // Lines the other selected elements up with the first selected one.
    void AlignSelected(TkvAlign AAlign);
    // The next click on a band places an element of this kind; for a field, with this field.
    void SetPlacing(kvreport::Element::Kind AKind, const QString& APipeline = QString(),
                    const QString& AField = QString());
    bool IsPlacing() const { return m_placing; }
    // The canvas rectangle of a band (below its strip) and of an element.
    QRect BandRect(const kvreport::Band* ABand) const;
    QRect ElementRect(const kvreport::Element* AElement) const;
    QSize sizeHint() const override;

signals:
    void SelectionChanged(kvreport::Element* AElement);
    void Changed();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    kvreport::Element* Place(kvreport::Band* ABand, const QPoint& APos, kvreport::Element::Kind AKind,
                             const QString& APipeline, const QString& AField);
    kvreport::Band* BandAt(const QPoint& APos) const;
    kvreport::Element* ElementAt(const QPoint& APos) const;
    QString UniqueName(const QString& APrefix) const;
    QString Describe(const kvreport::Element* AElement) const;

    kvreport::Report* m_report;
    QPointer<kvreport::Element> m_selected;
    QList<QPointer<kvreport::Element>> m_added; // further selected elements
    bool m_placing = false;
    kvreport::Element::Kind m_placeKind = kvreport::Element::Kind::Label;
    QString m_placePipeline, m_placeField;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPointF m_startPlace; // mm
};

} // namespace kv
