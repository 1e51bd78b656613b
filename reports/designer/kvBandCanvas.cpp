/*
 * Draws the bands of a report one below the other, each under a name strip, and lets mouse and
 * keyboard select, place, drag, nudge and delete their elements. Positions are stored in the
 * elements in millimetres from the band's top left corner; BandRect and ElementRect turn them into
 * pixels on each call, for painting and for hit tests alike, so no pixel geometry has to be kept
 * in step. m_selected is the anchor, which dragging and keys act on, while m_added holds further
 * elements that AlignSelected lines up with it. Edits go straight into the elements and are
 * announced by Changed, a drag only once at its end.
 */
#include "reports/designer/kvBandCanvas.h"

#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

using kvreport::Band;
using kvreport::Element;

namespace {

// Rounds to the nearest half millimetre, with the middle going away from zero: 20.25 becomes 40.5,
// then 41, then 20.5.
double HalfMM(double AValue) {
    return std::round(AValue * 2) / 2;
}

} // namespace

TkvBandCanvas::TkvBandCanvas(kvreport::Report* AReport, QWidget* AParent)
    : QWidget(AParent), m_report(AReport) {
    setObjectName(QStringLiteral("BandCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAcceptDrops(true);
}

// Each band's height is cut to whole pixels before adding, exactly as in BandRect, so the total
// matches the place where the last band ends. The extra pixel leaves room for the closing border
// line.
QSize TkvBandCanvas::sizeHint() const {
    const QSizeF paper = m_report->paperSizeMM();
    int height = 0;
    for (Band* b : m_report->bands())
        height += kStripHeight + int(b->Height * kPixelsPerMM);
    return QSize(int((paper.width() - m_report->MarginLeft - m_report->MarginRight) * kPixelsPerMM) + 1,
                 height + 1);
}

// The area below the name strip, without the strip itself. The width comes from sizeHint, not from
// the widget's present size, so stretching the widget moves nothing. A band that is not in the
// report gives an empty rectangle.
QRect TkvBandCanvas::BandRect(const Band* ABand) const {
    const int width = sizeHint().width() - 1;
    int y = 0;
    for (Band* b : m_report->bands()) {
        y += kStripHeight;
        const int h = int(b->Height * kPixelsPerMM);
        if (b == ABand) return QRect(0, y, width, h);
        y += h;
    }
    return QRect();
}

QRect TkvBandCanvas::ElementRect(const Element* AElement) const {
    const auto* band = qobject_cast<const Band*>(AElement->parent());
    if (!band) return QRect();
    const QRect b = BandRect(band);
    // At least 3 pixels each way, so that a thin line or an element without height can still be
    // seen and clicked.
    return QRect(int(b.left() + AElement->Left * kPixelsPerMM), int(b.top() + AElement->Top * kPixelsPerMM),
                 qMax(3, int(AElement->Width * kPixelsPerMM)), qMax(3, int(AElement->Height * kPixelsPerMM)));
}

Band* TkvBandCanvas::BandAt(const QPoint& APos) const {
    for (Band* b : m_report->bands()) {
        if (BandRect(b).contains(APos)) return b;
    }
    return nullptr;
}

// The band is looked up first, so the part of an element that sticks out of its own band does not
// react to clicks.
Element* TkvBandCanvas::ElementAt(const QPoint& APos) const {
    Band* band = BandAt(APos);
    if (!band) return nullptr;
    const QList<Element*> elements = band->elements();
    // Painting goes forward through the list, so the last element lies on top; searching backwards
    // finds the one the user sees.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (ElementRect(*it).contains(APos)) return *it;
    }
    return nullptr;
}

QString TkvBandCanvas::Describe(const Element* AElement) const {
    switch (AElement->kind()) {
    case Element::Kind::Label:
        return AElement->Caption;
    case Element::Kind::Memo:
        return AElement->Text;
    case Element::Kind::RichText:
        return QStringLiteral("[rich text]");
    case Element::Kind::Field:
        return AElement->DataPipeline.isEmpty() ? AElement->DataField
                                                : AElement->DataPipeline + u'.' + AElement->DataField;
    case Element::Kind::Expression:
        return (AElement->CalcType.isEmpty() ? QString() : AElement->CalcType + u' ') + AElement->Expression;
    case Element::Kind::System:
        return u'<' + AElement->SystemValue + u'>';
    case Element::Kind::SubReport:
        return QStringLiteral("sub-report ") + AElement->DataPipeline;
    default:
        return AElement->objectName();
    }
}

void TkvBandCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont small = font();
    small.setPointSize(8);
    for (Band* b : m_report->bands()) {
        const QRect r = BandRect(b);
        const QRect strip(r.left(), r.top() - kStripHeight, r.width(), kStripHeight);
        p.fillRect(strip, QColor(225, 230, 240));
        p.setPen(Qt::darkGray);
        p.setFont(small);
        QString title = Band::kindName(b->kind());
        if (auto* g = qobject_cast<kvreport::Group*>(b->parent())) title += QStringLiteral(": ") + g->BreakOn;
        p.drawText(strip.adjusted(4, 0, 0, 0), Qt::AlignVCenter, title);
        p.setPen(QColor(200, 200, 200));
        p.drawRect(r.adjusted(0, 0, 0, -1));
        for (Element* e : b->elements()) {
            const QRect er = ElementRect(e);
            const bool added =
                std::any_of(m_added.cbegin(), m_added.cend(), [e](const auto& s) { return s == e; });
            // The anchor's colour differs from that of the added elements, which shows what
            // AlignSelected will align to.
            p.setPen(e == m_selected ? QPen(QColor(0, 90, 200), 2)
                     : added         ? QPen(QColor(0, 150, 90), 2)
                                     : QPen(QColor(150, 150, 150), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // drawRect paints one pixel beyond the given width and height, so the frame is drawn
            // that much smaller to stay inside the element.
            p.drawRect(er.adjusted(0, 0, -1, -1));
            QFont f = e->Font;
            // A point is 1/72 inch and an inch 25.4 mm, so 10 points are about 3.53 mm, scaled
            // like the rest of the canvas. The minimum of 6 also catches a font set in pixels,
            // whose point size reads as -1.
            f.setPixelSize(qMax(6, int(e->Font.pointSizeF() * kPixelsPerMM * 25.4 / 72)));
            p.setFont(f);
            p.setPen(e->Color);
            p.drawText(er.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, Describe(e));
        }
    }
}

// Drops the added elements even if the anchor stays the same, which is why the repaint for them
// comes before the early return. SelectionChanged is sent only when the anchor really changes.
void TkvBandCanvas::Select(Element* AElement) {
    const bool had = !m_added.isEmpty();
    m_added.clear();
    if (had) update();
    if (m_selected == AElement) return;
    m_selected = AElement;
    update();
    emit SelectionChanged(AElement);
}

// A Shift+click on an empty spot or on the anchor changes nothing. With no anchor yet, the element
// becomes the anchor through Select, the only case here that sends SelectionChanged.
void TkvBandCanvas::AddToSelection(Element* AElement) {
    if (!AElement) return;
    if (!m_selected) return Select(AElement);
    if (AElement == m_selected) return;
    for (qsizetype i = 0; i < m_added.size(); ++i)
        if (m_added[i] == AElement) {
            m_added.removeAt(i); // a second Shift+click takes it out again
            update();
            return;
        }
    m_added << AElement;
    update();
}

QList<Element*> TkvBandCanvas::SelectedElements() const {
    QList<Element*> out;
    if (m_selected) out << m_selected;
    for (const auto& e : m_added)
        if (e) out << e;
    return out;
}

void TkvBandCanvas::AlignSelected(TkvAlign AAlign) {
    const QList<Element*> all = SelectedElements();
    if (all.size() < 2) return;
    // SelectedElements puts m_selected first, so the element clicked without Shift stays where it
    // is and the others move.
    const Element* anchor = all.front();
    // Left and Top count from each element's own band, so elements of different bands get the same
    // offset within their bands, not the same height on the canvas.
    for (Element* e : all.mid(1)) {
        switch (AAlign) {
        case TkvAlign::Lefts:
            e->Left = anchor->Left;
            break;
        case TkvAlign::Rights:
            // A wider element can end up left of the band and is held at 0: an anchor at 10 with
            // width 40 and an element of width 60 would give -10.
            e->Left = qMax(0.0, anchor->Left + anchor->Width - e->Width);
            break;
        case TkvAlign::Tops:
            e->Top = anchor->Top;
            break;
        case TkvAlign::Bottoms:
            e->Top = qMax(0.0, anchor->Top + anchor->Height - e->Height);
            break;
        case TkvAlign::HorzCenters:
            // Halving can leave the half-millimetre grid: an anchor at 10 with width 40.5 and an
            // element of width 20 give 20.25, rounded to 20.5.
            e->Left = qMax(0.0, HalfMM(anchor->Left + (anchor->Width - e->Width) / 2));
            break;
        case TkvAlign::VertCenters:
            e->Top = qMax(0.0, HalfMM(anchor->Top + (anchor->Height - e->Height) / 2));
            break;
        }
    }
    update();
    emit Changed();
}

// Holds for one element: the next left click inside a band places it and ends the mode.
void TkvBandCanvas::SetPlacing(Element::Kind AKind, const QString& APipeline, const QString& AField) {
    m_placing = true;
    m_placeKind = AKind;
    m_placePipeline = APipeline;
    m_placeField = AField;
    setCursor(Qt::CrossCursor);
}

QString TkvBandCanvas::UniqueName(const QString& APrefix) const {
    // Takes the lowest free number, so the name of a deleted element can be given again.
    for (int i = 1;; ++i) {
        const QString name = APrefix + QString::number(i);
        if (!m_report->findElement(name)) return name;
    }
}

void TkvBandCanvas::mousePressEvent(QMouseEvent* AEvent) {
    setFocus();
    if (AEvent->button() != Qt::LeftButton) return;
    const QPoint pos = AEvent->position().toPoint();
    if (m_placing) {
        Band* band = BandAt(pos);
        // A click on a name strip or below the bands leaves the placing mode on, and the user can
        // try again.
        if (!band) return;
        Element* e = Place(band, pos, m_placeKind, m_placePipeline, m_placeField);
        m_placing = false;
        unsetCursor();
        Select(e);
        emit Changed();
        return;
    }
    if (AEvent->modifiers() & Qt::ShiftModifier) {
        // Returns without starting a drag, so a Shift+click never moves anything.
        AddToSelection(ElementAt(pos));
        return;
    }
    Select(ElementAt(pos));
    if (m_selected) {
        m_dragging = true;
        m_dragStart = pos;
        // The place at the start of the drag, from which each move is reckoned and against which
        // the release checks for a change.
        m_startPlace = QPointF(m_selected->Left, m_selected->Top);
    }
}

// Creates the element but neither selects it nor sends Changed; both callers do that afterwards.
Element* TkvBandCanvas::Place(Band* ABand, const QPoint& APos, Element::Kind AKind, const QString& APipeline,
                              const QString& AField) {
    static const std::pair<Element::Kind, const char*> prefixes[] = {
        {Element::Kind::Label, "lbl"},    {Element::Kind::Memo, "memo"},
        {Element::Kind::Field, "fld"},    {Element::Kind::Expression, "expr"},
        {Element::Kind::System, "sys"},   {Element::Kind::Image, "img"},
        {Element::Kind::Line, "line"},    {Element::Kind::Shape, "shape"},
        {Element::Kind::RichText, "rich"}};
    // Kinds missing from the table, such as a sub-report, get this prefix.
    QString prefix = QStringLiteral("el");
    for (const auto& [kind, text] : prefixes) {
        if (kind == AKind) prefix = QString::fromLatin1(text);
    }
    Element* e = ABand->addElement(AKind, UniqueName(prefix));
    const QRect b = BandRect(ABand);
    e->Left = HalfMM((APos.x() - b.left()) / kPixelsPerMM);
    e->Top = HalfMM((APos.y() - b.top()) / kPixelsPerMM);
    // Shortens the element to what is left of the band, though not below 1: in a band 10 high, one
    // of height 5 placed at 7 gets 3, and one at 9.5 gets 1.
    e->Height = qMin(e->Height, qMax(1.0, ABand->Height - e->Top));
    if (AKind == Element::Kind::Label) e->Caption = QStringLiteral("Label");
    if (AKind == Element::Kind::Memo) e->Text = QStringLiteral("Text");
    if (AKind == Element::Kind::Field) {
        // A field of the report's own pipeline names no pipeline.
        e->DataPipeline =
            APipeline.compare(m_report->DataPipeline, Qt::CaseInsensitive) == 0 ? QString() : APipeline;
        e->DataField = AField;
    }
    return e;
}

namespace {

// The pipeline and field a drag carries; empty when it carries none.
std::pair<QString, QString> DraggedField(const QMimeData* AData) {
    if (!AData || !AData->hasFormat(TkvBandCanvas::FieldMimeType())) return {};
    const QStringList parts = QString::fromUtf8(AData->data(TkvBandCanvas::FieldMimeType())).split(u'\n');
    // The data must be exactly pipeline, line feed, field. The pipeline may be empty but the field
    // may not, so callers can take an empty field to mean that there is nothing to drop.
    if (parts.size() != 2 || parts[1].isEmpty()) return {};
    return {parts[0], parts[1]};
}

} // namespace

void TkvBandCanvas::dragEnterEvent(QDragEnterEvent* AEvent) {
    if (DraggedField(AEvent->mimeData()).second.isEmpty()) return AEvent->ignore();
    AEvent->acceptProposedAction();
}

void TkvBandCanvas::dragMoveEvent(QDragMoveEvent* AEvent) {
    // Only a band takes a field, not its name strip.
    if (DraggedField(AEvent->mimeData()).second.isEmpty() || !BandAt(AEvent->position().toPoint()))
        return AEvent->ignore();
    AEvent->acceptProposedAction();
}

// Checks data and position again, since the drop point decides which band takes the field.
void TkvBandCanvas::dropEvent(QDropEvent* AEvent) {
    const auto [pipeline, field] = DraggedField(AEvent->mimeData());
    Band* band = BandAt(AEvent->position().toPoint());
    if (field.isEmpty() || !band) return AEvent->ignore();
    AEvent->acceptProposedAction();
    Select(Place(band, AEvent->position().toPoint(), Element::Kind::Field, pipeline, field));
    setFocus();
    emit Changed();
}

void TkvBandCanvas::mouseMoveEvent(QMouseEvent* AEvent) {
    if (!m_dragging || !m_selected) return;
    const QPoint delta = AEvent->position().toPoint() - m_dragStart;
    // Reckoned from the start of the drag, not from the last move: otherwise small moves would
    // each be rounded away and the element would lag behind the pointer.
    m_selected->Left = qMax(0.0, HalfMM(m_startPlace.x() + delta.x() / kPixelsPerMM));
    m_selected->Top = qMax(0.0, HalfMM(m_startPlace.y() + delta.y() / kPixelsPerMM));
    update();
}

void TkvBandCanvas::mouseReleaseEvent(QMouseEvent* AEvent) {
    if (!m_dragging) return;
    // The release may come at a point for which no move event was sent, so it is handled as a last
    // move.
    mouseMoveEvent(AEvent);
    m_dragging = false;
    // Moves repaint but do not send Changed, so a whole drag counts as one edit and a drag back to
    // the start as none.
    if (m_selected && QPointF(m_selected->Left, m_selected->Top) != m_startPlace) emit Changed();
}

void TkvBandCanvas::keyPressEvent(QKeyEvent* AEvent) {
    if (!m_selected) return QWidget::keyPressEvent(AEvent);
    // Steps are added without rounding, so an element at 10.2 goes to 10.7. Left and Up stop at 0,
    // while Right and Down have no limit.
    const double step = AEvent->modifiers() & Qt::ShiftModifier ? 5 : 0.5;
    switch (AEvent->key()) {
    case Qt::Key_Left:
        m_selected->Left = qMax(0.0, m_selected->Left - step);
        break;
    case Qt::Key_Right:
        m_selected->Left += step;
        break;
    case Qt::Key_Up:
        m_selected->Top = qMax(0.0, m_selected->Top - step);
        break;
    case Qt::Key_Down:
        m_selected->Top += step;
        break;
    case Qt::Key_Delete: {
        Element* gone = m_selected;
        // Deselected first, so that those who hear SelectionChanged can let go of the element
        // while it still exists and m_selected does not point to a deleted one.
        Select(nullptr);
        delete gone;
        break;
    }
    default:
        // Returning here keeps keys that edit nothing from reaching the Changed below.
        return QWidget::keyPressEvent(AEvent);
    }
    update();
    emit Changed();
}

} // namespace kv
