#pragma once
// The Gantt panel: the rows of a dataset laid out as events per resource on a time scale. A top
// bar chooses the view (time line, day, week, month), the time line's zoom and whether the date
// navigator and the resource list show; the period of the loaded events stands at its right.
// The side pages (the resource list and an optional side sheet of the owner) and the date
// navigator sit right of the scheduler. The owner answers through hooks: it locates its records,
// edits them, gives a side sheet and the date to centre on, and looks styles up.
#include "controls/gantt/kvGanttScheduler.h"

#include <functional>
#include <QSet>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSlider;

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvCheckListBox;
class TkvPageControl;
class TkvTabSheet;

struct TkvGanttHooks {
    // A control for the side sheet (nullptr: no side sheet) and the sheet's caption.
    std::function<QWidget*(QWidget* AParent)> CreateSidePanel;
    std::function<QString()> SidePanelCaption;
    // Told the period shown, when there is a side sheet.
    std::function<void(const QDateTime& AStart, const QDateTime& AFinish)> PeriodChanged;
    // The user selected the event of a record key.
    std::function<void(const QVariant& AKey)> EventSelected;
    // Enter in the scheduler; a double click on an event (after it was selected).
    std::function<void()> EnterPressed;
    std::function<void(const QVariant& AKey)> EventDoubleClicked;
    // The style of a style code (a TkvStyle), nullptr when unknown.
    std::function<QObject*(const QString& ACode)> Style;
    // The date the loaded events centre on; not set or invalid: now.
    std::function<QDateTime()> CenterDate;
    // The picture of events whose record has documents.
    QIcon DocumentsImage;
};

class TkvGanttPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int TimeLineZoom READ TimeLineZoom WRITE SetTimeLineZoom)
    Q_PROPERTY(int ViewType READ ViewType WRITE SetViewType)
    Q_PROPERTY(bool ShowCalendar READ ShowCalendar WRITE SetShowCalendar)
    Q_PROPERTY(bool ShowControlBox READ ShowControlBox WRITE SetShowControlBox)
    Q_PROPERTY(int DateNavigatorWidth READ DateNavigatorWidth WRITE SetDateNavigatorWidth)
    Q_PROPERTY(int DateNavigatorHeight READ DateNavigatorHeight WRITE SetDateNavigatorHeight)

public:
    // The columns every Gantt dataset has; AllDayEvent, DMSCount and "FS__" may be added.
    static const QStringList& RequiredColumns();
    // The colours of odd and even resources ($BBGGRR).
    static constexpr quint32 kOddResourceColor = 0xF7EAD9;
    static constexpr quint32 kEvenResourceColor = 0xF1DCC0;

    // AHiddenViews: the views (1 time line, 2 day, 3 week) the owner does not offer.
    TkvGanttPanel(TkvGanttHooks AHooks, const QSet<int>& AHiddenViews, QWidget* AParent = nullptr);
    ~TkvGanttPanel() override;

    // Rebuilds resources and events from the rows of ADataSet (read without moving its cursor).
    // A dataset lacking required columns loads nothing: false, with the reason in AError.
    bool LoadEvents(kvdata::DataSet* ADataSet, QString* AError = nullptr);
    // Shows and selects the event of a key (no selection report); false when none has it.
    bool LocateEvent(const QVariant& AKey);
    // The keys of the selected events as SQL literals joined by ",": numbers as they are, texts
    // quoted; empty without a selection.
    QString GetSelectedKeys() const;

    int TimeLineZoom() const;
    void SetTimeLineZoom(int AValue);
    int ViewType() const;
    // A view the owner hides is ignored.
    void SetViewType(int AValue);
    bool ShowCalendar() const;
    void SetShowCalendar(bool AValue);
    bool ShowControlBox() const;
    void SetShowControlBox(bool AValue);
    int DateNavigatorWidth() const;
    void SetDateNavigatorWidth(int AValue);
    int DateNavigatorHeight() const;
    void SetDateNavigatorHeight(int AValue);

    TkvGanttScheduler* Scheduler() const { return m_scheduler; }
    QComboBox* ViewCombo() const { return m_viewCombo; }
    QSlider* ZoomBar() const { return m_zoomBar; }
    QCheckBox* CalendarCheck() const { return m_calendarCheck; }
    QCheckBox* ResourcesCheck() const { return m_resourcesCheck; }
    QCalendarWidget* DateNavigator() const { return m_navigator; }
    TkvCheckListBox* ResourceList() const { return m_resources; }
    TkvPageControl* SidePages() const { return m_sidePages; }
    QWidget* ControlBox() const { return m_controlBox; }
    QString PeriodText() const;
    bool HasSidePanel() const { return m_hasSidePanel; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BuildTopPanel(const QSet<int>& AHiddenViews);
    // Fills resources and events; AClosest: the key of the event starting closest to the centre.
    bool FillEvents(kvdata::DataSet* ADataSet, QString* AError, QVariant& AClosest);
    void PlaceRightControls();
    void ViewChosen();
    void ApplyZoom();
    void UpdateSidePanel();
    void ApplyResourceChecks();
    void SchedulerSelectionChanged();
    void NavigatorDateChanged();

    TkvGanttHooks m_hooks;
    TkvGanttScheduler* m_scheduler = nullptr;
    QWidget* m_topPanel = nullptr;
    QSlider* m_zoomBar = nullptr;
    QLabel* m_calendarLabel = nullptr;
    QCheckBox* m_calendarCheck = nullptr;
    QCheckBox* m_resourcesCheck = nullptr;
    QLabel* m_resourcesLabel = nullptr;
    QLabel* m_showLabel = nullptr;
    QComboBox* m_viewCombo = nullptr;
    QLabel* m_dashLabel = nullptr;
    QLabel* m_periodStart = nullptr;
    QLabel* m_periodEnd = nullptr;
    QFrame* m_periodBevel = nullptr;
    TkvCheckListBox* m_resources = nullptr;
    TkvPageControl* m_sidePages = nullptr;
    TkvTabSheet* m_resourcesSheet = nullptr;
    TkvTabSheet* m_sideSheet = nullptr;
    QWidget* m_controlBox = nullptr;
    QCalendarWidget* m_navigator = nullptr;
    bool m_hasSidePanel = false;
    int m_navigatorHeight = 0; // stored for the navigator's next showing; 0: none
    int m_navigatorWidth = 0;
    bool m_selectionSuspended = false;
    QDateTime m_periodFrom, m_periodTill;
};

} // namespace kv
