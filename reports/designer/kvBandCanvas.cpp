#include "reports/designer/kvBandCanvas.h"

#include <cmath>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

using kvreport::Band;
using kvreport::Element;

namespace {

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
}

QSize TkvBandCanvas::sizeHint() const {
    const QSizeF paper = m_report->paperSizeMM();
    int height = 0;
    for (Band* b : m_report->bands())
        height += kStripHeight + int(b->Height * kPixelsPerMM);
    return QSize(int((paper.width() - m_report->MarginLeft - m_report->MarginRight) * kPixelsPerMM) + 1,
                 height + 1);
}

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
    return QRect(int(b.left() + AElement->Left * kPixelsPerMM), int(b.top() + AElement->Top * kPixelsPerMM),
                 qMax(3, int(AElement->Width * kPixelsPerMM)), qMax(3, int(AElement->Height * kPixelsPerMM)));
}

Band* TkvBandCanvas::BandAt(const QPoint& APos) const {
    for (Band* b : m_report->bands()) {
        if (BandRect(b).contains(APos)) return b;
    }
    return nullptr;
}

Element* TkvBandCanvas::ElementAt(const QPoint& APos) const {
    Band* band = BandAt(APos);
    if (!band) return nullptr;
    const QList<Element*> elements = band->elements();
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
            p.setPen(e == m_selected ? QPen(QColor(0, 90, 200), 2)
                                     : QPen(QColor(150, 150, 150), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(er.adjusted(0, 0, -1, -1));
            QFont f = e->Font;
            f.setPixelSize(qMax(6, int(e->Font.pointSizeF() * kPixelsPerMM * 25.4 / 72)));
            p.setFont(f);
            p.setPen(e->Color);
            p.drawText(er.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, Describe(e));
        }
    }
}

void TkvBandCanvas::Select(Element* AElement) {
    if (m_selected == AElement) return;
    m_selected = AElement;
    update();
    emit SelectionChanged(AElement);
}

void TkvBandCanvas::SetPlacing(Element::Kind AKind, const QString& APipeline, const QString& AField) {
    m_placing = true;
    m_placeKind = AKind;
    m_placePipeline = APipeline;
    m_placeField = AField;
    setCursor(Qt::CrossCursor);
}

QString TkvBandCanvas::UniqueName(const QString& APrefix) const {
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
        if (!band) return;
        static const std::pair<Element::Kind, const char*> prefixes[] = {
            {Element::Kind::Label, "lbl"},    {Element::Kind::Memo, "memo"},
            {Element::Kind::Field, "fld"},    {Element::Kind::Expression, "expr"},
            {Element::Kind::System, "sys"},   {Element::Kind::Image, "img"},
            {Element::Kind::Line, "line"},    {Element::Kind::Shape, "shape"},
            {Element::Kind::RichText, "rich"}};
        QString prefix = QStringLiteral("el");
        for (const auto& [kind, text] : prefixes) {
            if (kind == m_placeKind) prefix = QString::fromLatin1(text);
        }
        Element* e = band->addElement(m_placeKind, UniqueName(prefix));
        const QRect b = BandRect(band);
        e->Left = HalfMM((pos.x() - b.left()) / kPixelsPerMM);
        e->Top = HalfMM((pos.y() - b.top()) / kPixelsPerMM);
        e->Height = qMin(e->Height, qMax(1.0, band->Height - e->Top));
        if (m_placeKind == Element::Kind::Label) e->Caption = QStringLiteral("Label");
        if (m_placeKind == Element::Kind::Memo) e->Text = QStringLiteral("Text");
        if (m_placeKind == Element::Kind::Field) {
            e->DataPipeline = m_placePipeline.compare(m_report->DataPipeline, Qt::CaseInsensitive) == 0
                                  ? QString()
                                  : m_placePipeline;
            e->DataField = m_placeField;
        }
        m_placing = false;
        unsetCursor();
        Select(e);
        emit Changed();
        return;
    }
    Select(ElementAt(pos));
    if (m_selected) {
        m_dragging = true;
        m_dragStart = pos;
        m_startPlace = QPointF(m_selected->Left, m_selected->Top);
    }
}

void TkvBandCanvas::mouseMoveEvent(QMouseEvent* AEvent) {
    if (!m_dragging || !m_selected) return;
    const QPoint delta = AEvent->position().toPoint() - m_dragStart;
    m_selected->Left = qMax(0.0, HalfMM(m_startPlace.x() + delta.x() / kPixelsPerMM));
    m_selected->Top = qMax(0.0, HalfMM(m_startPlace.y() + delta.y() / kPixelsPerMM));
    update();
}

void TkvBandCanvas::mouseReleaseEvent(QMouseEvent* AEvent) {
    if (!m_dragging) return;
    mouseMoveEvent(AEvent);
    m_dragging = false;
    if (m_selected && QPointF(m_selected->Left, m_selected->Top) != m_startPlace) emit Changed();
}

void TkvBandCanvas::keyPressEvent(QKeyEvent* AEvent) {
    if (!m_selected) return QWidget::keyPressEvent(AEvent);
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
        Select(nullptr);
        delete gone;
        break;
    }
    default:
        return QWidget::keyPressEvent(AEvent);
    }
    update();
    emit Changed();
}

} // namespace kv
