#include "shell/kvAutoHideDock.h"

#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
constexpr int kTabWidth = 22;
constexpr int kTabGap = 4;
constexpr int kSlideMs = 120;
} // namespace

// ------------------------------------------------------------------------------- side tabs

TkvSideTabStrip::TkvSideTabStrip(TkvAutoHideDock* ADock, QWidget* AParent) : QWidget(AParent), m_dock(ADock) {
    setObjectName(QStringLiteral("AutoHideTabs"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
}

QList<QPair<QDockWidget*, QRect>> TkvSideTabStrip::Tabs() const {
    QList<QPair<QDockWidget*, QRect>> tabs;
    int y = kTabGap;
    for (QDockWidget* panel : m_dock->OfferedPanels()) {
        const int length = fontMetrics().horizontalAdvance(panel->windowTitle().trimmed()) + 20;
        tabs.append({panel, QRect(0, y, kTabWidth, length)});
        y += length + kTabGap;
    }
    return tabs;
}

QSize TkvSideTabStrip::sizeHint() const {
    return QSize(kTabWidth, 100);
}

void TkvSideTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const auto& [panel, rect] : Tabs()) {
        const bool shown = m_dock->ShownPanel() == panel;
        p.fillRect(rect, shown ? palette().color(QPalette::Highlight).lighter(170)
                               : palette().color(QPalette::Button));
        p.setPen(QColor(0xC0, 0xC0, 0xC0)); // the silver lines of the flat look
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.save();
        p.translate(rect.left(), rect.bottom());
        p.rotate(-90); // read from bottom to top, as side tabs are
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(QRect(0, 0, rect.height(), rect.width()), Qt::AlignCenter, panel->windowTitle().trimmed());
        p.restore();
    }
}

void TkvSideTabStrip::mousePressEvent(QMouseEvent* AEvent) {
    for (const auto& [panel, rect] : Tabs())
        if (rect.contains(AEvent->position().toPoint())) {
            if (m_dock->ShownPanel() == panel)
                m_dock->SlideBack();
            else
                m_dock->ActivatePanel(panel);
            if (QDockWidget* shown = m_dock->ShownPanel(); shown && shown->widget())
                shown->widget()->setFocus(Qt::MouseFocusReason); // the panel is the active control now
            update();
            return;
        }
    QWidget::mousePressEvent(AEvent);
}

// ------------------------------------------------------------------------------- auto-hide

TkvAutoHideDock::TkvAutoHideDock(QMainWindow* AWindow, const QList<QDockWidget*>& APanels)
    : QObject(AWindow), m_window(AWindow), m_panels(APanels) {
    setObjectName(QStringLiteral("AutoHideDock"));
    auto* bar = new QToolBar(QStringLiteral("Panels"), AWindow);
    bar->setObjectName(QStringLiteral("tbxAutoHide"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    bar->setContentsMargins(0, 0, 0, 0);
    m_strip = new TkvSideTabStrip(this, bar);
    bar->addWidget(m_strip);
    AWindow->addToolBar(Qt::LeftToolBarArea, bar);
    bar->hide();
    m_stripBar = bar;

    auto* overlay = new QFrame(AWindow);
    overlay->setObjectName(QStringLiteral("AutoHideOverlay"));
    overlay->setFrameShape(QFrame::Box);
    overlay->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(1, 1, 1, 1);
    // The overlay must narrow down to nothing while it slides: held at its content's minimum
    // width it would stand still over the work area until the slide ends.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    overlay->hide();
    m_overlay = overlay;
    m_slide = new QPropertyAnimation(m_overlay, "geometry", this);
    m_slide->setDuration(kSlideMs);
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown) PutAway();
    });

    for (QDockWidget* panel : m_panels)
        panel->setTitleBarWidget(MakeTitleBar(panel));
    connect(qApp, &QApplication::focusChanged, this, &TkvAutoHideDock::FocusChanged);
    AWindow->installEventFilter(this);
    // Clicks on controls that take no focus (tool bar buttons, an MDI form's frame) are seen here.
    qApp->installEventFilter(this);
}

QWidget* TkvAutoHideDock::MakeTitleBar(QDockWidget* APanel) {
    auto* bar = new QWidget(APanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 2, 2);
    row->addWidget(new QLabel(APanel->windowTitle(), bar), 1);
    auto* pin = new QToolButton(bar);
    pin->setObjectName(QStringLiteral("btnAutoHide"));
    pin->setAutoRaise(true);
    pin->setCheckable(true);
    pin->setIcon(bar->style()->standardIcon(QStyle::SP_TitleBarShadeButton));
    pin->setToolTip(QStringLiteral("Auto Hide"));
    // Later: the click must end before the panel changes its parent.
    connect(pin, &QToolButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { SetAutoHide(!m_autoHide); }); });
    row->addWidget(pin);
    return bar;
}

void TkvAutoHideDock::UpdatePins() {
    for (QDockWidget* panel : m_panels)
        if (auto* pin = panel->findChild<QToolButton*>(QStringLiteral("btnAutoHide"))) {
            const QSignalBlocker block(pin);
            pin->setChecked(m_autoHide);
            pin->setIcon(pin->style()->standardIcon(m_autoHide ? QStyle::SP_TitleBarUnshadeButton
                                                               : QStyle::SP_TitleBarShadeButton));
        }
}

QList<QDockWidget*> TkvAutoHideDock::OfferedPanels() const {
    QList<QDockWidget*> offered;
    for (QDockWidget* panel : m_panels)
        if (!m_hidden.contains(panel)) offered << panel;
    return offered;
}

bool TkvAutoHideDock::IsPanelOffered(QDockWidget* APanel) const {
    return m_panels.contains(APanel) && !m_hidden.contains(APanel);
}

void TkvAutoHideDock::SetPanelOffered(QDockWidget* APanel, bool AOffered) {
    if (!m_panels.contains(APanel)) return;
    m_hidden.removeAll(APanel);
    if (!AOffered) m_hidden << APanel;
    if (!m_autoHide) {
        APanel->setVisible(AOffered);
    } else if (!AOffered && m_shown == APanel) {
        SlideBack();
    }
    m_strip->updateGeometry();
    m_strip->update();
}

void TkvAutoHideDock::SetAutoHide(bool AOn) {
    if (AOn == m_autoHide) return;
    m_slide->stop();
    m_shown = nullptr;
    m_overlay->hide();
    m_autoHide = AOn;
    if (AOn) {
        for (QDockWidget* panel : m_panels) {
            // Docked, a panel keeps a width of its own; slid in, it fills the overlay's width
            // instead of running past its right edge.
            m_dockedMinimumWidths[panel] = panel->minimumWidth();
            panel->setMinimumWidth(0);
            m_window->removeDockWidget(panel);
            m_overlay->layout()->addWidget(panel);
            panel->hide();
        }
        m_stripBar->show();
    } else {
        QDockWidget* first = nullptr;
        for (QDockWidget* panel : m_panels) {
            m_overlay->layout()->removeWidget(panel);
            panel->setMinimumWidth(m_dockedMinimumWidths.value(panel, panel->minimumWidth()));
            panel->setParent(m_window);
            m_window->addDockWidget(Qt::LeftDockWidgetArea, panel);
            if (first)
                m_window->tabifyDockWidget(first, panel);
            else
                first = panel;
            panel->setVisible(IsPanelOffered(panel));
        }
        const QList<QDockWidget*> offered = OfferedPanels();
        if (!offered.isEmpty()) offered.first()->raise();
        m_stripBar->hide();
    }
    UpdatePins();
    m_strip->update();
    emit AutoHideChanged(AOn);
}

void TkvAutoHideDock::ActivatePanel(QDockWidget* APanel) {
    if (!IsPanelOffered(APanel)) return;
    if (!m_autoHide) {
        APanel->show();
        APanel->raise();
        return;
    }
    if (m_shown == APanel && m_overlay->isVisible()) return;
    m_workArea = m_window->centralWidget();
    for (QDockWidget* panel : m_panels)
        panel->setVisible(panel == APanel);
    const bool sliding = !m_overlay->isVisible();
    m_shown = APanel;
    m_slide->stop();
    if (sliding) PlaceOverlay(0);
    m_overlay->show();
    m_overlay->raise();
    QRect target = m_overlay->geometry();
    target.setWidth(SlidingSize);
    m_slide->setStartValue(m_overlay->geometry());
    m_slide->setEndValue(target);
    m_slide->start();
    m_strip->update();
}

void TkvAutoHideDock::SlideBack(bool AAnimated) {
    if (!m_autoHide) return;
    if (!AAnimated) {
        // Whatever is shown or still sliding goes at once.
        m_shown = nullptr;
        m_slide->stop();
        if (m_overlay->isVisible()) PutAway();
        m_strip->update();
        return;
    }
    if (!m_shown) return;
    // The panel slides out with the overlay and goes when the slide ends: hidden at once it
    // would leave an empty frame sliding over the work area.
    m_shown = nullptr;
    m_slide->stop();
    QRect target = m_overlay->geometry();
    target.setWidth(0);
    m_slide->setStartValue(m_overlay->geometry());
    m_slide->setEndValue(target);
    m_slide->start();
    m_strip->update();
}

void TkvAutoHideDock::PutAway() {
    m_overlay->hide();
    for (QDockWidget* panel : m_panels)
        panel->hide();
}

void TkvAutoHideDock::PlaceOverlay(int AWidth) {
    // The work area as it is now: right after the panels left their dock area the window's
    // layout has not run yet, and the work area would still start right of the old dock.
    if (m_window->layout()) m_window->layout()->activate();
    QWidget* work = m_window->centralWidget();
    const QRect area = work ? work->geometry() : m_window->rect();
    m_overlay->setGeometry(area.left(), area.top(), AWidth, area.height());
}

bool TkvAutoHideDock::InOverlay(QWidget* AWidget) const {
    for (QWidget* w = AWidget; w; w = w->parentWidget())
        if (w == m_overlay || w == m_stripBar) return true;
    return false;
}

void TkvAutoHideDock::FocusChanged(QWidget* AOld, QWidget* ANew) {
    // Another control of the window became the active one: the shown panel slides back.
    if (!m_shown || !ANew || InOverlay(ANew) || !InOverlay(AOld)) return;
    if (ANew->window() != m_window) return; // a dialog opened from the panel keeps it
    SlideBack();
}

bool TkvAutoHideDock::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The overlay follows the work area wherever it goes: the window resized, or a tool bar shown
    // or hidden beside the work area (the application's filter sees the work area's events). The
    // work area is the one the panel slid in over: asked of the window here, it may be half gone.
    const QEvent::Type type = AEvent->type();
    const bool workAreaMoved =
        (AWatched == m_window && type == QEvent::Resize) ||
        (m_workArea && AWatched == m_workArea.data() && (type == QEvent::Move || type == QEvent::Resize));
    if (workAreaMoved && m_overlay->isVisible()) {
        m_slide->stop();
        // A stopped slide never finishes: a panel on its way back goes now, not left standing.
        if (m_shown)
            PlaceOverlay(SlidingSize);
        else
            PutAway();
    }
    if (AEvent->type() == QEvent::MouseButtonPress && m_shown && AWatched->isWidgetType()) {
        // A press in the work area beside the panel (an MDI form, its tool bar) sends it back.
        auto* target = static_cast<QWidget*>(AWatched);
        QWidget* work = m_window->centralWidget();
        if (work && !InOverlay(target) && (target == work || work->isAncestorOf(target))) SlideBack();
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace kv
