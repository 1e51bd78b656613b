/*
 * Draws events as bars in one row per resource over a time scale, and turns clicks and keys into
 * selection signals. Resources and events are held in two lists and known by their index there.
 * Relayout is the centre: it has ComputeRange set the shown period and the seconds per pixel,
 * stacks overlapping events in lanes, and builds new scene items. Painting, the ruler, the
 * resource header and hit testing then read those results, so a change to data, view or scale has
 * to end in a Relayout. Bulk loading belongs between BeginUpdate and EndUpdate, which lays out
 * once at the end.
 */
#include "controls/gantt/kvGanttScheduler.h"

#include <algorithm>
#include <cmath>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace kv {

namespace {

// Pixels kept free left of and above the viewport. The constructor sets them as margins and
// resizeEvent places the header and the ruler there, so both have to use the same values.
constexpr int kHeaderWidth = 130;
constexpr int kRulerHeight = 36;
constexpr qint64 kDay = 86400;

// Times are laid out on the wall clock: seconds since the start of the Julian calendar read from
// the date and time as shown. No time-zone conversion per event (a day always has 24 hours here).
qint64 WallOf(const QDateTime& ATime) {
    return ATime.date().toJulianDay() * kDay + ATime.time().msecsSinceStartOfDay() / 1000;
}
qint64 WallOf(const QDate& ADate) {
    return ADate.toJulianDay() * kDay;
}
QDate DateOfWall(qint64 AWall) {
    return QDate::fromJulianDay(AWall / kDay);
}
// The inverse of WallOf, to the second: 34200 seconds past a midnight give 09:30 of that day.
// Milliseconds were already dropped by WallOf.
QDateTime TimeOfWall(qint64 AWall) {
    return QDateTime(DateOfWall(AWall), QTime(0, 0).addSecs(int(AWall % kDay)));
}
// Qt counts Monday as 1 and Sunday as 7, so a Sunday goes back 6 days and a Monday stays. Weeks
// start on Monday here whatever the locale.
QDate MondayOf(const QDate& ADate) {
    return ADate.addDays(1 - ADate.dayOfWeek());
}
// The start of the unit that holds the moment; a moment already on a boundary stays. The remainder
// works for hours and days because wall time counts from a midnight: 09:30 gives 09:00 for Hour.
// Weeks and months vary against that count and go through the calendar.
qint64 FloorUnit(qint64 AWall, TkvGanttUnit AUnit) {
    switch (AUnit) {
    case TkvGanttUnit::Hour:
        return AWall - AWall % 3600;
    case TkvGanttUnit::Day:
        return AWall - AWall % kDay;
    case TkvGanttUnit::Week:
        return WallOf(MondayOf(DateOfWall(AWall)));
    case TkvGanttUnit::Month: {
        const QDate d = DateOfWall(AWall);
        return WallOf(QDate(d.year(), d.month(), 1));
    }
    }
    return AWall;
}
// Steps from one unit start to the next and expects a value from FloorUnit. For months this
// matters: addMonths shortens January 31 to the end of February, which is no month start. The
// result is always later than the input, which ends the loops that walk the scale.
qint64 NextUnit(qint64 AWall, TkvGanttUnit AUnit) {
    switch (AUnit) {
    case TkvGanttUnit::Hour:
        return AWall + 3600;
    case TkvGanttUnit::Day:
        return AWall + kDay;
    case TkvGanttUnit::Week:
        return AWall + 7 * kDay;
    case TkvGanttUnit::Month:
        return WallOf(DateOfWall(AWall).addMonths(1));
    }
    return AWall + kDay;
}
// Meant for the units MinorUnit returns, Hour and Day; a week or month would also count as one
// day.
qint64 UnitSeconds(TkvGanttUnit AUnit) {
    return AUnit == TkvGanttUnit::Hour ? 3600 : kDay;
}

// An all-day event covers whole days: from the start of its first day to the end of its last.
void EventSpan(const TkvGanttEvent& AEvent, qint64& AStart, qint64& AFinish) {
    // A missing finish, or one before the start, makes the event an instant at its start.
    AStart = WallOf(AEvent.Start);
    AFinish = AEvent.Finish.isValid() ? WallOf(AEvent.Finish) : AStart;
    if (AFinish < AStart) AFinish = AStart;
    if (AEvent.AllDay) {
        AStart = FloorUnit(AStart, TkvGanttUnit::Day);
        const qint64 floor = FloorUnit(AFinish, TkvGanttUnit::Day);
        // A finish at midnight is taken as the end of the day before: from the 3rd to the 5th at
        // 00:00 covers the 3rd and 4th. A finish on the 4th at 15:00 is rounded up to the 5th at
        // 00:00. When start and finish are the same midnight, the event still gets that one full
        // day.
        AFinish = floor == AFinish && AFinish > AStart ? AFinish : floor + kDay;
    }
}

const QColor kBarColor(0xC6, 0xDB, 0xF5);
const QColor kBarBorder(0x5B, 0x7F, 0xB0);
const QColor kSelectedBorder(0x0A, 0x24, 0x6A);
const QColor kHeaderColor(0xF0, 0xF0, 0xF0);
const QColor kLineColor(0xC0, 0xC0, 0xC0);

} // namespace

// One event's bar; the scheduler owns the data, the item only its index.
class TkvGanttScheduler::EventItem : public QGraphicsItem {
public:
    // The rectangle lies at the item's own origin and setPos moves it into the scene. The index is
    // looked up in m_events at each painting, so once indexes change the items have to be rebuilt
    // by Relayout before they are painted.
    EventItem(TkvGanttScheduler* AOwner, int AIndex, const QRectF& ARect)
        : m_owner(AOwner), m_index(AIndex), m_rect(0, 0, ARect.width(), ARect.height()) {
        setPos(ARect.topLeft());
    }
    int Index() const { return m_index; }
    // A copy of whether m_selected holds the index, set by Relayout and UpdateItem. It is separate
    // from the selection of QGraphicsItem, which is not used.
    bool Selected = false;
    // The 2 pixel pen of a selected bar is centred on the edge and reaches 1 pixel outside.
    // Without the extra margin, parts of the border could stay behind on repainting. EventRect
    // takes the margin off again.
    QRectF boundingRect() const override { return m_rect.adjusted(-1, -1, 1, 1); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const TkvGanttEvent& e = m_owner->m_events[m_index];
        APainter->setPen(QPen(Selected ? kSelectedBorder : kBarBorder, Selected ? 2 : 1));
        APainter->setBrush(e.LabelColor.isValid() ? e.LabelColor : kBarColor);
        APainter->drawRect(m_rect);
        QRectF text = m_rect.adjusted(3, 0, -2, 0);
        // The picture needs a bar wider than 19 pixels, as 5 go to the text margins. It is a
        // square 2 pixels lower than the bar: a height of 18 gives 16, and the text moves right by
        // 18.
        if (e.DMS && !m_owner->m_documentsImage.isNull() && text.width() > 14) {
            const int side = int(m_rect.height()) - 2;
            m_owner->m_documentsImage.paint(APainter,
                                            QRect(int(text.left()), 1 + int(m_rect.top()), side, side));
            text.setLeft(text.left() + side + 2);
        }
        if (text.width() < 6) return;
        QFont font = APainter->font();
        font.setBold(e.BoldFont);
        APainter->setFont(font);
        APainter->setPen(e.TextColor.isValid() ? e.TextColor : Qt::black);
        // Elided only after the font is set, since a bold caption is wider and fontMetrics
        // measures the painter's current font.
        const QString caption =
            APainter->fontMetrics().elidedText(e.Caption, Qt::ElideRight, int(text.width()));
        APainter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }

private:
    TkvGanttScheduler* m_owner;
    int m_index;
    QRectF m_rect;
};

// The time ruler over the rows: major units above, minor units below.
class TkvGanttScheduler::Ruler : public QWidget {
public:
    explicit Ruler(TkvGanttScheduler* AOwner) : QWidget(AOwner), m_owner(AOwner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kHeaderColor);
        const TkvGanttScheduler& s = *m_owner;
        // The scene x at the viewport's left edge, which is the scroll position. It fits the ruler
        // because resizeEvent gives ruler and viewport the same left edge and width.
        const double left = s.mapToScene(0, 0).x();
        const int half = height() / 2;
        const QLocale locale;
        auto xOf = [&](qint64 AWall) {
            return int(std::lround((double(AWall - WallOf(s.m_rangeStart)) / s.m_secsPerPixel) - left));
        };
        const qint64 from = std::max(WallOf(s.m_rangeStart), WallOf(s.TimeOfX(left)));
        // TimeOfX rounds down and the loops stop before this value; the added second keeps a unit
        // that starts exactly at the right edge.
        const qint64 to = std::min(WallOf(s.m_rangeFinish), WallOf(s.TimeOfX(left + width())) + 1);
        p.setPen(kLineColor);
        p.drawLine(0, half, width(), half);
        p.drawLine(0, height() - 1, width(), height() - 1);
        const TkvGanttUnit major = s.ShownMajorUnit();
        // Starts at the beginning of the unit cut by the left edge, so that unit also gets its
        // label.
        for (qint64 w = FloorUnit(from, major); w < to; w = NextUnit(w, major)) {
            const int x = xOf(w);
            const int next = xOf(NextUnit(w, major));
            const QDate d = DateOfWall(w);
            QString text;
            if (major == TkvGanttUnit::Month)
                text = locale.standaloneMonthName(d.month()) + u' ' + QString::number(d.year());
            else if (major == TkvGanttUnit::Week)
                text = locale.toString(d, QLocale::ShortFormat) + QStringLiteral(" - ") +
                       locale.toString(d.addDays(6), QLocale::ShortFormat);
            else
                text = locale.dayName(d.dayOfWeek(), QLocale::ShortFormat) + u' ' +
                       locale.toString(d, QLocale::ShortFormat);
            p.setPen(kLineColor);
            p.drawLine(x, 0, x, height());
            p.setPen(Qt::black);
            // The label stays in view while its unit is scrolled partly out: with x at -200 and
            // next at 100 the text box starts at 3 and is 96 wide.
            p.drawText(QRect(std::max(x, 0) + 3, 0, std::max(next, 0) - std::max(x, 0) - 4, half),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        const TkvGanttUnit minor = s.MinorUnit();
        // Only the time grid can get this narrow; ComputeRange gives the other views at least 32
        // pixels per minor unit.
        if (double(UnitSeconds(minor)) / s.m_secsPerPixel < 18) return; // labels need room
        for (qint64 w = FloorUnit(from, minor); w < to; w = NextUnit(w, minor)) {
            const int x = xOf(w);
            const int next = xOf(NextUnit(w, minor));
            const QDate d = DateOfWall(w);
            const QString text = minor == TkvGanttUnit::Hour
                                     ? QStringLiteral("%1").arg((w % kDay) / 3600, 2, 10, QLatin1Char('0'))
                                 : next - x > 60 ? locale.dayName(d.dayOfWeek(), QLocale::ShortFormat) +
                                                       u' ' + QString::number(d.day())
                                                 : QString::number(d.day());
            p.setPen(kLineColor);
            p.drawLine(x, half, x, height());
            p.setPen(Qt::black);
            p.drawText(QRect(x, half, next - x, height() - half), Qt::AlignCenter, text);
        }
    }

private:
    TkvGanttScheduler* m_owner;
};

// The resource captions left of the rows, in the resources' colours.
class TkvGanttScheduler::ResourceHeader : public QWidget {
public:
    explicit ResourceHeader(TkvGanttScheduler* AOwner) : QWidget(AOwner), m_owner(AOwner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kHeaderColor);
        const TkvGanttScheduler& s = *m_owner;
        const int top = int(s.mapToScene(0, 0).y());
        for (int r = 0; r < s.m_resources.size(); ++r) {
            // A top of -1 marks a hidden resource, which takes no row.
            if (s.m_rowTop[r] < 0) continue;
            const QRect row(0, s.m_rowTop[r] - top, width() - 1, s.m_rowHeight[r]);
            if (row.bottom() < 0 || row.top() > height()) continue;
            p.fillRect(row, s.m_resources[r].Color.isValid() ? s.m_resources[r].Color : kHeaderColor);
            p.setPen(kLineColor);
            p.drawLine(row.bottomLeft(), row.bottomRight());
            p.setPen(Qt::black);
            p.drawText(row.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(s.m_resources[r].Caption, Qt::ElideRight, row.width() - 6));
        }
        p.setPen(kLineColor);
        p.drawLine(width() - 1, 0, width() - 1, height());
    }

private:
    TkvGanttScheduler* m_owner;
};

TkvGanttScheduler::TkvGanttScheduler(QWidget* AParent) : QGraphicsView(AParent) {
    setScene(new QGraphicsScene(this));
    scene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    // Qt centres a scene smaller than the viewport by default; here the first row and the start of
    // the range stay at the top left.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(kHeaderWidth, kRulerHeight, 0, 0);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    m_ruler = new Ruler(this);
    m_header = new ResourceHeader(this);
    m_date = QDate::currentDate();
    // Comes last because Relayout updates m_ruler and m_header, and because it sets the range and
    // scale that painting reads.
    Relayout();
}

TkvGanttScheduler::~TkvGanttScheduler() = default;

// Calls may be nested; only the outermost EndUpdate lays out. While the count is above zero,
// Clear, AddResource, AddEvent and SetResourceVisible put their layout off. SetView, GotoDate and
// SetEventHeight do not look at the count.
void TkvGanttScheduler::BeginUpdate() {
    ++m_updates;
}

void TkvGanttScheduler::EndUpdate() {
    // A call without a matching BeginUpdate does nothing, so the count cannot go negative.
    if (m_updates > 0 && --m_updates == 0) Relayout();
}

// Indexes handed out earlier lose their meaning, so the selection goes too. SelectionChanged is
// not emitted for this.
void TkvGanttScheduler::Clear() {
    m_resources.clear();
    m_events.clear();
    m_selected.clear();
    if (m_updates == 0) Relayout();
}

// The returned index is what an event puts into its Resource field. Outside an update block each
// call lays everything out again.
int TkvGanttScheduler::AddResource(const TkvGanttResource& AResource) {
    m_resources.append(AResource);
    if (m_updates == 0) Relayout();
    return int(m_resources.size()) - 1;
}

int TkvGanttScheduler::AddEvent(const TkvGanttEvent& AEvent) {
    m_events.append(AEvent);
    if (m_updates == 0) Relayout();
    return int(m_events.size()) - 1;
}

// Events of a hidden resource lose their bars but stay in the list, and selected ones stay
// selected.
void TkvGanttScheduler::SetResourceVisible(int AIndex, bool AVisible) {
    if (AIndex < 0 || AIndex >= m_resources.size() || m_resources[AIndex].Visible == AVisible) return;
    m_resources[AIndex].Visible = AVisible;
    if (m_updates == 0) Relayout();
}

// With duplicate IDs the first event added wins. An invalid or null ID matches nothing, even if an
// event carries one.
int TkvGanttScheduler::FindEvent(const QVariant& AID) const {
    if (!AID.isValid() || AID.isNull()) return -1;
    for (int i = 0; i < m_events.size(); ++i)
        if (m_events[i].ID == AID) return i;
    return -1;
}

void TkvGanttScheduler::SetView(TkvGanttView AView) {
    if (m_view == AView) return;
    m_view = AView;
    Relayout();
}

// The values are kept in the other views as well and apply once the time grid is shown. The lower
// bound of 1 on the width prevents a division by zero in ComputeRange.
void TkvGanttScheduler::SetTimeGridScale(TkvGanttUnit AMajorUnit, int AMinorUnitWidth, int ATimeStep) {
    m_majorUnit = AMajorUnit;
    m_minorWidth = std::max(1, AMinorUnitWidth);
    m_timeStep = std::max(1, ATimeStep);
    if (m_view == TkvGanttView::TimeGrid) {
        // The date in the middle stays in the middle.
        const QDateTime middle = TimeOfX(mapToScene(viewport()->rect().center()).x());
        Relayout();
        centerOn(XOf(middle), mapToScene(viewport()->rect().center()).y());
    }
}

// The day, week and month views take their range from m_date and need a new layout. The time grid
// takes its range from the events, so there it is enough to scroll.
void TkvGanttScheduler::GotoDate(const QDate& ADate) {
    if (!ADate.isValid()) return;
    m_date = ADate;
    if (m_view != TkvGanttView::TimeGrid)
        Relayout();
    else // the date in the middle, with what lies before it in view
        horizontalScrollBar()->setValue(int(XOf(QDateTime(ADate, QTime(12, 0)))) - viewport()->width() / 2);
}

void TkvGanttScheduler::SetEventHeight(int AHeight) {
    m_eventHeight = std::max(8, AHeight);
    Relayout();
}

void TkvGanttScheduler::SetDocumentsImage(const QIcon& AIcon) {
    m_documentsImage = AIcon;
    viewport()->update();
}

// The finer of the two ruler units, which also sets the scale. In the time grid, days are split
// into hours, while larger major units are split into days.
TkvGanttUnit TkvGanttScheduler::MinorUnit() const {
    switch (m_view) {
    case TkvGanttView::TimeGrid:
        return m_majorUnit == TkvGanttUnit::Day ? TkvGanttUnit::Hour : TkvGanttUnit::Day;
    case TkvGanttView::Day:
        return TkvGanttUnit::Hour;
    default:
        return TkvGanttUnit::Day;
    }
}

// m_majorUnit counts only in the time grid; each other view has its fixed unit.
TkvGanttUnit TkvGanttScheduler::ShownMajorUnit() const {
    switch (m_view) {
    case TkvGanttView::TimeGrid:
        return m_majorUnit;
    case TkvGanttView::Day:
        return TkvGanttUnit::Day;
    case TkvGanttView::Week:
        return TkvGanttUnit::Week;
    case TkvGanttView::Month:
        return TkvGanttUnit::Month;
    }
    return m_majorUnit;
}

void TkvGanttScheduler::ComputeRange() {
    qint64 from = 0, to = 0;
    // The lower bound gives a usable scale while the viewport is still very small.
    const int available = std::max(200, viewport()->width());
    int minorWidth = m_minorWidth;
    switch (m_view) {
    case TkvGanttView::TimeGrid: {
        bool any = false;
        // Events of hidden resources count too, so the time scale keeps its range when resources
        // are switched on and off.
        for (const TkvGanttEvent& e : m_events) {
            qint64 s, f;
            EventSpan(e, s, f);
            from = any ? std::min(from, s) : s;
            to = any ? std::max(to, f) : f;
            any = true;
        }
        if (!any) from = to = WallOf(m_date);
        from = FloorUnit(from, m_majorUnit);
        // The unit holding the latest finish is included whole. With days as major unit, events
        // from the 3rd at 09:00 to the 5th at 17:00 give the 3rd at 00:00 to the 6th at 00:00. The
        // range is at least one unit long, even without events.
        to = NextUnit(FloorUnit(to, m_majorUnit), m_majorUnit);
        break;
    }
    case TkvGanttView::Day:
        from = WallOf(m_date);
        to = from + kDay;
        // Hours share the width: 1200 pixels give 50 each. Below 960 they keep 40 and the view
        // scrolls. The week and month views work the same way with their days.
        minorWidth = std::max(40, available / 24);
        break;
    case TkvGanttView::Week:
        from = WallOf(MondayOf(m_date));
        to = from + 7 * kDay;
        minorWidth = std::max(60, available / 7);
        break;
    case TkvGanttView::Month:
        from = FloorUnit(WallOf(m_date), TkvGanttUnit::Month);
        to = NextUnit(from, TkvGanttUnit::Month);
        minorWidth = std::max(32, available / int((to - from) / kDay));
        break;
    }
    m_rangeStart = TimeOfWall(from);
    m_rangeFinish = TimeOfWall(to);
    // An hour 40 pixels wide gives 90 seconds per pixel. XOf, TimeOfX and all drawing depend on
    // this one factor.
    m_secsPerPixel = double(UnitSeconds(MinorUnit())) / minorWidth;
}

double TkvGanttScheduler::XOf(const QDateTime& ATime) const {
    return double(WallOf(ATime) - WallOf(m_rangeStart)) / m_secsPerPixel;
}

// Rounds down rather than towards zero, so a position left of the range gives an earlier time.
QDateTime TkvGanttScheduler::TimeOfX(double AX) const {
    return TimeOfWall(WallOf(m_rangeStart) + qint64(std::floor(AX * m_secsPerPixel)));
}

// Rebuilds everything from the lists: first range and scale, then lanes and row heights, then the
// items. Lane widths depend on the scale, so ComputeRange has to run first. Item pointers from
// before the call are void afterwards.
void TkvGanttScheduler::Relayout() {
    ComputeRange();
    const qint64 from = WallOf(m_rangeStart), to = WallOf(m_rangeFinish);
    const int lane = m_eventHeight + 2;
    // Events per shown resource, in start order, each in the first lane that is free.
    QVector<QVector<int>> perResource(m_resources.size());
    QVector<qint64> starts(m_events.size()), finishes(m_events.size());
    for (int i = 0; i < m_events.size(); ++i) {
        EventSpan(m_events[i], starts[i], finishes[i]);
        const int r = m_events[i].Resource;
        if (r < 0 || r >= m_resources.size() || !m_resources[r].Visible) continue;
        // An instant at the start of the range is shown; one at its end belongs to the next range.
        if (finishes[i] < from || starts[i] >= to) continue;
        perResource[r].append(i);
    }
    QVector<int> laneOf(m_events.size(), 0);
    m_rowTop.fill(-1, m_resources.size());
    m_rowHeight.fill(0, m_resources.size());
    int y = 0;
    for (int r = 0; r < m_resources.size(); ++r) {
        if (!m_resources[r].Visible) continue;
        QVector<int>& list = perResource[r];
        // Lanes can be filled in one pass only in start order. The stable sort keeps events with
        // equal starts in the order they were added.
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return starts[a] < starts[b]; });
        QVector<qint64> laneEnds;
        for (int i : list) {
            int l = 0;
            // A lane is free when its last event has ended by this start. Events 9-11, 10-12 and
            // 11-13 get lanes 0, 1 and 0, as the end at 11 does not block a start at 11.
            while (l < laneEnds.size() && laneEnds[l] > starts[i])
                ++l;
            if (l == laneEnds.size()) laneEnds.append(0);
            // A bar is at least a few pixels wide: an instant still takes that room.
            laneEnds[l] = std::max(finishes[i], starts[i] + qint64(4 * m_secsPerPixel));
            laneOf[i] = l;
        }
        m_rowTop[r] = y;
        // With an event height of 18 a lane takes 20: one lane or none gives a row of 26, three
        // lanes give 64.
        m_rowHeight[r] = std::max(m_eventHeight + 8, 4 + int(std::max<qsizetype>(1, laneEnds.size())) * lane);
        y += m_rowHeight[r];
    }
    QGraphicsScene* s = scene();
    const bool updates = viewport()->updatesEnabled();
    viewport()->setUpdatesEnabled(false);
    // Deletes the old items, so m_items has to be refilled right after. Events that get no bar
    // keep nullptr there, which other methods check.
    s->clear();
    m_items.fill(nullptr, m_events.size());
    const double width = double(to - from) / m_secsPerPixel;
    s->setSceneRect(0, 0, width, std::max(y, 1));
    for (int r = 0; r < m_resources.size(); ++r)
        for (int i : perResource[r]) {
            // Bars are cut at the borders of the range, and a very short one is still drawn 3
            // pixels wide.
            const double x1 = double(std::max(starts[i], from) - from) / m_secsPerPixel;
            const double x2 = double(std::min(finishes[i], to) - from) / m_secsPerPixel;
            auto* item = new EventItem(
                this, i,
                QRectF(x1, m_rowTop[r] + 3 + laneOf[i] * lane, std::max(3.0, x2 - x1), m_eventHeight));
            item->Selected = m_selected.contains(i);
            s->addItem(item);
            m_items[i] = item;
        }
    viewport()->setUpdatesEnabled(updates);
    viewport()->update();
    m_ruler->update();
    m_header->update();
}

void TkvGanttScheduler::UpdateItem(int AIndex) {
    if (AIndex < 0 || AIndex >= m_items.size() || !m_items[AIndex]) return;
    m_items[AIndex]->Selected = m_selected.contains(AIndex);
    m_items[AIndex]->update();
}

// Selecting the sole selected event again exclusively changes nothing and sends no signal.
// Otherwise the event moves to the end of m_selected, so the list ends with the latest choice. The
// signal comes after the bars are updated.
void TkvGanttScheduler::SelectEvent(int AIndex, bool AExclusive) {
    if (AIndex < 0 || AIndex >= m_events.size()) return;
    if (AExclusive && m_selected == QList<int>{AIndex}) return;
    // The copy is needed because events dropped from m_selected also have to lose their border.
    const QList<int> old = m_selected;
    if (AExclusive) m_selected.clear();
    m_selected.removeAll(AIndex);
    m_selected.append(AIndex);
    for (int i : old)
        UpdateItem(i);
    UpdateItem(AIndex);
    emit SelectionChanged();
}

void TkvGanttScheduler::ClearSelection() {
    if (m_selected.isEmpty()) return;
    const QList<int> old = m_selected;
    m_selected.clear();
    for (int i : old)
        UpdateItem(i);
    emit SelectionChanged();
}

// Call it after EndUpdate, since m_items gets its entries in Relayout.
void TkvGanttScheduler::MakeEventVisible(int AIndex) {
    if (AIndex < 0 || AIndex >= m_events.size()) return;
    // Without a bar the event may lie outside the shown day, week or month, so the view moves to
    // its start. The time grid spans all events; there a missing bar means the resource is not
    // shown. The item is looked up afterwards because GotoDate replaces the items.
    if (!m_items[AIndex] && m_view != TkvGanttView::TimeGrid) GotoDate(m_events[AIndex].Start.date());
    if (EventItem* item = m_items[AIndex]) ensureVisible(item, 40, 10);
}

// In viewport coordinates and cut to the visible part; empty when the event has no bar or is
// scrolled out of view.
QRect TkvGanttScheduler::EventRect(int AIndex) const {
    if (AIndex < 0 || AIndex >= m_items.size() || !m_items[AIndex]) return {};
    const EventItem* item = m_items[AIndex];
    const QRectF bar = item->mapRectToScene(item->boundingRect().adjusted(1, 1, -1, -1));
    return mapFromScene(bar).boundingRect().intersected(viewport()->rect());
}

// Takes a viewport position. Qt lists the topmost item first, so where bars overlap the one on top
// is found.
int TkvGanttScheduler::EventAt(const QPoint& APos) const {
    for (QGraphicsItem* item : items(APos))
        if (auto* bar = dynamic_cast<EventItem*>(item)) return bar->Index();
    return -1;
}

int TkvGanttScheduler::ResourceAt(int AY) const {
    const int y = int(mapToScene(0, AY).y());
    for (int r = 0; r < m_resources.size(); ++r)
        if (m_rowTop[r] >= 0 && y >= m_rowTop[r] && y < m_rowTop[r] + m_rowHeight[r]) return r;
    return -1;
}

void TkvGanttScheduler::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        emit EnterPressed();
        AEvent->accept();
        return;
    }
    QGraphicsView::keyPressEvent(AEvent);
}

// The base class is not called, so Qt's own selection and dragging do not start. Buttons other
// than the left one only set the focus.
void TkvGanttScheduler::mousePressEvent(QMouseEvent* AEvent) {
    setFocus(Qt::MouseFocusReason);
    if (AEvent->button() != Qt::LeftButton) return;
    const int index = EventAt(AEvent->position().toPoint());
    if (index < 0)
        ClearSelection();
    else if (AEvent->modifiers() & Qt::ControlModifier) {
        // Ctrl on a selected event takes it out. This is done here because SelectEvent can only
        // add.
        if (m_selected.contains(index)) {
            m_selected.removeAll(index);
            UpdateItem(index);
            emit SelectionChanged();
        } else
            SelectEvent(index, false);
    } else
        SelectEvent(index, true);
    AEvent->accept();
}

void TkvGanttScheduler::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    if (AEvent->button() != Qt::LeftButton) return;
    const int index = EventAt(AEvent->position().toPoint());
    if (index < 0) return;
    // Selected before the signal, so receivers find this event as the only selected one, even
    // after a double click with Ctrl.
    SelectEvent(index, true);
    emit EventDoubleClicked(index);
}

void TkvGanttScheduler::resizeEvent(QResizeEvent* AEvent) {
    QGraphicsView::resizeEvent(AEvent);
    const QRect area = viewport()->geometry();
    // The viewport's geometry is in coordinates of the view, the parent of ruler and header, so it
    // can be used directly to place them in the margins.
    m_ruler->setGeometry(area.left(), area.top() - kRulerHeight, area.width(), kRulerHeight);
    m_header->setGeometry(area.left() - kHeaderWidth, area.top(), kHeaderWidth, area.height());
    // The day, week and month stretch over the width.
    if (m_view != TkvGanttView::TimeGrid) Relayout();
}

void TkvGanttScheduler::scrollContentsBy(int ADx, int ADy) {
    QGraphicsView::scrollContentsBy(ADx, ADy);
    // The ruler follows only horizontal scrolling and the header only vertical; they are separate
    // widgets that the base class does not move.
    if (ADx) m_ruler->update();
    if (ADy) m_header->update();
}

void TkvGanttScheduler::drawBackground(QPainter* APainter, const QRectF& ARect) {
    APainter->fillRect(ARect, Qt::white);
    for (int r = 0; r < m_resources.size(); ++r) {
        if (m_rowTop[r] < 0) continue;
        const QRectF row(ARect.left(), m_rowTop[r], ARect.width(), m_rowHeight[r]);
        if (!row.intersects(ARect)) continue;
        QColor tint = m_resources[r].Color.isValid() ? m_resources[r].Color : kHeaderColor;
        // Slightly lighter than the header's colour for the same resource.
        tint = tint.lighter(108);
        APainter->fillRect(row, tint);
    }
    // Minor lines where they are far enough apart, major lines always.
    const qint64 from = std::max(WallOf(m_rangeStart), WallOf(TimeOfX(ARect.left())));
    const qint64 to = std::min(WallOf(m_rangeFinish), WallOf(TimeOfX(ARect.right())) + 1);
    const qint64 origin = WallOf(m_rangeStart);
    const TkvGanttUnit minor = MinorUnit();
    // Lines need less room than the ruler's labels: at 10 pixels per day the lines are drawn but
    // the day numbers are left out.
    if (double(UnitSeconds(minor)) / m_secsPerPixel >= 6) {
        APainter->setPen(QColor(0xE0, 0xE0, 0xE0));
        for (qint64 w = FloorUnit(from, minor); w < to; w = NextUnit(w, minor)) {
            const double x = double(w - origin) / m_secsPerPixel;
            APainter->drawLine(QPointF(x, ARect.top()), QPointF(x, ARect.bottom()));
        }
    }
    APainter->setPen(kLineColor);
    const TkvGanttUnit major = ShownMajorUnit();
    for (qint64 w = FloorUnit(from, major); w < to; w = NextUnit(w, major)) {
        const double x = double(w - origin) / m_secsPerPixel;
        APainter->drawLine(QPointF(x, ARect.top()), QPointF(x, ARect.bottom()));
    }
    for (int r = 0; r < m_resources.size(); ++r) {
        if (m_rowTop[r] < 0) continue;
        // The last pixel line of the row, so it does not cover the row below.
        const double y = m_rowTop[r] + m_rowHeight[r] - 1;
        if (y >= ARect.top() && y <= ARect.bottom())
            APainter->drawLine(QPointF(ARect.left(), y), QPointF(ARect.right(), y));
    }
}

bool TkvGanttScheduler::viewportEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(AEvent);
        const int index = EventAt(help->pos());
        // Over empty space a hint still open from a bar is hidden.
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        const TkvGanttEvent& e = m_events[index];
        // The hint of an all-day event is its caption; others also give their times.
        const QLocale locale;
        const QString text = e.AllDay ? e.Caption
                                      : e.Caption + u'\n' + locale.toString(e.Start, QLocale::ShortFormat) +
                                            QStringLiteral(" - ") +
                                            locale.toString(e.Finish, QLocale::ShortFormat);
        QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QGraphicsView::viewportEvent(AEvent);
}

} // namespace kv
