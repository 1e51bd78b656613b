/*
 * Provides two tabbed containers, one with a sheet per tab and one with a single client area,
 * which share a flat-painted tab bar. Left clicks and arrow keys on the bar, and the index
 * setters, first ask CanChangeTo(), which passes the question to the owner's callback; only then
 * does Qt change the tab. Calling Qt's own setCurrentIndex() directly skips that question. A sheet
 * keeps its caption, colour and visibility itself and passes changes on to its tab once it sits in
 * a page control.
 */
#include "controls/containers/kvPC.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QVBoxLayout>

namespace kv {

TkvTabSheet::TkvTabSheet(QWidget* AParent) : QWidget(AParent) {
    // A plain child widget does not fill its background by itself, so the page colour set below
    // would not show without this.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(TkvPageControl::PageColor));
    setPalette(p);
}

// Climbs the parent chain because QTabWidget keeps its pages in an inner stack, so the control is
// not the direct parent. Gives null while the sheet is in no page control, and the nearest one
// when controls are nested.
TkvPageControl* TkvTabSheet::PageControl() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pc = qobject_cast<TkvPageControl*>(w)) return pc;
    return nullptr;
}

int TkvTabSheet::PageIndex() const {
    const TkvPageControl* pc = PageControl();
    return pc ? pc->indexOf(const_cast<TkvTabSheet*>(this)) : -1;
}

void TkvTabSheet::SetTabColor(const QColor& AColor) {
    m_tabColor = AColor;
    // The bar reads the colour from the sheet while painting, so a repaint is enough.
    if (TkvPageControl* pc = PageControl()) pc->tabBar()->update();
}

void TkvTabSheet::SetCaption(const QString& ACaption) {
    m_caption = ACaption;
    if (TkvPageControl* pc = PageControl()) pc->setTabText(PageIndex(), ACaption);
}

void TkvTabSheet::SetTabVisible(bool AVisible) {
    // Stored even without a control; tabInserted() applies it when the sheet is added.
    m_tabVisible = AVisible;
    if (TkvPageControl* pc = PageControl()) pc->setTabVisible(PageIndex(), AVisible);
}

void TkvTabSheet::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    // The sheet's enabled state shows on its tab.
    if (AEvent->type() == QEvent::EnabledChange)
        if (TkvPageControl* pc = PageControl()) pc->setTabEnabled(PageIndex(), isEnabled());
}

// ---------------------------------------------------------------------------------------------

TkvTabBar::TkvTabBar(TkvPageControl* AControl) : QTabBar(AControl), m_control(AControl) {
    // The containers draw the frame around the page themselves, so the bar's own base line is off.
    setDrawBase(false);
    setExpanding(false);
    m_canChange = [AControl](int AIndex) { return AControl->CanChangeTo(AIndex); };
}

// Leaves m_control null, so paintEvent() finds no sheets and uses just the standard tab colours.
TkvTabBar::TkvTabBar(QWidget* AParent, std::function<bool(int)> ACanChange)
    : QTabBar(AParent), m_canChange(std::move(ACanChange)) {
    setDrawBase(false);
    setExpanding(false);
}

void TkvTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor silver = QColor::fromRgb(TkvPageControl::LineColor);
    const QColor face = palette().color(QPalette::Button);
    // The bar's parent is the container, so the colour comes from whatever surrounds the
    // container, with white as the fallback.
    const QColor background = parentWidget() && parentWidget()->parentWidget()
                                  ? parentWidget()->parentWidget()->palette().color(QPalette::Window)
                                  : QColor(Qt::white);
    p.fillRect(rect(), background);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) continue;
        QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        // Unselected tabs start two pixels lower, which makes the selected one stand taller.
        if (!selected) r.adjust(0, 2, 0, 0);
        QColor fill = selected ? QColor::fromRgb(TkvPageControl::PageColor) : face;
        // A sheet's own colour replaces the fill of its tab whether selected or not.
        if (const TkvTabSheet* sheet = m_control ? m_control->Page(i) : nullptr;
            sheet && sheet->TabColor().isValid())
            fill = sheet->TabColor();
        p.fillRect(r.adjusted(0, 0, -1, selected ? 0 : -1), fill);
        // Silver where the standard flat look draws black; the active tab opens into its page.
        p.setPen(silver);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), selected ? r.bottomLeft() : r.bottomLeft() - QPoint(0, 1));
        p.drawLine(r.topRight(), selected ? r.bottomRight() : r.bottomRight() - QPoint(0, 1));
        p.setPen(isTabEnabled(i) ? palette().color(QPalette::WindowText)
                                 : palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
    }
}

void TkvTabBar::mousePressEvent(QMouseEvent* AEvent) {
    const int index = tabAt(AEvent->position().toPoint());
    // Swallowing the press keeps QTabBar from selecting the tab. Presses on the current tab, on
    // empty space or with other buttons need no question and go on.
    if (AEvent->button() == Qt::LeftButton && index >= 0 && index != currentIndex() && m_canChange &&
        !m_canChange(index))
        return;
    QTabBar::mousePressEvent(AEvent);
}

void TkvTabBar::keyPressEvent(QKeyEvent* AEvent) {
    int target = -1;
    if (AEvent->key() == Qt::Key_Left || AEvent->key() == Qt::Key_Right) {
        const int step = AEvent->key() == Qt::Key_Left ? -1 : 1;
        // Looks for the tab the arrow key will reach, so that the question names the right one: on
        // tab 0 with tab 1 disabled, Right asks about tab 2. With no such tab the target stays -1
        // and nothing is asked.
        for (int i = currentIndex() + step; i >= 0 && i < count(); i += step)
            if (isTabEnabled(i) && isTabVisible(i)) {
                target = i;
                break;
            }
    }
    if (target >= 0 && m_canChange && !m_canChange(target)) return;
    QTabBar::keyPressEvent(AEvent);
}

void TkvTabBar::wheelEvent(QWheelEvent* AEvent) {
    AEvent->ignore(); // the wheel never changes pages behind the user's back
}

// ---------------------------------------------------------------------------------------------

TkvPageControl::TkvPageControl(QWidget* AParent) : QTabWidget(AParent) {
    // Qt requires the tab bar to be replaced before any tab is added.
    setTabBar(new TkvTabBar(this));
    setDocumentMode(false);
    // The page passed on is null when the index is -1, as after the last page is removed, or when
    // the page is not a TkvTabSheet.
    connect(this, &QTabWidget::currentChanged, this, [this](int AIndex) { emit PageChanged(Page(AIndex)); });
}

TkvTabSheet* TkvPageControl::AddSheet(const QString& ACaption) {
    auto* sheet = new TkvTabSheet;
    // Adding the sheet gives it a parent, which owns it; before that, SetCaption() could not find
    // the control and its tab.
    addTab(sheet, ACaption);
    sheet->SetCaption(ACaption);
    return sheet;
}

TkvTabSheet* TkvPageControl::Page(int AIndex) const {
    return qobject_cast<TkvTabSheet*>(widget(AIndex));
}

bool TkvPageControl::CanChangeTo(int AIndex) {
    if (AIndex == currentIndex()) return true;
    // Starts as allowed, so a missing callback, or one that leaves the flag alone, permits the
    // change. Nothing is changed here.
    bool allow = true;
    if (OnPageChanging) OnPageChanging(this, Page(AIndex), allow);
    return allow;
}

bool TkvPageControl::SetActivePage(TkvTabSheet* ASheet) {
    const int index = indexOf(ASheet);
    return index >= 0 && SetActivePageIndex(index);
}

bool TkvPageControl::SetActivePageIndex(int AIndex) {
    // Also false for an index out of range. Asking for the page already active succeeds without
    // calling the callback.
    if (AIndex < 0 || AIndex >= count() || !CanChangeTo(AIndex)) return false;
    setCurrentIndex(AIndex);
    return true;
}

void TkvPageControl::SetHideTabs(bool AHide) {
    // paintEvent() uses this flag to let the page area fill the whole control instead of starting
    // at the tabs.
    m_hideTabs = AHide;
    tabBar()->setVisible(!AHide);
    if (AHide) {
        setFocusPolicy(Qt::NoFocus);
        tabBar()->setFocusPolicy(Qt::NoFocus);
    }
}

void TkvPageControl::tabInserted(int AIndex) {
    QTabWidget::tabInserted(AIndex);
    if (TkvTabSheet* sheet = Page(AIndex)) {
        // A sheet added through Qt's addTab() or insertTab() takes over the tab's text, unless it
        // already has a caption.
        if (sheet->Caption().isEmpty()) sheet->SetCaption(tabText(AIndex));
        setTabVisible(AIndex, sheet->TabVisible());
    }
}

void TkvPageControl::keyPressEvent(QKeyEvent* AEvent) {
    // Ctrl+Tab and Ctrl+Shift+Tab step through the pages, asking first.
    if ((AEvent->key() == Qt::Key_Tab || AEvent->key() == Qt::Key_Backtab) &&
        (AEvent->modifiers() & Qt::ControlModifier)) {
        const int step =
            (AEvent->key() == Qt::Key_Backtab || (AEvent->modifiers() & Qt::ShiftModifier)) ? -1 : 1;
        // Wraps at both ends: with three pages, stepping back from 0 gives (0 - 1 + 3) % 3 = 2.
        // The qMax avoids a division by zero when there are no pages.
        const int target = (currentIndex() + step + count()) % qMax(1, count());
        if (!CanChangeTo(target)) return;
    }
    QTabWidget::keyPressEvent(AEvent);
}

void TkvPageControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor background =
        parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    p.fillRect(rect(), background);
    QRect pane = rect();
    // The page area shares the bar's last pixel row: a bar at 0 with height 24 puts its top at 23.
    if (!m_hideTabs && tabBar()->isVisible()) pane.setTop(tabBar()->geometry().bottom());
    p.fillRect(pane, QColor::fromRgb(PageColor));
    p.setPen(QColor::fromRgb(LineColor));
    p.drawRect(pane.adjusted(0, 0, -1, -1));
    // The active tab joins its page: no line under it.
    if (!m_hideTabs && currentIndex() >= 0) {
        // tabRect() is relative to the bar, so it is moved into the control's coordinates.
        const QRect tab = tabBar()->tabRect(currentIndex()).translated(tabBar()->pos());
        p.setPen(QColor::fromRgb(PageColor));
        p.drawLine(tab.left() + 1, pane.top(), tab.right() - 1, pane.top());
    }
}

// ---------------------------------------------------------------------------------------------

TkvTabControl::TkvTabControl(QWidget* AParent) : QWidget(AParent) {
    m_bar = new TkvTabBar(this, [this](int AIndex) { return CanChangeTo(AIndex); });
    m_bar->setUsesScrollButtons(true);
    // With scroll buttons in use, long captions are scrolled to rather than shortened.
    m_bar->setElideMode(Qt::ElideNone);
    m_client = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_client, 1);
    // Keeps a layout placed in the client area off the one-pixel frame that paintEvent() draws.
    m_client->setContentsMargins(1, 1, 1, 1);
    setFocusProxy(m_bar);
    connect(m_bar, &QTabBar::currentChanged, this, &TkvTabControl::Change);
}

int TkvTabControl::AddTab(const QString& ACaption) {
    return m_bar->addTab(ACaption);
}

QStringList TkvTabControl::Tabs() const {
    QStringList captions;
    for (int i = 0; i < m_bar->count(); ++i)
        captions << m_bar->tabText(i);
    return captions;
}

void TkvTabControl::SetTabs(const QStringList& ACaptions) {
    // Silences the changes of current tab while the row is rebuilt, so listeners never see a
    // half-filled row. OnChanging is not asked.
    const QSignalBlocker quiet(m_bar);
    while (m_bar->count() > 0)
        m_bar->removeTab(m_bar->count() - 1);
    for (const QString& caption : ACaptions)
        m_bar->addTab(caption);
    // Sent by the control, not the blocked bar, so it gets through: one signal for the whole
    // rebuild, with -1 if the list is empty.
    emit Change(m_bar->currentIndex());
}

bool TkvTabControl::CanChangeTo(int AIndex) {
    if (AIndex == m_bar->currentIndex()) return true;
    bool allow = true;
    if (OnChanging) OnChanging(this, AIndex, allow);
    return allow;
}

bool TkvTabControl::SetTabIndex(int AIndex) {
    if (AIndex < 0 || AIndex >= m_bar->count() || !CanChangeTo(AIndex)) return false;
    m_bar->setCurrentIndex(AIndex);
    return true;
}

void TkvTabControl::SetHideTabs(bool AHide) {
    m_hideTabs = AHide;
    m_bar->setVisible(!AHide);
}

void TkvTabControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor background =
        parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    p.fillRect(rect(), background);
    QRect pane = rect();
    if (!m_hideTabs) pane.setTop(m_bar->geometry().bottom());
    p.fillRect(pane, QColor::fromRgb(TkvPageControl::PageColor));
    p.setPen(QColor::fromRgb(TkvPageControl::LineColor));
    p.drawRect(pane.adjusted(0, 0, -1, -1));
    if (!m_hideTabs && m_bar->currentIndex() >= 0) {
        const QRect tab = m_bar->tabRect(m_bar->currentIndex()).translated(m_bar->pos());
        p.setPen(QColor::fromRgb(TkvPageControl::PageColor));
        p.drawLine(tab.left() + 1, pane.top(), tab.right() - 1, pane.top());
    }
}

// The right line lies one pixel inside the border: a rectangle from 0 with width 100 has right()
// 99, so it is drawn at 98. It starts a row lower than the caption line, and save and restore keep
// the caller's pen.
void PaintSilverFrame(QPainter& APainter, const QRect& ARect, bool ARightLine, bool ACaptionLine) {
    APainter.save();
    APainter.setPen(QColor::fromRgb(TkvPageControl::LineColor));
    if (ARightLine) APainter.drawLine(ARect.right() - 1, ARect.top() + 1, ARect.right() - 1, ARect.bottom());
    if (ACaptionLine) APainter.drawLine(ARect.left(), ARect.top(), ARect.right(), ARect.top());
    APainter.restore();
}

} // namespace kv
