#pragma once
// The page control and its tab sheets: tabs with a colour of their own, the ultra-flat look
// (white pages, silver instead of black frame lines), tabs that can be hidden (the control
// then never takes the focus again), and a page-changing event that can refuse the change
// (containers keep the user on a page with unsaved changes).
#include <functional>
#include <QColor>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

namespace kv {

class TkvPageControl;

class TkvTabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(QVariant Tag MEMBER Tag)

public:
    explicit TkvTabSheet(QWidget* AParent = nullptr);
    // No colour of its own (the program's clDefault): an invalid colour.
    QColor TabColor() const { return m_tabColor; }
    void SetTabColor(const QColor& AColor);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& ACaption);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool AVisible);
    QVariant Tag;
    TkvPageControl* PageControl() const;
    int PageIndex() const;

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    QColor m_tabColor;
    QString m_caption;
    bool m_tabVisible = true;
};

// The tab bar of the page and tab controls: paints the ultra-flat tabs (a page control's sheets
// may colour theirs) and asks before changing.
class TkvTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TkvTabBar(TkvPageControl* AControl);
    // A bar of another control; ACanChange answers whether the tab may change to an index.
    TkvTabBar(QWidget* AParent, std::function<bool(int)> ACanChange);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    TkvPageControl* m_control = nullptr;
    std::function<bool(int)> m_canChange;
};

class TkvPageControl : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)
    Q_PROPERTY(bool HideTabs READ HideTabs WRITE SetHideTabs)

public:
    static constexpr QRgb PageColor = 0xFFFFFF;
    static constexpr QRgb LineColor = 0xC0C0C0; // silver where the standard look draws black

    explicit TkvPageControl(QWidget* AParent = nullptr);

    // A new sheet at the end (owned by the control).
    TkvTabSheet* AddSheet(const QString& ACaption);
    int PageCount() const { return count(); }
    TkvTabSheet* Page(int AIndex) const;
    TkvTabSheet* ActivePage() const { return Page(currentIndex()); }
    int ActivePageIndex() const { return currentIndex(); }
    // Changes go through the page-changing event; false when it refused.
    bool SetActivePage(TkvTabSheet* ASheet);
    bool SetActivePageIndex(int AIndex);

    // Hiding the tabs also makes the control unfocusable for good.
    bool HideTabs() const { return m_hideTabs; }
    void SetHideTabs(bool AHide);

    // Before the active page changes; clear AAllow to stay.
    std::function<void(TkvPageControl* ASender, TkvTabSheet* ANewPage, bool& AAllow)> OnPageChanging;
    // Whether the page may change to AIndex (asks OnPageChanging).
    bool CanChangeTo(int AIndex);

signals:
    // After the active page changed.
    void PageChanged(kv::TkvTabSheet* APage);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void tabInserted(int AIndex) override;

private:
    bool m_hideTabs = false;
};

// The tab control: a row of tabs over a client area that stays the same for every tab (the
// owner shows what the chosen tab stands for). Tabs that do not fit scroll with the two
// scroll buttons: one row, never several.
class TkvTabControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(QStringList Tabs READ Tabs WRITE SetTabs)
    Q_PROPERTY(bool HideTabs READ HideTabs WRITE SetHideTabs)
    Q_PROPERTY(bool MultiLine MEMBER MultiLine)

public:
    explicit TkvTabControl(QWidget* AParent = nullptr);

    TkvTabBar* TabBar() const { return m_bar; }
    // Where the owner places its controls.
    QWidget* ClientArea() const { return m_client; }

    int AddTab(const QString& ACaption);
    int TabCount() const { return m_bar->count(); }
    QStringList Tabs() const;
    void SetTabs(const QStringList& ACaptions);
    int TabIndex() const { return m_bar->currentIndex(); }
    // Changes go through OnChanging; false when it refused.
    bool SetTabIndex(int AIndex);
    bool HideTabs() const { return m_hideTabs; }
    void SetHideTabs(bool AHide);
    // Kept for stored forms: the tabs always stay in one row.
    bool MultiLine = false;

    // Before the tab changes; clear AAllow to stay.
    std::function<void(TkvTabControl* ASender, int ANewIndex, bool& AAllow)> OnChanging;
    bool CanChangeTo(int AIndex);

signals:
    // After the chosen tab changed.
    void Change(int AIndex);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TkvTabBar* m_bar;
    QWidget* m_client;
    bool m_hideTabs = false;
};

// Draws the silver lines of the flat look around a docked panel: a line inside the right
// border, under the caption, and around the active tab of a tabbed dock.
void PaintSilverFrame(QPainter& APainter, const QRect& ARect, bool ARightLine, bool ACaptionLine);

} // namespace kv
