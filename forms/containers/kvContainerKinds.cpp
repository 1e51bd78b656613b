/*
 * Shows several inner forms in one window, in four layouts: tab pages, a master above detail tabs,
 * a combo box over a stack, and dock panels. BuildContainer runs first and makes an empty host
 * widget per admitted form; ShowCurrentForm(false) then fills the start page and connects the
 * selectors. The tab, detail and combo layouts create a form when its page is first visited, the
 * dock layout creates them together. A page change asks the active form about unsaved changes,
 * then shows the new form, and if either step fails the selector goes back with its signals
 * blocked.
 */
#include "forms/containers/kvContainerKinds.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormsMessages.h"

#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

QVBoxLayout* ZeroLayout(QWidget* AWidget) {
    auto* layout = new QVBoxLayout(AWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Without the forms registry the form name stands in for the caption.
QString CaptionOf(TkvIFInfo* AEntry) {
    IkvForms* forms = Forms();
    return forms ? forms->GetFormCaption(AEntry->FormName()) : AEntry->FormName();
}

// Created without a parent: the tab widget, stack or dock panel it is put into takes ownership.
QWidget* NewHost(const QString& AName) {
    auto* host = new QWidget;
    host->setObjectName(AName);
    ZeroLayout(host);
    return host;
}

// Shows the entry's form: creates it on the first visit, re-activates it on a later one.
bool ShowEntryForm(TkvFormContainer* AContainer, TkvIFInfo* AEntry) {
    // Callers pass QList::value results, so an index out of range arrives here as null and is
    // refused.
    if (!AEntry) return false;
    if (!AEntry->Form) {
        // Form is read only after the creation succeeded; on failure the active form stays as it
        // was.
        if (!AContainer->CreateInnerForm(AEntry)) return false;
        AContainer->SetActiveForm(AEntry->Form);
        return true;
    }
    return AContainer->ActivateInnerForm(AEntry, true);
}

const QString kNoAccess = QStringLiteral("You haven't access right for this form.");
// Used twice: as the least height of the master and, in SetMasterHeight, as the least share left
// to the details.
constexpr int kMinMasterHeight = 50;
constexpr int kDesignedMasterHeight = 151;

// The user leaves the form of a page: false keeps him there (unsaved changes he did not give up).
bool MayLeave(TkvFormContainer* AContainer) {
    TkvMDIForm* active = AContainer->GetActiveForm();
    // With no active form there is nothing unsaved, so leaving is allowed.
    return !active || active->CheckUnsavedChanges(true);
}

// The form of the page left: its data is closed until the page is shown again.
void PageLeft(TkvIFInfo* ALeft, TkvIFInfo* AShown) {
    // Either entry may be null or still without a form. The comparison keeps the data open when
    // the page left is also the one shown.
    if (ALeft && ALeft != AShown && ALeft->Form) ALeft->Form->CloseDataSet();
    if (AShown && AShown->Form) AShown->Form->setFocus();
}

} // namespace

// ---- Paginal

TfrmPaginalContainer::TfrmPaginalContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcForms"));
    ZeroLayout(this)->addWidget(m_pages);
}

// Tabs and m_pageEntries grow together, so a tab's index is also its index in the list. Refused
// forms are in neither: if inner form 0 is refused, inner form 1 stands on tab 0. Inner form
// indexes must therefore be translated with indexOf before they are used as pages.
bool TfrmPaginalContainer::BuildContainer() {
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        m_pages->addTab(entry->Host, CaptionOf(entry));
        m_pageEntries << entry;
    }
    if (m_pageEntries.isEmpty()) {
        ShowFormsMessage(kNoAccess);
        return false;
    }
    m_pages->tabBar()->setVisible(
        !(ContainerParams()->GetValue(QStringLiteral("_HideSinglePage_")).toBool() &&
          m_pageEntries.size() == 1));
    return true;
}

bool TfrmPaginalContainer::ShowPage(int APage) {
    return ShowEntryForm(this, m_pageEntries.value(APage));
}

bool TfrmPaginalContainer::ShowCurrentForm(bool AAgain) {
    const int start = GetStartIndex();
    // GetStartIndex counts inner forms, not tabs. A start form that got no tab gives -1 here and
    // falls back to the first page.
    int page = start >= 0 ? int(m_pageEntries.indexOf(GetInnerInfo(start))) : 0;
    if (page < 0) page = 0;
    {
        // Keeps PageChanged out of a repeated call, when it is already connected; the page is
        // shown explicitly below.
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentIndex(page);
    }
    const bool shown = ShowPage(page);
    m_currentPage = page;
    // Connected on the first call alone; a second connection would run PageChanged twice per
    // change.
    if (!AAgain) connect(m_pages, &QTabWidget::currentChanged, this, &TfrmPaginalContainer::PageChanged);
    return shown;
}

void TfrmPaginalContainer::PageChanged(int APage) {
    if (APage == m_currentPage) return;
    // MayLeave has to come first: ShowPage changes the active form, and MayLeave asks that form.
    // The tab widget has already moved when this runs, so a refusal sets the old tab again.
    if (!MayLeave(this) || !ShowPage(APage)) {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentIndex(m_currentPage);
        return;
    }
    // The old entry is fetched before m_currentPage is overwritten, because PageLeft needs both.
    TkvIFInfo* left = m_pageEntries.value(m_currentPage);
    m_currentPage = APage;
    PageLeft(left, m_pageEntries.value(APage));
}

// ---- Master-detail

TfrmMasterDetailContainer::TfrmMasterDetailContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("pnlTop"));
    m_top->setFixedHeight(27);
    auto* topLayout = new QHBoxLayout(m_top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    m_masterViews = new QComboBox(m_top);
    m_masterViews->setObjectName(QStringLiteral("cboMasterViews"));
    m_masterViews->setFixedWidth(270);
    // Reached by mouse but not by the Tab key, so tabbing through the forms does not stop here.
    m_masterViews->setFocusPolicy(Qt::ClickFocus);
    topLayout->addWidget(m_masterViews);
    topLayout->addStretch();
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splMain"));
    m_splitter->setChildrenCollapsible(false);
    m_masterPages = new QTabWidget;
    m_masterPages->setObjectName(QStringLiteral("pgcMaster"));
    m_masterPages->setMinimumHeight(kMinMasterHeight); // the splitter stops there
    m_splitter->addWidget(m_masterPages);
    QVBoxLayout* layout = ZeroLayout(this);
    layout->addWidget(m_top);
    layout->addWidget(m_splitter, 1);
    // A master higher than the window allows, or lower than 50 pixels, is corrected.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int APos) {
        // The master is the splitter's first widget, so the handle's position equals the master's
        // height. The value is remembered here for SavePlacement.
        const int height = MasterHeightFor(APos);
        m_masterHeight = height;
        if (height != APos) SetMasterHeight(height);
    });
}

bool TfrmMasterDetailContainer::BuildContainer() {
    const bool usePages = ContainerParams()->GetValue(QStringLiteral("_UsePages_")).toBool();
    const bool hideSingle = ContainerParams()->GetValue(QStringLiteral("_HideSinglePage_")).toBool();
    // Master views: several only while every master is a metadata viewer.
    bool viewers = false;
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!entry->Registration->IsMaster()) continue;
        IkvFormRegInfo* reg = entry->Registration->GetFormRegInfo();
        const bool viewer = reg && reg->GetKind() == 3;
        // The first admitted master decides the mode. With masters viewer A, form B, viewer C, the
        // views are A and C; with B, A, C the loop ends after B. While none is admitted yet, the
        // next master decides anew.
        if (m_masterEntries.isEmpty()) {
            viewers = viewer;
        } else if (!viewers) {
            break;
        } else if (!viewer) {
            continue;
        }
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        // Tab, combo item and list entry are added together, so one index fits all three and
        // MasterViewChosen can serve both selectors.
        m_masterPages->addTab(entry->Host, CaptionOf(entry));
        m_masterViews->addItem(CaptionOf(entry), i);
        m_masterEntries << entry;
    }
    if (m_masterEntries.isEmpty()) {
        ShowFormsMessage(kNoAccess);
        return false;
    }
    // One selector at a time: the combo strip, or the tab bar when pages are asked for. The tab
    // bar is also hidden for a single master if the parameters say so.
    m_top->setVisible(!usePages);
    m_masterPages->tabBar()->setVisible(usePages && !(hideSingle && m_masterEntries.size() == 1));
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (entry->Registration->IsMaster() || !IsInnerFormAllowed(entry->Registration)) continue;
        // Created with the first admitted detail. A null m_details therefore means there are no
        // details, and the methods below test for that.
        if (!m_details) {
            m_details = new QTabWidget;
            m_details->setObjectName(QStringLiteral("pgcDetail"));
            m_splitter->addWidget(m_details);
            // The master keeps its height when the window is resized; the details take the rest.
            m_splitter->setStretchFactor(0, 0);
            m_splitter->setStretchFactor(1, 1);
        }
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        m_details->addTab(entry->Host, CaptionOf(entry));
        m_detailEntries << entry;
    }
    if (m_details) m_details->tabBar()->setVisible(!(hideSingle && m_detailEntries.size() == 1));
    // A start form the user may not see refuses the opening with its name.
    const int start = GetStartIndex();
    TkvIFInfo* startEntry = GetInnerInfo(start);
    // Applies to a start form that is a master. A detail without a tab does not stop the opening;
    // ShowCurrentForm takes the first detail page instead.
    if (startEntry && startEntry->Registration->IsMaster() && !m_masterEntries.contains(startEntry)) {
        ShowFormsMessage(kNoAccess + QStringLiteral(" (") +
                         ContainerParams()->GetValue(QStringLiteral("cp_ActiveInnerForm")).toString() +
                         QLatin1Char(')'));
        return false;
    }
    // -1 stands for no stored height and lets MasterHeightFor choose one.
    int height = -1;
    if (HasApp() && HasTools() && !App()->GetUserIniFile().isEmpty())
        height = Tools()
                     ->ReadIniValue(GetSettingsSection(), QStringLiteral("MasterHeight"), -1,
                                    App()->GetUserIniFile())
                     .toInt();
    SetMasterHeight(height);
    return true;
}

bool TfrmMasterDetailContainer::SelectMasterView(int AView) {
    TkvIFInfo* entry = m_masterEntries.value(AView);
    if (!entry) return false;
    // Choosing the view already shown succeeds without asking about unsaved changes or activating
    // the form again.
    if (entry == m_master) return true;
    if (!MayLeave(this)) return false;
    if (m_master && m_master->Form) m_master->Form->ShowPage(false);
    if (!ShowEntryForm(this, entry)) return false;
    // Recorded after the form was shown, so a refused change leaves m_master on the previous view,
    // which MasterViewChosen needs to set the selectors back.
    m_master = entry;
    {
        // Both selectors follow the new view, whichever one the user used; blocking them keeps the
        // other from reporting it as a second choice.
        const QSignalBlocker quietViews(m_masterViews);
        const QSignalBlocker quietPages(m_masterPages);
        m_masterViews->setCurrentIndex(AView);
        m_masterPages->setCurrentIndex(AView);
    }
    return true;
}

// Receives changes from the combo box and from the tabs. m_switching drops calls that arrive while
// a switch is running, for instance from an event loop opened by a question; DetailChanged
// respects the same flag.
void TfrmMasterDetailContainer::MasterViewChosen(int AView) {
    if (m_switching) return;
    m_switching = true;
    const int previous = int(m_masterEntries.indexOf(m_master));
    if (SelectMasterView(AView)) {
        if (m_master->Form) m_master->Form->setFocus();
    } else {
        // The previous view stays.
        const QSignalBlocker quietViews(m_masterViews);
        const QSignalBlocker quietPages(m_masterPages);
        m_masterViews->setCurrentIndex(previous);
        m_masterPages->setCurrentIndex(previous);
    }
    m_switching = false;
}

// Turns a requested height into one that may be used. -1 takes a positive preset, else the current
// height, else 151 while the master is not visible yet. The result is at least 50: 30 becomes 50,
// and -1 with a preset of 200 becomes 200.
int TfrmMasterDetailContainer::MasterHeightFor(int AHeight) {
    int height = AHeight;
    if (height == -1) {
        const QVariant preset = ContainerParams()->GetValue(QStringLiteral("fc_DefaultMasterHeight"));
        // Before the first layout the designed height.
        const int current = m_masterPages->isVisible() ? m_masterPages->height() : kDesignedMasterHeight;
        height = VarIsClear(preset) || preset.toInt() <= 0 ? current : preset.toInt();
    }
    return qMax(height, kMinMasterHeight);
}

bool TfrmMasterDetailContainer::ShowDetail(int APage) {
    TkvIFInfo* entry = m_detailEntries.value(APage);
    if (!entry) return false;
    // Taken before ShowEntryForm, which can make the detail the active form. Only an active master
    // is put back; if a detail was active, the new detail takes its place.
    TkvMDIForm* active = GetActiveForm();
    const bool shown = ShowEntryForm(this, entry);
    if (active && m_master && active == m_master->Form) SetActiveForm(active); // the master keeps the focus
    return shown;
}

void TfrmMasterDetailContainer::DetailChanged(int APage) {
    if (APage == m_currentDetail || m_switching) return;
    // The active form may be the master, so its unsaved changes can hold back a change of detail
    // page as well.
    if (!MayLeave(this) || !ShowDetail(APage)) {
        const QSignalBlocker quiet(m_details);
        m_details->setCurrentIndex(m_currentDetail);
        return;
    }
    TkvIFInfo* left = m_detailEntries.value(m_currentDetail);
    m_currentDetail = APage;
    PageLeft(left, m_detailEntries.value(APage));
}

bool TfrmMasterDetailContainer::ShowCurrentForm(bool AAgain) {
    const int start = GetStartIndex();
    int view = int(m_masterEntries.indexOf(GetInnerInfo(start)));
    if (view < 0) view = 0;
    // The start view counts only while no master has been selected; a repeated call keeps the view
    // the user chose and activates its form again.
    if (!m_master && !SelectMasterView(view)) return false;
    if (AAgain && !ActivateInnerForm(m_master, true)) return false;
    TkvMDIForm* master = m_master->Form;
    // Details are opened on the first call alone. The result of ShowDetail is not tested, so a
    // detail that cannot be shown does not keep the master from opening.
    if (m_details && !AAgain) {
        int page = start >= 0 ? int(m_detailEntries.indexOf(GetInnerInfo(start))) : 0;
        if (page < 0) page = 0;
        {
            const QSignalBlocker quiet(m_details);
            m_details->setCurrentIndex(page);
        }
        ShowDetail(page);
        m_currentDetail = page;
        connect(m_details, &QTabWidget::currentChanged, this, &TfrmMasterDetailContainer::DetailChanged);
    }
    if (!AAgain) {
        // Connected after the start view and page are set, so that the setup does not count as a
        // user's choice.
        connect(m_masterViews, &QComboBox::currentIndexChanged, this,
                &TfrmMasterDetailContainer::MasterViewChosen);
        connect(m_masterPages, &QTabWidget::currentChanged, this,
                &TfrmMasterDetailContainer::MasterViewChosen);
    }
    // Comes last, since opening a detail may have changed the active form: the window starts with
    // the master active.
    SetActiveForm(master);
    return true;
}

void TfrmMasterDetailContainer::showEvent(QShowEvent* AEvent) {
    TkvFormContainer::showEvent(AEvent);
    // The splitter shares out its height at the first layout: the master's comes back afterwards.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // A zero timer fires once control is back in the event loop, after the show has been
        // handled. With this as context object the call is dropped if the container is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { SetMasterHeight(m_masterHeight); });
    }
}

// Writes the section and key that BuildContainer reads. Without a user ini file the height lasts
// as long as the window.
void TfrmMasterDetailContainer::SavePlacement() {
    TkvFormContainer::SavePlacement();
    if (HasApp() && HasTools() && !App()->GetUserIniFile().isEmpty())
        Tools()->WriteIniValue(GetSettingsSection(), QStringLiteral("MasterHeight"), GetMasterHeight(),
                               App()->GetUserIniFile());
}

TkvMDIForm* TfrmMasterDetailContainer::GetMasterForm() {
    return m_master ? m_master->Form.data() : nullptr;
}

bool TfrmMasterDetailContainer::IsMasterForm(QWidget* AForm) {
    // By name: a master being built (its entry gets the form once it is initialized) is known.
    auto* form = qobject_cast<TkvMDIForm*>(AForm);
    // The container is compared too, so a form of the same name in another window does not count.
    // Names are matched without regard to case.
    if (!form || form->Container() != this) return false;
    const QString name = form->FormName().isEmpty() ? form->GetSettingsSection() : form->FormName();
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (entry->Registration->IsMaster() && entry->FormName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TfrmMasterDetailContainer::Notify(const QString& AEvent, QObject* AParam) {
    // The master hears the notification first, then the form's own handling runs. Without a master
    // form only the latter happens.
    if (TkvMDIForm* master = GetMasterForm()) master->Notify(AEvent, AParam);
    TkvAdvancedForm::Notify(AEvent, AParam);
}

int TfrmMasterDetailContainer::GetMasterHeight() {
    return m_masterHeight;
}

void TfrmMasterDetailContainer::SetMasterHeight(int AHeight) {
    // The height is stored even when there are no details to share the splitter with; the master
    // then fills it alone.
    m_masterHeight = MasterHeightFor(AHeight);
    if (!m_details) return;
    // Keeps the details' share at 50 or more even if the splitter is still small: at height 100
    // with a master of 151 the total is 201 and the shares are 151 and 50. At height 600 with a
    // master of 200 they are 200 and 400.
    const int total = qMax(m_splitter->height(), m_masterHeight + kMinMasterHeight);
    m_splitter->setSizes({m_masterHeight, total - m_masterHeight});
}

bool TfrmMasterDetailContainer::IsDetailVisible() {
    // Tests the explicit hide flag and not isVisible, so the answer also holds before the window
    // is on screen.
    return m_details && !m_details->isHidden();
}

void TfrmMasterDetailContainer::SetDetailVisible(bool AVisible) {
    if (m_details) m_details->setVisible(AVisible);
}

// Gives the settings section of the current detail's form; empty while there are no details or
// that page has no form yet.
QString TfrmMasterDetailContainer::GetDetailFormName() {
    if (!m_details) return QString();
    TkvIFInfo* entry = m_detailEntries.value(m_details->currentIndex());
    return entry && entry->Form ? entry->Form->GetSettingsSection() : QString();
}

void TfrmMasterDetailContainer::RequeryDetail() {
    if (!m_details) return;
    TkvIFInfo* entry = m_detailEntries.value(m_details->currentIndex());
    // Reaches the current page alone; details not visited yet have no form to requery.
    if (entry && entry->Form) entry->Form->Requery();
}

bool TfrmMasterDetailContainer::IsMasterInserting() {
    TkvMDIForm* master = GetMasterForm();
    return master && master->IsInserting();
}

QVariant TfrmMasterDetailContainer::GetMasterFieldValue(const QString& AFieldName) {
    TkvMDIForm* master = GetMasterForm();
    IkvAbstractData* data = master ? master->GetAbstractData() : nullptr;
    // Null covers four cases: no master form, no data, no such field, or a field that is null.
    // Callers that must tell a missing field apart use MasterFieldExists.
    return data && data->FieldExists(AFieldName) ? data->GetFieldValue(AFieldName) : Null();
}

bool TfrmMasterDetailContainer::MasterFieldExists(const QString& AFieldName) {
    TkvMDIForm* master = GetMasterForm();
    IkvAbstractData* data = master ? master->GetAbstractData() : nullptr;
    return data && data->FieldExists(AFieldName);
}

bool TfrmMasterDetailContainer::IsMasterEmpty() {
    TkvMDIForm* master = GetMasterForm();
    IkvAbstractData* data = master ? master->GetAbstractData() : nullptr;
    // A master without a form or data counts as empty, so callers need no separate test.
    return !data || data->IsEmpty();
}

bool TfrmMasterDetailContainer::RefreshMaster(bool ACurrentRecordOnly) {
    TkvMDIForm* master = GetMasterForm();
    return master && master->RefreshData(ACurrentRecordOnly);
}

// ---- Combo

TfrmComboContainer::TfrmComboContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("edForms"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pgcForm"));
    QVBoxLayout* layout = ZeroLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(m_stack, 1);
}

// Stack pages, combo items and m_entries are added in step and share one index, which can differ
// from the inner form index when a form is refused.
bool TfrmComboContainer::BuildContainer() {
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        m_stack->addWidget(entry->Host);
        m_combo->addItem(CaptionOf(entry));
        m_entries << entry;
    }
    // No admitted form: the window opens with an empty list.
    m_combo->setVisible(
        !(ContainerParams()->GetValue(QStringLiteral("_HideSinglePage_")).toBool() && m_entries.size() == 1));
    return true;
}

bool TfrmComboContainer::ShowEntry(int AIndex) {
    // A combo box reports -1 when nothing is selected. The range is checked before the stack is
    // touched, so a bad index changes nothing.
    if (AIndex < 0 || AIndex >= m_entries.size()) return false;
    // The stack moves before the form is known to open; EntryChosen has to put it back when
    // ShowEntryForm fails.
    m_stack->setCurrentIndex(AIndex);
    return ShowEntryForm(this, m_entries[AIndex]);
}

bool TfrmComboContainer::ShowCurrentForm(bool AAgain) {
    // Connected even when the list is empty, and ahead of the first selection, which is why the
    // signals are blocked below.
    if (!AAgain) connect(m_combo, &QComboBox::currentIndexChanged, this, &TfrmComboContainer::EntryChosen);
    if (m_entries.isEmpty()) return true;
    const int start = GetStartIndex();
    int index = start >= 0 ? int(m_entries.indexOf(GetInnerInfo(start))) : 0;
    if (index < 0) index = 0;
    {
        const QSignalBlocker quiet(m_combo);
        m_combo->setCurrentIndex(index);
    }
    const bool shown = ShowEntry(index);
    // m_lastIndex names an entry whose form was really shown, since EntryChosen returns to it
    // after a refusal.
    if (shown) m_lastIndex = index;
    return shown;
}

void TfrmComboContainer::EntryChosen(int AIndex) {
    if (AIndex == m_lastIndex) return;
    if (!MayLeave(this) || !ShowEntry(AIndex)) {
        const QSignalBlocker quiet(m_combo);
        m_combo->setCurrentIndex(m_lastIndex);
        // Without an earlier entry there is no stack page to go back to, and the combo box is left
        // with no selection.
        if (m_lastIndex >= 0) m_stack->setCurrentIndex(m_lastIndex);
        return;
    }
    TkvIFInfo* left = m_entries.value(m_lastIndex);
    m_lastIndex = AIndex;
    PageLeft(left, m_entries.value(AIndex));
}

// ---- Dock

TfrmDockContainer::TfrmDockContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_site = new QMainWindow(this);
    m_site->setWindowFlags(Qt::Widget); // QMainWindow makes itself a window; this one lives inside the form
    m_site->setObjectName(QStringLiteral("dckSite"));
    m_site->setDockNestingEnabled(true);
    // Without a central widget the dock panels share the whole area among themselves.
    m_site->setCentralWidget(nullptr);
    ZeroLayout(this)->addWidget(m_site);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrRefresh"));
    connect(m_timer, &QTimer::timeout, this, &TfrmDockContainer::TimerElapsed);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
        m_appActive = AState == Qt::ApplicationActive;
        // Catches up a refresh that fell due while the program was in the background, provided
        // this container is the active one.
        if (m_appActive && m_containerActive && m_refreshPending) RefreshNow();
    });
}

bool TfrmDockContainer::BuildContainer() {
    QDockWidget* previous = nullptr;
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        // Every form the user may open gets a panel; the registry says why another one does not.
        if (Forms() && !Forms()->HasAccess(entry->FormName(), false)) continue;
        auto* panel = new QDockWidget(CaptionOf(entry), m_site);
        // QMainWindow saves and restores its docks by object name, so LayoutText and
        // ApplyLayoutText depend on these names staying the same and being distinct.
        panel->setObjectName(QStringLiteral("dkp") + entry->FormName());
        // The closable feature is left out: a panel can be moved and floated but has no close
        // button.
        panel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        panel->setAllowedAreas(Qt::AllDockWidgetAreas);
        QWidget* host = NewHost(QStringLiteral("pnl") + entry->FormName());
        panel->setWidget(host);
        entry->Host = host;
        // The default layout splits the previous panel in turn. With four admitted forms, 1 stands
        // right of 0, 2 below 1, and 3 right of 2. The counter includes refused forms, so a gap
        // can put two splits of the same direction in a row.
        if (previous)
            m_site->splitDockWidget(previous, panel, i % 2 ? Qt::Horizontal : Qt::Vertical);
        else
            m_site->addDockWidget(Qt::TopDockWidgetArea, panel);
        previous = panel;
    }
    // The timed refresh runs from the opening on: the program is in front and this container is
    // the window the user just opened.
    const int seconds = ContainerParams()->GetValue(QStringLiteral("_RefreshTimer_")).toInt();
    m_appActive = QGuiApplication::applicationState() != Qt::ApplicationHidden &&
                  QGuiApplication::applicationState() != Qt::ApplicationSuspended;
    m_containerActive = true;
    // Zero, a negative or a missing value leaves the timer off. Shorter intervals are raised to
    // ten seconds: 5 becomes 10000 ms.
    if (seconds > 0) {
        m_timer->setInterval(qMax(seconds, 10) * 1000);
        m_timer->start();
    }
    return true;
}

bool TfrmDockContainer::ShowCurrentForm(bool AAgain) {
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        // No host means the form was refused in BuildContainer.
        if (!entry->Host) continue;
        // A form that cannot be created leaves its panel empty and the loop goes on, so the other
        // panels still open.
        if (!entry->Form)
            CreateInnerForm(entry);
        else
            ActivateInnerForm(entry, true);
    }
    const int start = GetStartIndex();
    TkvIFInfo* first = start >= 0 ? GetInnerInfo(start) : nullptr;
    // Without a start entry the first one that has a form becomes active.
    for (int i = 0; !first && i < GetInnerFormCount(); ++i)
        if (GetInnerInfo(i)->Form) first = GetInnerInfo(i);
    if (first && first->Form) SetActiveForm(first->Form);
    return true;
}

// Activation makes up for a missed refresh, provided the program itself is in front; otherwise the
// application state handler does it later.
void TfrmDockContainer::ContainerActivated(bool AActive) {
    m_containerActive = AActive;
    if (AActive && m_appActive && m_refreshPending) RefreshNow();
}

void TfrmDockContainer::TimerElapsed() {
    if (m_appActive && m_containerActive)
        RefreshNow();
    else
        m_refreshPending = true;
}

void TfrmDockContainer::RefreshNow() {
    m_refreshPending = false;
    const bool running = m_timer->isActive();
    // Stopped while the forms reload, so that a tick cannot start a second refresh inside this one
    // and the next interval counts from the end of the work.
    m_timer->stop();
    // The destructor starts the timer again on leaving the function, also through an exception,
    // but not if it was off before.
    struct Restart {
        QTimer* timer;
        bool running;
        ~Restart() {
            if (running) timer->start();
        }
    } restart{m_timer, running};
    for (int i = 0; i < GetInnerFormCount(); ++i)
        if (TkvMDIForm* form = GetInnerInfo(i)->Form) form->RefreshData(false);
}

QString TfrmDockContainer::LayoutText() const {
    // The dock state is binary; Base64 makes it plain text that can be stored as a string.
    return QString::fromLatin1(m_site->saveState().toBase64());
}

// The panels must exist already, so this belongs after BuildContainer; the state is applied to
// docks with matching object names.
void TfrmDockContainer::ApplyLayoutText(const QString& AText) {
    m_site->restoreState(QByteArray::fromBase64(AText.toLatin1()));
}

} // namespace kv
