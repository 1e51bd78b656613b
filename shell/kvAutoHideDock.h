#pragma once
// Auto-hide of the main window's left dock panels (the start and report panels). Docked, each
// panel's caption carries a pin button that turns auto-hide on. Auto-hidden, the panels leave
// the dock area and a strip of side tabs at the window's left edge names them; a click on a tab
// slides that panel in over the work area (at the container's width), and it slides back when
// the focus moves on to another control, when another panel's tab is chosen, or when an MDI
// form activates (HideAutoHidePanels). The pin in the slid-in panel docks the panels again.
#include <QDockWidget>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QMainWindow;
class QPropertyAnimation;

namespace kv {

class TkvAutoHideDock;

// The side tabs: one per offered panel, the caption written upwards.
class TkvSideTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TkvSideTabStrip(TkvAutoHideDock* ADock, QWidget* AParent);
    // The tab rectangles, top to bottom, of the offered panels (in the strip's coordinates).
    QList<QPair<QDockWidget*, QRect>> Tabs() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    TkvAutoHideDock* m_dock;
};

class TkvAutoHideDock : public QObject {
    Q_OBJECT
public:
    static constexpr int SlidingSize = 330;

    TkvAutoHideDock(QMainWindow* AWindow, const QList<QDockWidget*>& APanels);

    bool IsAutoHide() const { return m_autoHide; }
    // Docks the panels again (false) or takes them out of the dock area (true).
    void SetAutoHide(bool AOn);
    // Whether a panel is offered at all (the start panel by the user's choice); a panel not
    // offered is hidden docked and has no tab.
    void SetPanelOffered(QDockWidget* APanel, bool AOffered);
    bool IsPanelOffered(QDockWidget* APanel) const;
    QList<QDockWidget*> Panels() const { return m_panels; }
    QList<QDockWidget*> OfferedPanels() const;

    // Shows a panel: docked, raised among the tabs; auto-hidden, slid in.
    void ActivatePanel(QDockWidget* APanel);
    // The slid-in panel slides back (nothing when none is shown); not animated, it and a panel
    // still sliding go at once (an activating form takes the work area).
    void SlideBack(bool AAnimated = true);
    // The panel slid in now; nullptr when none.
    QDockWidget* ShownPanel() const { return m_shown; }
    TkvSideTabStrip* Strip() const { return m_strip; }
    QWidget* Overlay() const { return m_overlay; }

signals:
    void AutoHideChanged(bool AOn);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FocusChanged(QWidget* AOld, QWidget* ANew);
    bool InOverlay(QWidget* AWidget) const;
    void PlaceOverlay(int AWidth);
    void PutAway();
    QWidget* MakeTitleBar(QDockWidget* APanel);
    void UpdatePins();

    QMainWindow* m_window;
    QList<QDockWidget*> m_panels;
    QList<QDockWidget*> m_hidden; // panels not offered
    QHash<QDockWidget*, int> m_dockedMinimumWidths;
    TkvSideTabStrip* m_strip;
    QWidget* m_stripBar;
    QWidget* m_overlay;
    QPropertyAnimation* m_slide;
    QPointer<QDockWidget> m_shown;
    QPointer<QWidget> m_workArea; // what the panel slides in over
    bool m_autoHide = false;
};

} // namespace kv
