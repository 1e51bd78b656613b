#pragma once
// The scheduler of the Gantt panel: resources as rows on a horizontal time scale and their events
// as bars, laid out in lanes so that overlapping events of one resource stay readable. Four
// views: the time line over the whole period on a zoomable scale, and a day, a week and a month
// around the current date. The scene is a QGraphicsScene of one item per shown event; the
// resource captions and the time ruler sit in the view's margins and follow its scrolling.
#include <QColor>
#include <QDateTime>
#include <QGraphicsView>
#include <QIcon>
#include <QList>
#include <QVariant>
#include <QVector>

namespace kv {

struct TkvGanttResource {
    QVariant ID;
    QString Caption;
    QColor Color;
    bool Visible = true;
};

struct TkvGanttEvent {
    QString Caption;
    int Resource = 0; // index into the resources
    bool AllDay = false;
    QDateTime Start, Finish;
    QVariant ID;       // the record key
    bool DMS = false;  // the record has documents: the event shows the documents image
    QColor LabelColor; // invalid: the default bar colour
    QColor TextColor;  // invalid: the default text colour
    bool BoldFont = false;
};

enum class TkvGanttView { TimeGrid = 1, Day = 2, Week = 3, Month = 4 };
enum class TkvGanttUnit { Hour, Day, Week, Month };

class TkvGanttScheduler : public QGraphicsView {
    Q_OBJECT
public:
    explicit TkvGanttScheduler(QWidget* AParent = nullptr);
    ~TkvGanttScheduler() override;

    // ---- Resources and events. Changes between BeginUpdate and EndUpdate lay the scene out once.
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int AddResource(const TkvGanttResource& AResource);
    int AddEvent(const TkvGanttEvent& AEvent);
    int ResourceCount() const { return int(m_resources.size()); }
    const TkvGanttResource& Resource(int AIndex) const { return m_resources[AIndex]; }
    int EventCount() const { return int(m_events.size()); }
    const TkvGanttEvent& Event(int AIndex) const { return m_events[AIndex]; }
    void SetResourceVisible(int AIndex, bool AVisible);
    // The event whose ID equals AID; -1 when none.
    int FindEvent(const QVariant& AID) const;

    // ---- Views and scales.
    TkvGanttView View() const { return m_view; }
    void SetView(TkvGanttView AView);
    // The time line's scale: major unit, width of one minor unit (an hour under a day, else a
    // day) in pixels, and the time step in minutes.
    void SetTimeGridScale(TkvGanttUnit AMajorUnit, int AMinorUnitWidth, int ATimeStep);
    TkvGanttUnit MajorUnit() const { return m_majorUnit; }
    int MinorUnitWidth() const { return m_minorWidth; }
    int TimeStep() const { return m_timeStep; }
    // The current date: the day, week or month the other views show; the time line scrolls to it.
    QDate Date() const { return m_date; }
    void GotoDate(const QDate& ADate);
    // The time range the scene covers in the current view.
    QDateTime RangeStart() const { return m_rangeStart; }
    QDateTime RangeFinish() const { return m_rangeFinish; }
    void SetEventHeight(int AHeight);
    // The picture of events whose record has documents.
    void SetDocumentsImage(const QIcon& AIcon);

    // ---- Selection, in the order the events were selected.
    QList<int> SelectedEvents() const { return m_selected; }
    void SelectEvent(int AIndex, bool AExclusive = true);
    void ClearSelection();
    // Shows the event: another day, week or month when it lies outside, then scrolls to it.
    void MakeEventVisible(int AIndex);
    // The event's bar in viewport coordinates; empty when the event is not shown.
    QRect EventRect(int AIndex) const;
    // The event under a viewport point; -1 for none.
    int EventAt(const QPoint& APos) const;
    // The resource row at a viewport height; -1 for none.
    int ResourceAt(int AY) const;

signals:
    void SelectionChanged();
    void EventDoubleClicked(int AIndex);
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void drawBackground(QPainter* APainter, const QRectF& ARect) override;
    // Hints are made when asked for, not one per event up front.
    bool viewportEvent(QEvent* AEvent) override;

private:
    class EventItem;
    class Ruler;
    class ResourceHeader;
    friend class EventItem;
    friend class Ruler;
    friend class ResourceHeader;

    // Rebuilds the scene: range, scale, rows and lanes, items.
    void Relayout();
    void ComputeRange();
    double XOf(const QDateTime& ATime) const;
    QDateTime TimeOfX(double AX) const;
    TkvGanttUnit MinorUnit() const;
    TkvGanttUnit ShownMajorUnit() const;
    void UpdateItem(int AIndex);

    QVector<TkvGanttResource> m_resources;
    QVector<TkvGanttEvent> m_events;
    QVector<EventItem*> m_items; // per event; nullptr when not shown
    QList<int> m_selected;
    // Per resource: top and height of its row in the scene; -1 when hidden.
    QVector<int> m_rowTop, m_rowHeight;
    int m_updates = 0;
    TkvGanttView m_view = TkvGanttView::TimeGrid;
    TkvGanttUnit m_majorUnit = TkvGanttUnit::Month;
    int m_minorWidth = 32;
    int m_timeStep = 5;
    int m_eventHeight = 15;
    QDate m_date;
    QDateTime m_rangeStart, m_rangeFinish;
    double m_secsPerPixel = 3600;
    QIcon m_documentsImage;
    Ruler* m_ruler = nullptr;
    ResourceHeader* m_header = nullptr;
};

} // namespace kv
