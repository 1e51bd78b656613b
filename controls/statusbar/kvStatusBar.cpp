/*
 * Lays out, paints and serves the mouse for a row of panels whose style decides how each is drawn
 * and what keeps it fresh. StyleChanged is the hub: it enters lock-key panels in a program-wide
 * key watch and date or time panels in the bar's one timer, and takes them out again. The watch
 * and the timer only call Mark on the panels concerned; the state is read while painting. Drawing,
 * hit testing and mouse coordinates all go through PanelRect, so a change to the layout belongs
 * there.
 */
#include "controls/statusbar/kvStatusBar.h"

#include "controls/statusbar/kvLockKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSizeGrip>
#include <QTimer>
#include <QToolTip>

namespace kv {

namespace {

using Style = TkvStatusPanel::TStatusPanelStyle;

bool IsLockStyle(Style AStyle) {
    return AStyle == TkvStatusPanel::psCapsLock || AStyle == TkvStatusPanel::psNumLock ||
           AStyle == TkvStatusPanel::psScrollLock;
}
bool IsTimedStyle(Style AStyle) {
    return AStyle == TkvStatusPanel::psDate || AStyle == TkvStatusPanel::psDateTime ||
           AStyle == TkvStatusPanel::psTime;
}

// Any style that is not Caps Lock or Num Lock maps to ScrollLock, so callers make sure first that
// they hold a lock style.
TkvLockKey LockKeyOf(Style AStyle) {
    return AStyle == TkvStatusPanel::psCapsLock  ? TkvLockKey::CapsLock
           : AStyle == TkvStatusPanel::psNumLock ? TkvLockKey::NumLock
                                                 : TkvLockKey::ScrollLock;
}

// The program-wide watch on the lock keys: installed with the first lock panel of any bar,
// removed with the last. Only presses count, not releases or auto-repeats.
class LockKeyWatch : public QObject {
public:
    static LockKeyWatch& Instance() {
        static LockKeyWatch* watch = new LockKeyWatch; // outlives the application object
        return *watch;
    }
    // The empty list stands for "no filter installed", so the filter goes in before the first
    // append and comes out after the last removal. Add and Remove must stay paired through
    // StyleChanged.
    void Add(TkvStatusPanel* APanel) {
        if (m_panels.isEmpty()) qApp->installEventFilter(this);
        m_panels.append(APanel);
    }
    void Remove(TkvStatusPanel* APanel) {
        m_panels.removeAll(APanel);
        if (m_panels.isEmpty()) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::KeyRelease) m_lastEvent = nullptr;
        // Installed on the application, the filter sees the events of every object. Presses
        // delivered to non-widgets, such as the native window that passes the key on to a widget,
        // are left out so that they don't count as well.
        if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->isAutoRepeat()) return false;
        Style style;
        switch (key->key()) {
        case Qt::Key_CapsLock:
            style = TkvStatusPanel::psCapsLock;
            break;
        case Qt::Key_NumLock:
            style = TkvStatusPanel::psNumLock;
            break;
        case Qt::Key_ScrollLock:
            style = TkvStatusPanel::psScrollLock;
            break;
        default:
            return false;
        }
        // A key press reaches the filter once per receiver it propagates to; count it once
        // (the release ends the press).
        if (m_lastEvent == AEvent) return false;
        m_lastEvent = AEvent;
        // Noted before the panels are marked, so the fallback state in IsOn has already flipped
        // when they are redrawn.
        TkvLockKeys::NoteToggle(LockKeyOf(style));
        // Walks a copy, so a panel that joins or leaves the watch during Mark doesn't disturb the
        // loop; the QPointer turns null for a panel deleted meanwhile.
        for (const QPointer<TkvStatusPanel>& panel : QList<QPointer<TkvStatusPanel>>(m_panels))
            if (panel && panel->Style() == style) panel->Mark();
        return false; // the key goes on
    }

private:
    QList<QPointer<TkvStatusPanel>> m_panels;
    const QEvent* m_lastEvent = nullptr;
};

void DrawLed(QPainter& APainter, const QRect& ARect, TkvStatusPanel::TkvLedState AState) {
    const QColor color = AState == TkvStatusPanel::lsGreen    ? QColor(0x20, 0xB0, 0x20)
                         : AState == TkvStatusPanel::lsYellow ? QColor(0xF0, 0xC0, 0x10)
                                                              : QColor(0xD0, 0x20, 0x20);
    // A 16-pixel square centred in the panel: in a rect 40 wide and 20 high it starts 12 from the
    // left and 2 from the top. The ellipse is inset by 2 on each side, and the gradient's centre
    // sits up and left to suggest light from there.
    const QRect led(ARect.left() + (ARect.width() - 16) / 2, ARect.top() + (ARect.height() - 16) / 2, 16, 16);
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setPen(color.darker(160));
    QRadialGradient shine(led.center() - QPoint(2, 2), 8);
    shine.setColorAt(0, color.lighter(170));
    shine.setColorAt(1, color);
    APainter.setBrush(shine);
    APainter.drawEllipse(led.adjusted(2, 2, -2, -2));
    APainter.restore();
}

void DrawBevel(QPainter& APainter, const QRect& ARect, TkvStatusPanel::TkvPanelBevel ABevel,
               const QPalette& APalette) {
    if (ABevel == TkvStatusPanel::pbNone) return;
    const QColor dark = APalette.color(QPalette::Dark);
    const QColor light = APalette.color(QPalette::Light);
    // Lowered puts the dark colour on the top and left edges and the light one opposite; any other
    // bevel except pbNone gets the reverse.
    const bool lowered = ABevel == TkvStatusPanel::pbLowered;
    const QRect r = ARect.adjusted(0, 0, -1, -1);
    APainter.setPen(lowered ? dark : light);
    APainter.drawLine(r.topLeft(), r.topRight());
    APainter.drawLine(r.topLeft(), r.bottomLeft());
    APainter.setPen(lowered ? light : dark);
    APainter.drawLine(r.bottomLeft(), r.bottomRight());
    APainter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

TkvStatusBar::TkvStatusBar(QWidget* AParent) : QWidget(AParent) {
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // rect before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(DefaultHeight);
    SetSizeGrip(true);
    SetUseSystemFont(true);
}

TkvStatusBar::~TkvStatusBar() {
    // Walks a copy because PanelGone takes panels out of m_panels, which must not happen to the
    // list being walked.
    const QList<TkvStatusPanel*> panels = m_panels;
    qDeleteAll(panels);
}

QSize TkvStatusBar::sizeHint() const {
    int width = 0;
    for (const TkvStatusPanel* p : m_panels)
        width += p->Width();
    return QSize(qMax(width, 100), DefaultHeight);
}

TkvStatusPanel* TkvStatusBar::AddPanel() {
    auto* panel = new TkvStatusPanel(this);
    m_panels.append(panel);
    update();
    return panel;
}

void TkvStatusBar::RemovePanel(TkvStatusPanel* APanel) {
    delete APanel;
}

// Treats the leaving panel as one that turns into plain text, so the one path in StyleChanged also
// releases its place in the key watch and the timer. Clearing m_current keeps the mouse handlers
// from using a dead pointer.
void TkvStatusBar::PanelGone(TkvStatusPanel* APanel) {
    StyleChanged(APanel, APanel->Style(), TkvStatusPanel::psText);
    m_panels.removeAll(APanel);
    if (m_current == APanel) m_current = nullptr;
    update();
}

// Undoes the old style's registration before making the new one. A change from psTime to psDate on
// the only timed panel therefore deletes the timer and starts another. Plain styles on both sides
// do nothing here.
void TkvStatusBar::StyleChanged(TkvStatusPanel* APanel, Style AOld, Style ANew) {
    if (IsLockStyle(AOld)) LockKeyWatch::Instance().Remove(APanel);
    if (IsTimedStyle(AOld) && m_timed.removeAll(APanel) > 0) PanelLeftTimer();
    if (IsLockStyle(ANew)) LockKeyWatch::Instance().Add(APanel);
    if (IsTimedStyle(ANew) && !m_timed.contains(APanel)) {
        m_timed.append(APanel);
        PanelJoinedTimer(ANew);
    }
}

void TkvStatusBar::PanelJoinedTimer(Style AStyle) {
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(TimeInterval);
        connect(m_timer, &QTimer::timeout, this, &TkvStatusBar::Tick);
        // Taken when the timer starts, so that the first tick doesn't mistake the current day for
        // a new one.
        m_timerDate = Clock().date();
        m_timer->start();
    }
    // Lowered, never raised, on every registration.
    const int wanted = AStyle == TkvStatusPanel::psDate ? DateInterval : TimeInterval;
    if (wanted < m_timer->interval()) m_timer->setInterval(wanted);
}

// Picks the interval afresh from the panels that remain, which is the one place where it can go up
// again. With a psTime and a psDate panel, losing the first leaves DateInterval and losing the
// second leaves TimeInterval; losing both removes the timer, and TimerInterval then gives 0.
void TkvStatusBar::PanelLeftTimer() {
    if (m_timed.isEmpty()) {
        delete m_timer;
        m_timer = nullptr;
        return;
    }
    bool fast = false;
    for (const TkvStatusPanel* p : m_timed)
        fast = fast || p->Style() != TkvStatusPanel::psDate;
    if (m_timer) m_timer->setInterval(fast ? TimeInterval : DateInterval);
}

int TkvStatusBar::TimerInterval() const {
    return m_timer ? m_timer->interval() : 0;
}

// Time panels are marked on each tick, psDate panels only when the date differs from the one seen
// at the tick before. The date is stored before the loop, so one change of day counts once.
void TkvStatusBar::Tick() {
    const QDate today = Clock().date();
    const bool newDay = today != m_timerDate;
    m_timerDate = today;
    for (TkvStatusPanel* p : QList<TkvStatusPanel*>(m_timed))
        if (p->Style() != TkvStatusPanel::psDate || newDay) p->Mark();
}

// Sums the widths to the left of the panel; the last shown panel stretches to the bar's right
// edge. With widths 50, 60 and 70 on a bar 300 wide, index 1 covers 50 to 110 and index 2 starts
// at 110 and is 190 wide. The result is null for a bad index, for panels past MaxParts and in
// simple mode.
QRect TkvStatusBar::PanelRect(int AIndex) const {
    if (AIndex < 0 || AIndex >= m_panels.size() || AIndex >= MaxParts || m_simplePanel) return QRect();
    int left = 0;
    for (int i = 0; i < AIndex; ++i)
        left += m_panels[i]->Width();
    const bool last = AIndex == qMin(int(m_panels.size()), MaxParts) - 1;
    const int right = last ? width() : left + m_panels[AIndex]->Width();
    // Panels wider than the bar can push left past its edge; the width then stops at 0 and the
    // panel can't be hit.
    return QRect(left, 2, qMax(0, right - left), height() - 2);
}

TkvStatusPanel* TkvStatusBar::PanelAt(const QPoint& APoint) const {
    // The rect starts 2 pixels below the bar's top; the adjustment gives that strip to the panel
    // as well, so a click on the very edge still finds it.
    for (int i = 0; i < qMin(int(m_panels.size()), MaxParts); ++i)
        if (PanelRect(i).adjusted(0, -2, 0, 0).contains(APoint)) return m_panels[i];
    return nullptr;
}

void TkvStatusBar::SetSimplePanel(bool AValue) {
    m_simplePanel = AValue;
    update();
}

void TkvStatusBar::SetSimpleText(const QString& AValue) {
    m_simpleText = AValue;
    update();
}

// The grip is created on first need and afterwards only shown or hidden, so switching it back on
// reuses the same widget.
void TkvStatusBar::SetSizeGrip(bool AValue) {
    m_sizeGrip = AValue;
    if (AValue && !m_grip) m_grip = new QSizeGrip(this);
    if (m_grip) m_grip->setVisible(AValue);
    PlaceGrip();
    update();
}

void TkvStatusBar::SetUseSystemFont(bool AValue) {
    m_useSystemFont = AValue;
    // Copies the font at the time of the call. Switching the option off doesn't put an earlier
    // font back; PanelFont then turns to each panel's own Font instead.
    if (AValue) setFont(QToolTip::font()); // the screen's hint font
    update();
}

void TkvStatusBar::PlaceGrip() {
    if (m_grip) m_grip->setGeometry(width() - GripWidth + 4, height() - 16, 16, 16);
}

void TkvStatusBar::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    PlaceGrip();
}

QFont TkvStatusBar::PanelFont(const TkvStatusPanel* APanel) const {
    return m_useSystemFont ? font() : APanel->Font;
}

// A handler in OnHint takes the hint over completely. Otherwise the hint replaces the simple text
// or the first panel's text, and the text that stood there is not kept.
void TkvStatusBar::ShowActionHint(const QString& AHint) {
    if (OnHint) {
        OnHint(AHint);
        return;
    }
    if (m_simplePanel || m_panels.isEmpty())
        SetSimpleText(AHint);
    else
        m_panels.first()->SetText(AHint);
}

// The bar's own tooltip serves as the fallback where there is no panel, the panel has no Hint, or
// it asks for the parent's. The empty Hint is tested first, so htTextHint shows the panel's text
// only when Hint is filled too.
QString TkvStatusBar::HintFor(const TkvStatusPanel* APanel) const {
    if (!APanel || APanel->Hint.isEmpty() || APanel->HintType == TkvStatusPanel::htParentHint)
        return toolTip();
    return APanel->HintType == TkvStatusPanel::htTextHint ? APanel->Text() : APanel->Hint;
}

void TkvStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (m_simplePanel || m_panels.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect().adjusted(4, 0, -GripWidth, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_simplePanel ? m_simpleText : QString());
        return;
    }
    const int parts = qMin(int(m_panels.size()), MaxParts);
    for (int i = 0; i < parts; ++i) {
        QRect r = PanelRect(i);
        // Only the drawing rect gives way to the grip; PanelRect keeps the full width, so the
        // mouse still finds the last panel there.
        if (m_sizeGrip && i == parts - 1) r.setRight(r.right() - GripWidth);
        p.save();
        // The clip keeps long text or a wide image out of the neighbouring panels. It is lifted
        // before the bevel, which goes on last so that the contents can't cover it.
        p.setClipRect(r);
        DrawPanel(p, m_panels[i], r);
        p.restore();
        DrawBevel(p, r, m_panels[i]->Bevel(), palette());
    }
}

void TkvStatusBar::DrawPanel(QPainter& APainter, TkvStatusPanel* APanel, const QRect& ARect) {
    switch (APanel->Style()) {
    case TkvStatusPanel::psLed:
        APainter.fillRect(ARect, APanel->Color());
        DrawLed(APainter, ARect, APanel->LedStatus());
        break;
    case TkvStatusPanel::psProgress:
        DrawProgress(APainter, APanel, ARect);
        break;
    case TkvStatusPanel::psOwnerDraw:
        if (OnDrawPanel) OnDrawPanel(this, APanel, ARect);
        break;
    default:
        DrawText(APainter, APanel, ARect);
    }
}

// Works in a fixed order: the image takes its share of the rect first, then the text is shortened
// to what is left, and only then are colours chosen. Shortening before placing the image would
// measure against too much room.
void TkvStatusBar::DrawText(QPainter& APainter, TkvStatusPanel* APanel, const QRect& ARect) {
    QRect r = ARect.adjusted(1, 0, -1, 0);
    APainter.fillRect(r, APanel->Color());
    const QString text = APanel->ShownText();
    const QFont font = PanelFont(APanel);
    const QFontMetrics metrics(font);
    const int align = APanel->Alignment();
    const QPixmap image = Images.value(APanel->ImageIndex());
    if (!image.isNull() && APanel->ImageIndex() >= 0) {
        const int textWidth = metrics.horizontalAdvance(text);
        int x = ARect.left() + 2;
        if (align == TkvStatusPanel::taRightJustify)
            x = r.right() - image.width();
        else if (align == TkvStatusPanel::taCenter)
            x = r.left() + (r.width() - image.width() - textWidth) / 2;
        APainter.drawPixmap(x, ARect.top() + (ARect.height() - image.height()) / 2, image);
        if (align == TkvStatusPanel::taRightJustify)
            r.setRight(r.right() - image.width() - 2);
        else
            r.setLeft(x >= r.left() ? r.left() + image.width() + 2 : x + image.width());
    }
    int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    flags |= align == TkvStatusPanel::taRightJustify ? Qt::AlignRight
             : align == TkvStatusPanel::taCenter     ? Qt::AlignHCenter
                                                     : Qt::AlignLeft;
    QString shown = text;
    if (APanel->Style() == TkvStatusPanel::psEndEllipsis)
        shown = metrics.elidedText(text, Qt::ElideRight, r.width());
    else if (APanel->Style() == TkvStatusPanel::psPathEllipsis)
        shown = metrics.elidedText(text, Qt::ElideMiddle, r.width());
    APainter.setFont(font);
    const Style style = APanel->Style();
    const bool textLike = style == TkvStatusPanel::psText || style == TkvStatusPanel::psEndEllipsis ||
                          style == TkvStatusPanel::psPathEllipsis;
    if (!APanel->Enabled() && textLike) {
        // Embossed: white one pixel right and down, grey in place.
        APainter.setPen(Qt::white);
        APainter.drawText(r.translated(1, 1), flags, shown);
        APainter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        APainter.drawText(r, flags, shown);
        return;
    }
    QColor color = palette().color(QPalette::ButtonText);
    // The key's state is asked for at each paint rather than stored in the panel, so a panel only
    // needs marking when a key is pressed.
    if (IsLockStyle(style) && !TkvLockKeys::IsOn(LockKeyOf(style)))
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    APainter.setPen(color);
    APainter.drawText(r, flags, shown);
}

// Fills the panel with boxes from the left and, if wanted, writes the percentage over them in two
// colours. The text is drawn twice in the same rect with the same flags, each time clipped to one
// side of filledRight, so that a digit crossing the edge changes colour in the middle.
void TkvStatusBar::DrawProgress(QPainter& APainter, TkvStatusPanel* APanel, const QRect& ARect) {
    TkvStatusProgressBar& bar = APanel->ProgressBar();
    APainter.fillRect(ARect, bar.Color());
    if (bar.BoxCount() <= 0 || bar.Max() == bar.Min()) return; // no defined drawing
    const int boxes = bar.FilledBoxes();
    // Each box with its gap takes a rounded share of the panel's set width, not of the stretched
    // rect: 100 over 12 boxes gives a step of 8 and boxes 6 wide. With 3 boxes filled they start
    // at 1, 9 and 17, and filledRight is 22 from the panel's left. The count divides here, so zero
    // has to leave above.
    const int step = int(std::nearbyint(double(APanel->Width()) / bar.BoxCount()));
    const int boxWidth = step - 2;
    const int boxHeight = height() - 6;
    const int top = ARect.top() + 1;
    int filledRight = ARect.left() + 1 + boxWidth; // the first box's place when none is drawn
    for (int i = 0; i < boxes; ++i) {
        const QRect box(ARect.left() + 1 + i * step, top, boxWidth, boxHeight);
        APainter.fillRect(box, bar.ProgressColor());
        filledRight = box.right();
    }
    if (!bar.ShowStatus()) return;
    const QString text = QString::number(bar.Percent()) + u'%';
    const int align = APanel->Alignment() == TkvStatusPanel::taRightJustify ? Qt::AlignRight
                      : APanel->Alignment() == TkvStatusPanel::taCenter     ? Qt::AlignHCenter
                                                                            : Qt::AlignLeft;
    const int flags = align | Qt::AlignVCenter | Qt::TextSingleLine;
    APainter.setFont(PanelFont(APanel));
    const QRect textRect = ARect.adjusted(1, 0, -1, 0);
    APainter.save();
    // Replaces the clip that paintEvent set, so it must itself stay within the panel; restore
    // brings the earlier one back for the second half.
    APainter.setClipRect(QRect(QPoint(ARect.left() + 1, top), QPoint(filledRight, top + boxHeight - 1)));
    APainter.setPen(bar.TextColor());
    APainter.drawText(textRect, flags, text);
    APainter.restore();
    APainter.save();
    APainter.setClipRect(
        QRect(QPoint(filledRight + 1, ARect.top()), QPoint(ARect.right() - 1, ARect.bottom())));
    APainter.setPen(palette().color(QPalette::ButtonText));
    APainter.drawText(textRect, flags, text);
    APainter.restore();
}

// Only x becomes relative to the panel: a press at x 75 on a panel that starts at 50 is reported
// as 25, while y stays the bar's.
QPoint TkvStatusBar::PanelPoint(const QPoint& ABarPoint, TkvStatusPanel* APanel) const {
    return QPoint(ABarPoint.x() - PanelRect(APanel->Index()).left(), ABarPoint.y());
}

void TkvStatusBar::mousePressEvent(QMouseEvent* AEvent) {
    const QPoint at = AEvent->position().toPoint();
    m_current = PanelAt(at);
    if (m_current && m_current->OnMouseDown)
        m_current->OnMouseDown(m_current, AEvent->button(), PanelPoint(at, m_current));
}

void TkvStatusBar::mouseReleaseEvent(QMouseEvent* AEvent) {
    const QPoint at = AEvent->position().toPoint();
    TkvStatusPanel* panel = PanelAt(at);
    if (panel && panel->OnMouseUp) panel->OnMouseUp(panel, AEvent->button(), PanelPoint(at, panel));
    // OnMouseUp has already run for any button; a click needs the left button released inside the
    // bar. Clicked is emitted even over a disabled panel or none, while OnClick needs an enabled
    // one.
    if (AEvent->button() == Qt::LeftButton && rect().contains(at)) {
        if (panel && panel->Enabled() && panel->OnClick) panel->OnClick(panel);
        emit Clicked();
    }
}

void TkvStatusBar::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    TkvStatusPanel* panel = PanelAt(AEvent->position().toPoint());
    if (panel && panel->Enabled() && panel->OnDblClick) panel->OnDblClick(panel);
    emit DoubleClicked();
}

// Mouse tracking, set in the constructor, brings moves here with no button down. m_current serves
// to notice that the pointer has crossed into another panel or off them all.
void TkvStatusBar::mouseMoveEvent(QMouseEvent* AEvent) {
    const QPoint at = AEvent->position().toPoint();
    TkvStatusPanel* panel = PanelAt(at);
    if (panel != m_current) {
        m_current = panel;
        QToolTip::hideText(); // the next hint is computed for the new panel
    }
    if (panel && panel->OnMouseMove) panel->OnMouseMove(panel, PanelPoint(at, panel));
}

// Without a panel menu the event goes to QWidget, so the widget's usual context menu handling
// still applies.
void TkvStatusBar::contextMenuEvent(QContextMenuEvent* AEvent) {
    TkvStatusPanel* panel = PanelAt(AEvent->pos());
    if (panel && panel->PopupMenu) {
        panel->PopupMenu->popup(AEvent->globalPos());
        return;
    }
    QWidget::contextMenuEvent(AEvent);
}

// Tooltips are worked out here because the panels are not widgets and Qt knows only the bar's own.
// Returning true keeps QWidget from showing that one on top; an empty hint also hides a tooltip
// still up from before.
bool TkvStatusBar::event(QEvent* AEvent) {
    if (AEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(AEvent);
        const QString hint = HintFor(PanelAt(help->pos()));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(AEvent);
}

} // namespace kv
