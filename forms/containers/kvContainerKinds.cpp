#include "forms/containers/kvContainerKinds.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormsMessages.h"

#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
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

QString CaptionOf(TkvIFInfo* AEntry) {
    IkvForms* forms = Forms();
    return forms ? forms->GetFormCaption(AEntry->FormName()) : AEntry->FormName();
}

QWidget* NewHost(const QString& AName) {
    auto* host = new QWidget;
    host->setObjectName(AName);
    ZeroLayout(host);
    return host;
}

// Shows the entry's form: creates it on the first visit, re-activates it on a later one.
bool ShowEntryForm(TkvFormContainer* AContainer, TkvIFInfo* AEntry) {
    if (!AEntry) return false;
    if (!AEntry->Form) {
        if (!AContainer->CreateInnerForm(AEntry)) return false;
        AContainer->SetActiveForm(AEntry->Form);
        return true;
    }
    return AContainer->ActivateInnerForm(AEntry, true);
}

void EmptyMessage(TkvFormContainer* AContainer) {
    ShowFormsMessage(QStringLiteral("Container '%1' is empty.").arg(AContainer->GetSettingsSection()));
}

} // namespace

// ---- Paginal

TfrmPaginalContainer::TfrmPaginalContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcForms"));
    ZeroLayout(this)->addWidget(m_pages);
}

bool TfrmPaginalContainer::BuildContainer() {
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        m_pages->addTab(entry->Host, CaptionOf(entry));
        m_pageEntries << entry;
    }
    if (m_pageEntries.isEmpty()) {
        EmptyMessage(this);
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
    int page = start >= 0 ? int(m_pageEntries.indexOf(GetInnerInfo(start))) : 0;
    if (page < 0) page = 0;
    m_pages->setCurrentIndex(page);
    const bool shown = ShowPage(page);
    if (!AAgain) connect(m_pages, &QTabWidget::currentChanged, this, [this](int APage) { ShowPage(APage); });
    return shown;
}

// ---- Master-detail

TfrmMasterDetailContainer::TfrmMasterDetailContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splMain"));
    m_splitter->setChildrenCollapsible(false);
    ZeroLayout(this)->addWidget(m_splitter);
}

bool TfrmMasterDetailContainer::BuildContainer() {
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        if (!m_master && entry->Registration->IsMaster()) {
            m_master = entry;
            m_masterHost = NewHost(QStringLiteral("pnlMaster"));
            entry->Host = m_masterHost;
            m_splitter->addWidget(m_masterHost);
            continue;
        }
        if (!m_details) {
            m_details = new QTabWidget;
            m_details->setObjectName(QStringLiteral("pgcDetail"));
            m_splitter->addWidget(m_details);
        }
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        m_details->addTab(entry->Host, CaptionOf(entry));
        m_detailEntries << entry;
    }
    if (!m_master) {
        EmptyMessage(this);
        return false;
    }
    const int height = ContainerParams()->GetValue(QStringLiteral("fc_DefaultMasterHeight")).toInt();
    if (height > 0 && m_details) m_splitter->setSizes({height, qMax(50, 600 - height)});
    return true;
}

bool TfrmMasterDetailContainer::ShowDetail(int APage) {
    TkvIFInfo* entry = m_detailEntries.value(APage);
    if (!entry) return false;
    TkvMDIForm* active = GetActiveForm();
    const bool shown = ShowEntryForm(this, entry);
    if (active && active == m_master->Form) SetActiveForm(active); // the master keeps the focus
    return shown;
}

bool TfrmMasterDetailContainer::ShowCurrentForm(bool AAgain) {
    if (!ShowEntryForm(this, m_master)) return false;
    TkvMDIForm* master = m_master->Form;
    if (m_details) {
        const int start = GetStartIndex();
        int page = start >= 0 ? int(m_detailEntries.indexOf(GetInnerInfo(start))) : 0;
        if (page < 0) page = 0;
        m_details->setCurrentIndex(page);
        ShowDetail(page);
        connect(m_details, &QTabWidget::currentChanged, this, [this](int APage) { ShowDetail(APage); });
    }
    SetActiveForm(master);
    return true;
}

TkvMDIForm* TfrmMasterDetailContainer::GetMasterForm() {
    return m_master ? m_master->Form.data() : nullptr;
}

bool TfrmMasterDetailContainer::IsMasterForm(QWidget* AForm) {
    if (!AForm || !m_master) return false;
    if (m_master->Form) return AForm == m_master->Form;
    // The master being built (its entry gets the form once it is initialized) knows it already.
    auto* form = qobject_cast<TkvMDIForm*>(AForm);
    return form && form->Container() == this &&
           form->FormName().compare(m_master->FormName(), Qt::CaseInsensitive) == 0;
}

void TfrmMasterDetailContainer::Notify(const QString& AEvent, QObject* AParam) {
    if (TkvMDIForm* master = GetMasterForm()) master->Notify(AEvent, AParam);
    TkvAdvancedForm::Notify(AEvent, AParam);
}

int TfrmMasterDetailContainer::GetMasterHeight() {
    return m_masterHost ? m_masterHost->height() : 0;
}

void TfrmMasterDetailContainer::SetMasterHeight(int AHeight) {
    if (!m_details) return;
    const int total = qMax(m_splitter->height(), AHeight + 50);
    m_splitter->setSizes({AHeight, total - AHeight});
}

bool TfrmMasterDetailContainer::IsDetailVisible() {
    return m_details && !m_details->isHidden();
}

void TfrmMasterDetailContainer::SetDetailVisible(bool AVisible) {
    if (m_details) m_details->setVisible(AVisible);
}

QString TfrmMasterDetailContainer::GetDetailFormName() {
    if (!m_details) return QString();
    TkvIFInfo* entry = m_detailEntries.value(m_details->currentIndex());
    return entry && entry->Form ? entry->Form->GetSettingsSection() : QString();
}

void TfrmMasterDetailContainer::RequeryDetail() {
    if (!m_details) return;
    TkvIFInfo* entry = m_detailEntries.value(m_details->currentIndex());
    if (entry && entry->Form) entry->Form->Requery();
}

bool TfrmMasterDetailContainer::IsMasterInserting() {
    TkvMDIForm* master = GetMasterForm();
    return master && master->IsInserting();
}

QVariant TfrmMasterDetailContainer::GetMasterFieldValue(const QString& AFieldName) {
    TkvMDIForm* master = GetMasterForm();
    IkvAbstractData* data = master ? master->GetAbstractData() : nullptr;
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

bool TfrmComboContainer::BuildContainer() {
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        entry->Host = NewHost(QStringLiteral("tsh") + entry->FormName());
        m_stack->addWidget(entry->Host);
        m_combo->addItem(CaptionOf(entry));
        m_entries << entry;
    }
    if (m_entries.isEmpty()) {
        EmptyMessage(this);
        return false;
    }
    m_combo->setVisible(
        !(ContainerParams()->GetValue(QStringLiteral("_HideSinglePage_")).toBool() && m_entries.size() == 1));
    return true;
}

bool TfrmComboContainer::ShowEntry(int AIndex) {
    if (AIndex < 0 || AIndex >= m_entries.size()) return false;
    m_stack->setCurrentIndex(AIndex);
    return ShowEntryForm(this, m_entries[AIndex]);
}

bool TfrmComboContainer::ShowCurrentForm(bool AAgain) {
    const int start = GetStartIndex();
    int index = start >= 0 ? int(m_entries.indexOf(GetInnerInfo(start))) : 0;
    if (index < 0) index = 0;
    m_combo->setCurrentIndex(index);
    const bool shown = ShowEntry(index);
    if (!AAgain)
        connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int AIndex) { ShowEntry(AIndex); });
    return shown;
}

// ---- Dock

TfrmDockContainer::TfrmDockContainer(QWidget* AParent) : TkvFormContainer(AParent) {
    m_site = new QMainWindow(this);
    m_site->setWindowFlags(Qt::Widget); // QMainWindow makes itself a window; this one lives inside the form
    m_site->setObjectName(QStringLiteral("dckSite"));
    m_site->setDockNestingEnabled(true);
    m_site->setCentralWidget(nullptr);
    ZeroLayout(this)->addWidget(m_site);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrRefresh"));
    connect(m_timer, &QTimer::timeout, this, &TfrmDockContainer::TimerElapsed);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
        m_appActive = AState == Qt::ApplicationActive;
        if (m_appActive && m_containerActive && m_refreshPending) RefreshNow();
    });
}

bool TfrmDockContainer::BuildContainer() {
    QDockWidget* previous = nullptr;
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!IsInnerFormAllowed(entry->Registration)) continue;
        auto* panel = new QDockWidget(CaptionOf(entry), m_site);
        panel->setObjectName(QStringLiteral("dkp") + entry->FormName());
        panel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        panel->setAllowedAreas(Qt::AllDockWidgetAreas);
        QWidget* host = NewHost(QStringLiteral("pnl") + entry->FormName());
        panel->setWidget(host);
        entry->Host = host;
        if (previous)
            m_site->splitDockWidget(previous, panel, i % 2 ? Qt::Horizontal : Qt::Vertical);
        else
            m_site->addDockWidget(Qt::TopDockWidgetArea, panel);
        previous = panel;
    }
    if (!previous) {
        EmptyMessage(this);
        return false;
    }
    // The timed refresh runs from the opening on: the program is in front and this container is
    // the window the user just opened.
    const int seconds = ContainerParams()->GetValue(QStringLiteral("_RefreshTimer_")).toInt();
    m_appActive = QGuiApplication::applicationState() != Qt::ApplicationHidden &&
                  QGuiApplication::applicationState() != Qt::ApplicationSuspended;
    m_containerActive = true;
    if (seconds > 0) {
        m_timer->setInterval(qMax(seconds, 10) * 1000);
        m_timer->start();
    }
    return true;
}

bool TfrmDockContainer::ShowCurrentForm(bool AAgain) {
    bool any = false;
    for (int i = 0; i < GetInnerFormCount(); ++i) {
        TkvIFInfo* entry = GetInnerInfo(i);
        if (!entry->Host) continue;
        if (!entry->Form ? CreateInnerForm(entry) : ActivateInnerForm(entry, true)) any = true;
    }
    const int start = GetStartIndex();
    TkvIFInfo* first = start >= 0 ? GetInnerInfo(start) : nullptr;
    for (int i = 0; !first && i < GetInnerFormCount(); ++i)
        if (GetInnerInfo(i)->Form) first = GetInnerInfo(i);
    if (first && first->Form) SetActiveForm(first->Form);
    return any;
}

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
    m_timer->stop();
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
    return QString::fromLatin1(m_site->saveState().toBase64());
}

void TfrmDockContainer::ApplyLayoutText(const QString& AText) {
    m_site->restoreState(QByteArray::fromBase64(AText.toLatin1()));
}

} // namespace kv
