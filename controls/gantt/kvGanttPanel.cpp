/*
 * Shows the rows of a data set as events on a scheduler, with a bar of view, zoom and period
 * controls above it and a calendar and side pages to its right. LoadEvents clears and refills the
 * scheduler and the resource list, then selects the event nearest the centre date. The controls
 * drive the scheduler through the slots connected in the constructor, and the optional hooks in
 * m_hooks report selections and periods outward. Resource indexes are shared between scheduler and
 * check list, so both must be filled in the same order.
 */
#include "controls/gantt/kvGanttPanel.h"

#include "controls/base/kvStyles.h"
#include "controls/containers/kvPC.h"
#include "controls/editors/kvCheckListBox.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kTopHeight = 35;
constexpr int kDefaultNavigatorWidth = 230;

// A plain date becomes midnight at its start and a text is read as ISO. An empty value, or text
// that does not parse, gives an invalid QDateTime, which FillEvents tests for.
QDateTime ToDateTime(const QVariant& AValue) {
    if (!AValue.isValid() || AValue.isNull()) return {};
    if (AValue.typeId() == QMetaType::QDate) return QDateTime(AValue.toDate(), QTime(0, 0));
    if (AValue.typeId() == QMetaType::QString) return QDateTime::fromString(AValue.toString(), Qt::ISODate);
    return AValue.toDateTime();
}

// Seconds on the wall clock (no time-zone conversion): only differences are used.
qint64 WallSeconds(const QDateTime& ATime) {
    // From 23:59 to 00:00 of the next day is 60 seconds, whether or not the clocks change that
    // night. Milliseconds are dropped.
    return ATime.date().toJulianDay() * 86400 + ATime.time().msecsSinceStartOfDay() / 1000;
}

// A record key as a SQL literal: texts through the literal routine, numbers as they are.
QString KeyLiteral(const QVariant& AKey) {
    // A missing key still yields a literal, so the list built by GetSelectedKeys has no gap
    // between its commas.
    if (!AKey.isValid() || AKey.isNull()) return QStringLiteral("NULL");
    switch (AKey.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return VarToQuotedSQL(AKey.toString());
    case QMetaType::Bool:
        return AKey.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return AKey.toString();
    }
}

// Resources are told apart by value, whatever the key's type.
QString ResourceKey(const QVariant& AID) {
    // The control character keeps a null resource apart from one whose ID is an empty string. A
    // number 5 and a text 5 count as the same resource.
    if (!AID.isValid() || AID.isNull()) return QStringLiteral("\x01");
    return AID.toString();
}

// One zoom step of the time line: major unit, minor unit width, time step.
struct TkvZoomStep {
    TkvGanttUnit Major;
    int MinorWidth;
    int TimeStep;
};
// Indexed by the zoom bar's value less one, so the number of rows must match its range of 1 to 4.
// The last row is also the scale the constructor gives the scheduler, matching the bar's starting
// value.
const TkvZoomStep kZoomSteps[] = {{TkvGanttUnit::Day, 40, 5},
                                  {TkvGanttUnit::Day, 15, 60},
                                  {TkvGanttUnit::Week, 32, 5},
                                  {TkvGanttUnit::Month, 32, 5}};

} // namespace

// Columns without which FillEvents refuses the rows. AllDayEvent, DMSCount and FS__ are looked up
// separately and may be absent.
const QStringList& TkvGanttPanel::RequiredColumns() {
    static const QStringList columns = {QStringLiteral("ItemID"),     QStringLiteral("ItemCaption"),
                                        QStringLiteral("ResourceID"), QStringLiteral("ResourceCaption"),
                                        QStringLiteral("DateFrom"),   QStringLiteral("DateTill")};
    return columns;
}

TkvGanttPanel::TkvGanttPanel(TkvGanttHooks AHooks, const QSet<int>& AHiddenViews, QWidget* AParent)
    : QWidget(AParent), m_hooks(std::move(AHooks)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont face(QStringLiteral("Calibri"));
    face.setPointSize(10);
    setFont(face);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Runs before the scheduler exists. Filling the combo box and setting the zoom bar already
    // emit their signals here, which is why the connections are made at the end of the
    // constructor.
    BuildTopPanel(AHiddenViews);
    layout->addWidget(m_topPanel);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    m_scheduler = new TkvGanttScheduler(this);
    m_scheduler->setObjectName(QStringLiteral("Scheduler"));
    m_scheduler->setFrameShape(QFrame::NoFrame);
    m_scheduler->SetEventHeight(15);
    m_scheduler->SetDocumentsImage(m_hooks.DocumentsImage);
    m_scheduler->SetTimeGridScale(TkvGanttUnit::Month, 32, 5);
    body->addWidget(m_scheduler, 1);

    // Right of the scheduler: the date navigator over the side pages.
    m_controlBox = new QWidget(this);
    m_controlBox->setObjectName(QStringLiteral("ControlBox"));
    auto* column = new QVBoxLayout(m_controlBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_navigator = new QCalendarWidget(m_controlBox);
    m_navigator->setObjectName(QStringLiteral("DateNavigator"));
    m_navigator->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_navigator->setFirstDayOfWeek(Qt::Monday);
    // Hidden explicitly, because isHidden serves as the calendar's on/off state later. Unlike
    // isVisible, it does not depend on whether the parents are shown.
    m_navigator->hide();
    column->addWidget(m_navigator);
    m_sidePages = new TkvPageControl(m_controlBox);
    m_sidePages->setObjectName(QStringLiteral("SidePages"));
    m_resourcesSheet = m_sidePages->AddSheet(QStringLiteral("Resources"));
    m_resources = new TkvCheckListBox(m_resourcesSheet);
    m_resources->setObjectName(QStringLiteral("ResourceList"));
    auto* sheetLayout = new QVBoxLayout(m_resourcesSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(m_resources);
    // The sheet is made first, since the hook receives it as its argument. If the hook returns no
    // widget the sheet is taken out again, and m_hasSidePanel stays false, which also turns off
    // the PeriodChanged reports.
    if (m_hooks.CreateSidePanel) {
        m_sideSheet =
            m_sidePages->AddSheet(m_hooks.SidePanelCaption ? m_hooks.SidePanelCaption() : QString());
        if (QWidget* side = m_hooks.CreateSidePanel(m_sideSheet)) {
            auto* sideLayout = new QVBoxLayout(m_sideSheet);
            sideLayout->setContentsMargins(0, 0, 0, 0);
            // Makes sure the sheet owns the widget, whatever parent the hook gave it.
            side->setParent(m_sideSheet);
            sideLayout->addWidget(side);
            m_hasSidePanel = true;
        } else {
            m_sidePages->removeTab(m_sidePages->indexOf(m_sideSheet));
            delete m_sideSheet;
            m_sideSheet = nullptr;
        }
    }
    column->addWidget(m_sidePages, 1);
    body->addWidget(m_controlBox);
    m_navigatorWidth = kDefaultNavigatorWidth;
    m_controlBox->setFixedWidth(m_navigatorWidth);

    connect(m_viewCombo, &QComboBox::currentIndexChanged, this, [this] { ViewChosen(); });
    connect(m_zoomBar, &QSlider::valueChanged, this, [this] { ApplyZoom(); });
    connect(m_calendarCheck, &QCheckBox::toggled, this, [this](bool AOn) { SetShowCalendar(AOn); });
    connect(m_resourcesCheck, &QCheckBox::toggled, this, [this] { UpdateSidePanel(); });
    connect(m_resources, &TkvCheckListBox::ClickCheck, this, [this] { ApplyResourceChecks(); });
    connect(m_scheduler, &TkvGanttScheduler::SelectionChanged, this, [this] { SchedulerSelectionChanged(); });
    connect(m_scheduler, &TkvGanttScheduler::EnterPressed, this, [this] {
        if (m_hooks.EnterPressed) m_hooks.EnterPressed();
    });
    connect(m_scheduler, &TkvGanttScheduler::EventDoubleClicked, this, [this](int AIndex) {
        if (m_hooks.EventDoubleClicked) m_hooks.EventDoubleClicked(m_scheduler->Event(AIndex).ID);
    });
    connect(m_navigator, &QCalendarWidget::selectionChanged, this, [this] { NavigatorDateChanged(); });
    // No signal has reached the slots yet, so the starting view and the visibility of the side
    // pages are applied by hand.
    ViewChosen();
    UpdateSidePanel();
}

TkvGanttPanel::~TkvGanttPanel() = default;

void TkvGanttPanel::BuildTopPanel(const QSet<int>& AHiddenViews) {
    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    m_topPanel->setFixedHeight(kTopHeight);
    m_topPanel->setMinimumWidth(670);
    m_showLabel = new QLabel(QStringLiteral("Show"), m_topPanel);
    m_showLabel->adjustSize();
    m_showLabel->move(15, 9);
    m_viewCombo = new QComboBox(m_topPanel);
    m_viewCombo->setObjectName(QStringLiteral("ViewCombo"));
    const char* const names[] = {"Time line", "Day view", "Week view", "Month view"};
    // The month view is added even if it is listed as hidden, so the combo box is never empty. The
    // view number is kept as item data because indexes shift: with view 2 hidden, the week view
    // sits at index 1 but carries 3.
    for (int v = 1; v <= 4; ++v)
        if (v == 4 || !AHiddenViews.contains(v)) m_viewCombo->addItem(QString::fromLatin1(names[v - 1]), v);
    m_viewCombo->setGeometry(m_showLabel->geometry().right() + 6, 6, 140, 23);
    m_zoomBar = new QSlider(Qt::Horizontal, m_topPanel);
    m_zoomBar->setObjectName(QStringLiteral("ZoomBar"));
    m_zoomBar->setRange(1, 4);
    m_zoomBar->setPageStep(1);
    m_zoomBar->setTickPosition(QSlider::TicksBelow);
    m_zoomBar->setValue(4);
    m_zoomBar->setGeometry(m_viewCombo->geometry().right() + 11, 4, 150, 23);

    m_calendarCheck = new QCheckBox(m_topPanel);
    m_calendarCheck->setObjectName(QStringLiteral("ShowCalendar"));
    m_resourcesCheck = new QCheckBox(m_topPanel);
    m_resourcesCheck->setObjectName(QStringLiteral("ShowResources"));
    m_calendarLabel = new QLabel(QStringLiteral("Show calendar"), m_topPanel);
    m_resourcesLabel = new QLabel(QStringLiteral("Show resources"), m_topPanel);
    m_calendarLabel->setBuddy(m_calendarCheck);
    m_resourcesLabel->setBuddy(m_resourcesCheck);
    m_periodBevel = new QFrame(m_topPanel);
    m_periodBevel->setFrameShape(QFrame::StyledPanel);
    m_periodStart = new QLabel(m_topPanel);
    m_periodStart->setObjectName(QStringLiteral("PeriodStart"));
    m_periodStart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_dashLabel = new QLabel(QStringLiteral("-"), m_topPanel);
    m_dashLabel->setAlignment(Qt::AlignCenter);
    m_periodEnd = new QLabel(m_topPanel);
    m_periodEnd->setObjectName(QStringLiteral("PeriodEnd"));
    PlaceRightControls();
}

// The check boxes keep to the right edge with their labels left of them, the period left of those.
void TkvGanttPanel::PlaceRightControls() {
    // Before the first layout the panel may be narrower than its minimum, so the larger of the two
    // is used. At 670 wide, right is 650, the check boxes start at 629 and the labels end at 624.
    const int right = std::max(m_topPanel->width(), m_topPanel->minimumWidth()) - 20;
    m_calendarCheck->setGeometry(right - 21, 1, 21, 16);
    m_resourcesCheck->setGeometry(right - 21, 17, 21, 16);
    for (QLabel* label : {m_calendarLabel, m_resourcesLabel})
        label->adjustSize();
    const int labelWidth = std::max(m_calendarLabel->width(), m_resourcesLabel->width());
    const int labelsRight = right - 21 - 5;
    m_calendarLabel->setGeometry(labelsRight - labelWidth, 1, labelWidth, 16);
    m_resourcesLabel->setGeometry(labelsRight - labelWidth, 17, labelWidth, 16);
    m_calendarLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_resourcesLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Going on with labels 80 wide and dates 65 wide: the period ends at 532, the end date starts
    // at 467, the dash at 455 and the start date at 390. The frame reaches 4 pixels beyond both
    // sides, from 386 to 536.
    const int periodRight = labelsRight - labelWidth - 12;
    // 65 wide, or as wide as a date of the locale's short format needs.
    const QString sample = QLocale().toString(QDate(2000, 12, 28), QLocale::ShortFormat);
    const int date = std::max(65, m_periodEnd->fontMetrics().horizontalAdvance(sample) + 4);
    m_periodEnd->setGeometry(periodRight - date, 7, date, 20);
    m_dashLabel->setGeometry(periodRight - date - 12, 7, 12, 20);
    m_periodStart->setGeometry(periodRight - date - 12 - date, 7, date, 20);
    m_periodBevel->setGeometry(m_periodStart->x() - 4, 6, periodRight - m_periodStart->x() + 8, 22);
}

void TkvGanttPanel::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    PlaceRightControls();
}

// Returns false only when columns are missing. No data set, a closed one or one without rows
// counts as loaded, but then no event is located and no period is reported.
bool TkvGanttPanel::LoadEvents(kvdata::DataSet* ADataSet, QString* AError) {
    QVariant closest;
    bool loaded;
    {
        // The inner scope ends the update before LocateEvent scrolls and selects, and ScopeExit
        // does so on the failing path too.
        m_scheduler->BeginUpdate();
        kvp::ScopeExit endUpdate([this] { m_scheduler->EndUpdate(); });
        loaded = FillEvents(ADataSet, AError, closest);
    }
    if (!loaded || m_scheduler->EventCount() == 0) return loaded;
    LocateEvent(closest);
    if (m_hasSidePanel && m_hooks.PeriodChanged) m_hooks.PeriodChanged(m_periodFrom, m_periodTill);
    return true;
}

bool TkvGanttPanel::FillEvents(kvdata::DataSet* ADataSet, QString* AError, QVariant& AClosest) {
    // Everything is cleared before the checks, so a refused or closed data set leaves an empty
    // view, not the rows of the previous one.
    m_scheduler->Clear();
    m_resources->clear();
    m_periodFrom = m_periodTill = QDateTime();
    m_periodStart->clear();
    m_periodEnd->clear();
    if (!ADataSet || !ADataSet->isActive()) return true;
    QStringList missing;
    // The missing names are collected first, so the message can give them together.
    for (const QString& name : RequiredColumns())
        if (!ADataSet->findField(name)) missing << name;
    if (!missing.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("The Gantt view cannot show these rows: the columns %1 are missing.")
                          .arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    ADataSet->fetchAll();
    const int rows = ADataSet->recordCount();
    if (rows == 0) {
        // One blank resource keeps a row on the scheduler. It is not put in the check list, so
        // ApplyResourceChecks leaves it alone.
        m_scheduler->AddResource({Null(), QString(), ColorFromBGR(kOddResourceColor), true});
        return true;
    }
    const kvdata::Field& id = ADataSet->fieldByName(QStringLiteral("ItemID"));
    const kvdata::Field& caption = ADataSet->fieldByName(QStringLiteral("ItemCaption"));
    const kvdata::Field& resourceID = ADataSet->fieldByName(QStringLiteral("ResourceID"));
    const kvdata::Field& resourceCaption = ADataSet->fieldByName(QStringLiteral("ResourceCaption"));
    const kvdata::Field& dateFrom = ADataSet->fieldByName(QStringLiteral("DateFrom"));
    const kvdata::Field& dateTill = ADataSet->fieldByName(QStringLiteral("DateTill"));
    const kvdata::Field* allDay = ADataSet->findField(QStringLiteral("AllDayEvent"));
    const kvdata::Field* documents = ADataSet->findField(QStringLiteral("DMSCount"));
    const kvdata::Field* styleCode = ADataSet->findField(QStringLiteral("FS__"));

    QDateTime center = m_hooks.CenterDate ? m_hooks.CenterDate() : QDateTime();
    if (!center.isValid()) center = QDateTime::currentDateTime();
    const qint64 centerWall = WallSeconds(center);
    // The first row is the fallback for when no event has a valid start.
    AClosest = ADataSet->valueAt(0, id);
    // -1 means that no start has been measured yet; real distances are 0 or more.
    qint64 distance = -1;
    QHash<QString, int> resourceOf;
    for (int row = 0; row < rows; ++row) {
        const QVariant resource = ADataSet->valueAt(row, resourceID);
        const QString key = ResourceKey(resource);
        auto found = resourceOf.constFind(key);
        int r;
        // A resource is added when its key first appears, with the caption of that row. Rows for
        // A, B and A get the indexes 0, 1 and 0.
        if (found == resourceOf.cend()) {
            // Counted from 1, so the first resource takes the odd colour, as the blank one above
            // does.
            const int count = m_scheduler->ResourceCount() + 1;
            const QString text = ADataSet->valueAt(row, resourceCaption).toString();
            r = m_scheduler->AddResource(
                {resource, text, ColorFromBGR(count % 2 ? kOddResourceColor : kEvenResourceColor), true});
            resourceOf.insert(key, r);
            // Added in step with the scheduler's resource, so both have the same index;
            // ApplyResourceChecks depends on it.
            m_resources->SetChecked(m_resources->AddItem(text, resource), true);
        } else
            r = *found;
        TkvGanttEvent e;
        e.Caption = ADataSet->valueAt(row, caption).toString();
        e.Resource = r;
        e.AllDay = allDay && ADataSet->valueAt(row, *allDay).toInt() == 1;
        e.Start = ToDateTime(ADataSet->valueAt(row, dateFrom));
        e.Finish = ToDateTime(ADataSet->valueAt(row, dateTill));
        // An event without an end finishes when it starts, which also keeps the period's end valid
        // below.
        if (!e.Finish.isValid()) e.Finish = e.Start;
        e.ID = ADataSet->valueAt(row, id);
        if (documents) e.DMS = ADataSet->valueAt(row, *documents).toInt() > 0;
        // An event without a valid start is still added to the scheduler, but affects neither the
        // period nor the choice of the closest event.
        if (e.Start.isValid()) {
            // The period spans the earliest start to the latest finish: events from the 3rd to the
            // 5th and from the 4th to the 9th give the 3rd to the 9th.
            if (!m_periodFrom.isValid() || e.Start < m_periodFrom) m_periodFrom = e.Start;
            if (!m_periodTill.isValid() || e.Finish > m_periodTill) m_periodTill = e.Finish;
            // Only a start strictly closer wins: of equally close events the first row stays.
            const qint64 d = std::abs(WallSeconds(e.Start) - centerWall);
            // With the centre at 12:00, starts at 10:00 and 14:00 are both 7200 seconds away, and
            // the row read first is kept.
            if (distance < 0 || d < distance) {
                distance = d;
                AClosest = e.ID;
            }
        }
        // Without the column or the hook, events keep their default look. The two colours are
        // taken over only if the style assigns them, while bold follows the style either way.
        if (styleCode && m_hooks.Style) {
            const QVariant code = ADataSet->valueAt(row, *styleCode);
            QObject* found = code.isNull() || !code.isValid() ? nullptr : m_hooks.Style(code.toString());
            if (auto* style = qobject_cast<TkvStyle*>(found)) {
                if (style->IsAssigned(TkvStyle::svColor)) e.LabelColor = style->Color();
                if (style->IsAssigned(TkvStyle::svTextColor)) e.TextColor = style->TextColor();
                e.BoldFont = style->Bold();
            }
        }
        m_scheduler->AddEvent(e);
    }
    const QLocale locale;
    // If no row had a valid start, both dates are invalid and the labels stay empty.
    m_periodStart->setText(locale.toString(m_periodFrom.date(), QLocale::ShortFormat));
    m_periodEnd->setText(locale.toString(m_periodTill.date(), QLocale::ShortFormat));
    return true;
}

// Selecting here does not call the EventSelected hook. The selection is cleared before the search,
// so an unknown key returns false with nothing selected.
bool TkvGanttPanel::LocateEvent(const QVariant& AKey) {
    // The earlier value is restored rather than false, so a caller that has already suspended the
    // reports keeps them suspended.
    const bool suspended = m_selectionSuspended;
    m_selectionSuspended = true;
    kvp::ScopeExit resume([&] { m_selectionSuspended = suspended; });
    m_scheduler->ClearSelection();
    const int index = m_scheduler->FindEvent(AKey);
    if (index < 0) return false;
    const QDate date = m_scheduler->Event(index).Start.date();
    m_scheduler->GotoDate(date);
    {
        // The navigator shows the event's day; no period report for it.
        const QSignalBlocker quiet(m_navigator);
        m_navigator->setSelectedDate(date);
    }
    // GotoDate brings up the day and this the event itself, before it is selected.
    m_scheduler->MakeEventVisible(index);
    m_scheduler->SelectEvent(index, true);
    return true;
}

// The keys form a comma-separated list of SQL literals: numeric keys 7 and 12 give 7,12. With
// nothing selected the result is empty, which a caller building a condition from it has to handle.
QString TkvGanttPanel::GetSelectedKeys() const {
    QStringList keys;
    for (int index : m_scheduler->SelectedEvents())
        keys << KeyLiteral(m_scheduler->Event(index).ID);
    return keys.join(QLatin1Char(','));
}

QString TkvGanttPanel::PeriodText() const {
    return m_periodStart->text() + QStringLiteral(" - ") + m_periodEnd->text();
}

int TkvGanttPanel::TimeLineZoom() const {
    return m_zoomBar->value();
}

// The slider holds the value within 1 to 4, so 9 becomes 4, and a real change goes on to ApplyZoom
// by its signal.
void TkvGanttPanel::SetTimeLineZoom(int AValue) {
    m_zoomBar->setValue(AValue);
}

int TkvGanttPanel::ViewType() const {
    return m_viewCombo->currentData().toInt();
}

// A view left out of the combo box is not found, and the current one stays. Otherwise the change
// of index leads to ViewChosen.
void TkvGanttPanel::SetViewType(int AValue) {
    const int index = m_viewCombo->findData(AValue);
    if (index >= 0) m_viewCombo->setCurrentIndex(index);
}

bool TkvGanttPanel::ShowCalendar() const {
    return m_calendarCheck->isChecked();
}

void TkvGanttPanel::SetShowCalendar(bool AValue) {
    // The check box holds the state. A call that differs from it just sets it, and the nested call
    // from the toggle does the work below.
    if (m_calendarCheck->isChecked() != AValue) {
        m_calendarCheck->setChecked(AValue); // comes back here through the toggle
        return;
    }
    // Testing isHidden keeps a repeated call from resetting the height of a calendar already
    // shown.
    if (AValue && m_navigator->isHidden()) {
        // A navigator shown again takes the height it was given while hidden, else its own.
        m_navigator->setFixedHeight(m_navigatorHeight > 0 ? m_navigatorHeight
                                                          : m_navigator->sizeHint().height());
        m_navigator->show();
    } else if (!AValue)
        m_navigator->hide();
    UpdateSidePanel();
}

bool TkvGanttPanel::ShowControlBox() const {
    return m_resourcesCheck->isChecked();
}

void TkvGanttPanel::SetShowControlBox(bool AValue) {
    m_resourcesCheck->setChecked(AValue);
}

int TkvGanttPanel::DateNavigatorWidth() const {
    return m_navigatorWidth;
}

// The width belongs to the whole column, so the side pages change with the calendar. Zero and
// negative widths are ignored.
void TkvGanttPanel::SetDateNavigatorWidth(int AValue) {
    if (AValue <= 0) return;
    m_navigatorWidth = AValue;
    m_controlBox->setFixedWidth(AValue);
}

// While hidden, the stored height is returned; 0 then means that none was set and the calendar
// will take its own.
int TkvGanttPanel::DateNavigatorHeight() const {
    return m_navigator->isHidden() ? m_navigatorHeight : m_navigator->height();
}

// Zero is accepted and brings back the calendar's own height, but not before it is next shown.
void TkvGanttPanel::SetDateNavigatorHeight(int AValue) {
    if (AValue < 0) return;
    m_navigatorHeight = AValue;
    if (!m_navigator->isHidden() && AValue > 0) m_navigator->setFixedHeight(AValue);
}

// With no current item ViewType gives 0, which is ignored here. The cast relies on the item data
// matching the values of TkvGanttView.
void TkvGanttPanel::ViewChosen() {
    const int view = ViewType();
    if (view < 1 || view > 4) return;
    m_scheduler->SetView(TkvGanttView(view));
    m_zoomBar->setVisible(view == 1);
    // During construction nothing is visible yet, so the panel does not take the focus from
    // another widget.
    if (m_scheduler->isVisible() && m_scheduler->isEnabled()) m_scheduler->setFocus();
}

void TkvGanttPanel::ApplyZoom() {
    // A zoom chosen in another view waits for the bar's next change with the time line shown.
    if (m_scheduler->View() != TkvGanttView::TimeGrid) return;
    const TkvZoomStep& step = kZoomSteps[std::clamp(m_zoomBar->value(), 1, 4) - 1];
    m_scheduler->SetTimeGridScale(step.Major, step.MinorWidth, step.TimeStep);
}

void TkvGanttPanel::UpdateSidePanel() {
    const bool resources = m_resourcesCheck->isChecked();
    // Tabs appear only when there are two pages to choose from: resources switched on and a side
    // panel present. With just one of them, its page fills the space without tabs.
    m_sidePages->SetHideTabs(!(resources && m_hasSidePanel));
    m_resourcesSheet->SetTabVisible(resources);
    if (resources)
        m_sidePages->SetActivePage(m_resourcesSheet);
    else if (m_sideSheet)
        m_sidePages->SetActivePage(m_sideSheet);
    const bool box = resources || m_hasSidePanel;
    m_sidePages->setVisible(box);
    // The calendar alone is enough to keep the column. Its isHidden is asked because isVisible
    // would be false whenever the column itself is hidden, and the column could then not come
    // back.
    m_controlBox->setVisible(box || !m_navigator->isHidden());
}

void TkvGanttPanel::ApplyResourceChecks() {
    // The visibility changes are bracketed as one update of the scheduler.
    m_scheduler->BeginUpdate();
    for (int i = 0; i < m_resources->count(); ++i)
        m_scheduler->SetResourceVisible(i, m_resources->Checked(i));
    m_scheduler->EndUpdate();
}

// Of several selected events, the last in the scheduler's list is reported. Clearing the selection
// reports nothing.
void TkvGanttPanel::SchedulerSelectionChanged() {
    if (m_selectionSuspended) return;
    const QList<int> selected = m_scheduler->SelectedEvents();
    if (!selected.isEmpty() && m_hooks.EventSelected)
        m_hooks.EventSelected(m_scheduler->Event(selected.last()).ID);
}

// Runs when the date is picked in the calendar, since LocateEvent blocks the signal. The reported
// period is one day, from midnight to the next: the 5th at 00:00 to the 6th at 00:00.
void TkvGanttPanel::NavigatorDateChanged() {
    const QDate date = m_navigator->selectedDate();
    m_scheduler->GotoDate(date);
    if (m_hasSidePanel && m_hooks.PeriodChanged)
        m_hooks.PeriodChanged(QDateTime(date, QTime(0, 0)), QDateTime(date.addDays(1), QTime(0, 0)));
}

} // namespace kv
