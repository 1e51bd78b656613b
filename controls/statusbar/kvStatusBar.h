#pragma once
// The status bar of the main window: one widget that paints all its panels itself (text with
// end or path ellipsis, lock keys, date and time on a shared timer, LEDs, segmented progress
// with a percentage, owner-drawn panels), at most 128 of them, with per-panel hints, pop-up
// menus and mouse events, a simple (single-text) mode and a size grip.
#include "controls/statusbar/kvStatusPanel.h"

#include <functional>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QSizeGrip;
class QTimer;

namespace kv {

class TkvStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
    Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE SetSizeGrip)
    Q_PROPERTY(bool UseSystemFont READ UseSystemFont WRITE SetUseSystemFont)
    Q_PROPERTY(bool AutoHint MEMBER AutoHint)

public:
    static constexpr int MaxParts = 128;
    static constexpr int DefaultHeight = 19;
    static constexpr int GripWidth = 20;
    // Timer intervals: with a time or date-time panel, and with date panels only.
    static constexpr int TimeInterval = 1000;
    static constexpr int DateInterval = 100000;

    explicit TkvStatusBar(QWidget* AParent = nullptr);
    ~TkvStatusBar() override;

    TkvStatusPanel* AddPanel();
    void RemovePanel(TkvStatusPanel* APanel);
    int PanelCount() const { return int(m_panels.size()); }
    TkvStatusPanel* Panel(int AIndex) const { return m_panels.value(AIndex); }
    const QList<TkvStatusPanel*>& Panels() const { return m_panels; }
    // The part of panel AIndex (empty beyond the 128th): running sums of the widths, the last
    // panel reaching the right edge.
    QRect PanelRect(int AIndex) const;
    // The panel whose part holds APoint, or nullptr.
    TkvStatusPanel* PanelAt(const QPoint& APoint) const;

    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool AValue);
    QString SimpleText() const { return m_simpleText; }
    void SetSimpleText(const QString& AValue);
    bool SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool AValue);
    bool UseSystemFont() const { return m_useSystemFont; }
    void SetUseSystemFont(bool AValue);
    bool AutoHint = false;
    // Images of the panels (ImageIndex).
    QList<QPixmap> Images;

    // Owner-drawn panels.
    std::function<void(TkvStatusBar* ABar, TkvStatusPanel* APanel, const QRect& ARect)> OnDrawPanel;
    // Hints of actions: without a handler they go to SimpleText (simple mode or no panels) or
    // to the first panel's text.
    std::function<void(const QString& AHint)> OnHint;
    void ShowActionHint(const QString& AHint);
    // The hint for APanel by its hint type (the bar's own hint without a panel).
    QString HintFor(const TkvStatusPanel* APanel) const;

    // The clock of date and time panels (replaceable for tests).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // The timer interval in force, 0 without date or time panels.
    int TimerInterval() const;
    // One timer tick: date panels repaint when the date changed, time panels always.
    void Tick();

    QSize sizeHint() const override;

signals:
    void Clicked();
    void DoubleClicked();

protected:
    // Paints APanel into its part ARect.
    virtual void DrawPanel(QPainter& APainter, TkvStatusPanel* APanel, const QRect& ARect);
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    friend class TkvStatusPanel;
    void StyleChanged(TkvStatusPanel* APanel, TkvStatusPanel::TStatusPanelStyle AOld,
                      TkvStatusPanel::TStatusPanelStyle ANew);
    void PanelGone(TkvStatusPanel* APanel);
    void PanelJoinedTimer(TkvStatusPanel::TStatusPanelStyle AStyle);
    void PanelLeftTimer();
    void PlaceGrip();
    void DrawText(QPainter& APainter, TkvStatusPanel* APanel, const QRect& ARect);
    void DrawProgress(QPainter& APainter, TkvStatusPanel* APanel, const QRect& ARect);
    QFont PanelFont(const TkvStatusPanel* APanel) const;
    QPoint PanelPoint(const QPoint& ABarPoint, TkvStatusPanel* APanel) const;

    QList<TkvStatusPanel*> m_panels;
    QList<TkvStatusPanel*> m_timed;
    QTimer* m_timer = nullptr;
    QDate m_timerDate;
    bool m_simplePanel = false;
    QString m_simpleText;
    bool m_sizeGrip = true;
    bool m_useSystemFont = true;
    QSizeGrip* m_grip = nullptr;
    TkvStatusPanel* m_current = nullptr;
};

} // namespace kv
