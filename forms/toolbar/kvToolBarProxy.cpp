/*
 * Builds a form's tool bar over a list of child actions and keeps the state of both in step. The
 * constructor has the caller fill the list, indexes it by lower-case name, wires the commands to
 * host callbacks and filter methods, and lets Build place mirrors of the actions on the bar and in
 * its menus. From then on code changes the child actions, and the mirrors follow through the
 * changed signal. SetGrid, SetTree and BindDataSet choose what the record counter and the filters
 * work on, and UpdateActionStates derives enabled and visible flags from that and from the host's
 * answers. Restrictions only take away, so UpdateActionStates applies them last.
 */
#include "forms/toolbar/kvToolBarProxy.h"

#include "controls/base/kvImageSource.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/ui/kvActionProxy.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "platform/common/Exception.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace kv {

// The constructor raises if one of these is absent, because later code uses many of them without a
// null check. Optional actions such as actExit or actBuild stay out of the list and are looked up
// silently.
const QStringList TkvToolBarProxy::RequiredActions = {QStringLiteral("actGridPage"),
                                                      QStringLiteral("actFormPage"),
                                                      QStringLiteral("actReturnValue"),
                                                      QStringLiteral("actFirst"),
                                                      QStringLiteral("actPrior"),
                                                      QStringLiteral("actNext"),
                                                      QStringLiteral("actLast"),
                                                      QStringLiteral("actTreeState"),
                                                      QStringLiteral("actNew"),
                                                      QStringLiteral("actNewChild"),
                                                      QStringLiteral("actEdit"),
                                                      QStringLiteral("actSave"),
                                                      QStringLiteral("actCancel"),
                                                      QStringLiteral("actDelete"),
                                                      QStringLiteral("actExtFunctions"),
                                                      QStringLiteral("actEditLangText"),
                                                      QStringLiteral("actTranslatePanel"),
                                                      QStringLiteral("actEditComments"),
                                                      QStringLiteral("actRefresh"),
                                                      QStringLiteral("actExpand"),
                                                      QStringLiteral("actColapse"),
                                                      QStringLiteral("actExport2XLS"),
                                                      QStringLiteral("actExport2HTML"),
                                                      QStringLiteral("actExport2XML"),
                                                      QStringLiteral("actExport2TXT"),
                                                      QStringLiteral("actFormFilter"),
                                                      QStringLiteral("actFormFilterCancel"),
                                                      QStringLiteral("actFormFilterCancelAll"),
                                                      QStringLiteral("actFormFilterRefresh"),
                                                      QStringLiteral("actAddGridView"),
                                                      QStringLiteral("actEditGridView"),
                                                      QStringLiteral("actDeleteGridView"),
                                                      QStringLiteral("actGridOptions"),
                                                      QStringLiteral("actSaveLayout"),
                                                      QStringLiteral("actSaveLayoutTo"),
                                                      QStringLiteral("actLoadLayout"),
                                                      QStringLiteral("actSaveDefValues"),
                                                      QStringLiteral("actDeleteLayout"),
                                                      QStringLiteral("actGridPreview"),
                                                      QStringLiteral("actGridFormSwitch")};

namespace {

// A stand-in of a child action on the bar or in a menu: it shows the action's state and runs
// it through Execute, so that a locked list runs nothing.
QAction* Mirror(TkvChildAction* AAction, QObject* AParent) {
    // The parent owns the mirror, so a mirror made for a menu goes away with that menu.
    auto* m = new QAction(AParent);
    // Copies the whole state each time, since the changed signal does not tell which property
    // changed. Checkable goes before checked, because a checked state has no effect on an action
    // that is not checkable.
    auto sync = [AAction, m] {
        m->setText(AAction->text());
        m->setIcon(AAction->icon());
        m->setToolTip(AAction->toolTip());
        m->setEnabled(AAction->isEnabled());
        m->setVisible(AAction->isVisible());
        m->setCheckable(AAction->isCheckable());
        m->setChecked(AAction->isChecked());
    };
    // The mirror is the context object, so the connection ends when the mirror is destroyed and
    // the lambda cannot touch a dead pointer.
    QObject::connect(AAction, &QAction::changed, m, sync);
    sync();
    QObject::connect(m, &QAction::triggered, AAction, [AAction] { AAction->Execute(); });
    return m;
}

// An item of the bar takes its picture from the main window's image list, which the child actions
// carry (none in a bare form of the tests: then only the index is kept).
void SetImage(QAction* AAction, int AIndex, const QObject* AImages) {
    AAction->setProperty(kvImageIndexProperty, AIndex);
    // An index at or past the count leaves the icon as it was: index 7 needs at least 8 pictures
    // in the list.
    if (const IkvImageSource* images = ImageSourceOf(AImages); images && AIndex < images->ImageCount())
        AAction->setIcon(images->ImageAt(AIndex));
}

} // namespace

// Members are initialised in the order the class declares them, so m_host has to stand ahead of
// m_filters and m_documents, which read it. AHost is moved from here; the body must use m_host.
TkvToolBarProxy::TkvToolBarProxy(QWidget* AParent, TkvToolBarHost AHost,
                                 const TkvActionCreator& ACreateActions)
    : QWidget(AParent), m_host(std::move(AHost)), m_actions(new TkvChildActionList(this)),
      m_bar(new QToolBar(this)), m_counter(new TkvRecordCounter(this)),
      m_filters(new TkvToolBarFilters(this, m_host.Filters)),
      m_documents(new TkvToolBarDocuments(this, m_host.Documents)) {
    // The creator has to parent its actions directly to the list, because only direct children are
    // indexed below. Without a creator the index stays empty and the check of the required actions
    // raises.
    if (ACreateActions) ACreateActions(m_actions);
    for (QObject* child : m_actions->children())
        if (auto* a = dynamic_cast<TkvChildAction*>(child)) m_registry.insert(a->objectName().toLower(), a);
    // The list stays locked until UpdateActionLock finds the bar active and the host current.
    m_actions->Locked = true;
    // This check runs before the first use of Act below, so a missing required action ends
    // construction with its name in the message.
    for (const QString& name : RequiredActions)
        FindAction(name); // raises for a missing one
    for (const char* name : {"actFirst", "actPrior", "actNext", "actLast", "actRefresh", "actNew", "actSave",
                             "actCancel", "actDelete", "actTreeState"})
        Act(name)->setVisible(true);
    // The numbers are the kinds handed to ExportGrid; UpdateActionStates asks CanExport with the
    // same 0 to 3 in the same order, so both tables must change together.
    const std::pair<const char*, int> exports[] = {
        {"actExport2XLS", 0}, {"actExport2HTML", 1}, {"actExport2XML", 2}, {"actExport2TXT", 3}};
    for (const auto& [name, kind] : exports)
        connect(Act(name), &QAction::triggered, this, [this, kind = kind] {
            // The callback is optional and is tested when the command runs; without one the
            // command does nothing.
            if (m_host.ExportGrid) m_host.ExportGrid(kind);
        });
    const std::pair<const char*, void (TkvToolBarFilters::*)()> filterCommands[] = {
        {"actFormFilter", &TkvToolBarFilters::EditFilters},
        {"actFormFilterRefresh", &TkvToolBarFilters::RefreshFilter},
        {"actFormFilterCancel", &TkvToolBarFilters::CancelFilter},
        {"actFormFilterCancelAll", &TkvToolBarFilters::CancelAllColumnFilters}};
    for (const auto& [name, command] : filterCommands)
        connect(Act(name), &QAction::triggered, m_filters, command);
    connect(Act("actGridOptions"), &QAction::triggered, this, [this] {
        if (m_host.ShowGridConfig) m_host.ShowGridConfig();
    });
    connect(Act("actGridPreview"), &QAction::triggered, this, [this] {
        if (m_host.PreviewGrid) m_host.PreviewGrid();
    });
    // The lock is worked out anew on each signal, because the edit sheet may have become active
    // since the last update.
    connect(m_filters, &TkvToolBarFilters::Changed, this, [this] { UpdateFilterStates(FiltersLocked()); });
    TkvChildAction* sw = Act("actGridFormSwitch");
    // Picture 7 belongs to the grid page; SetPageState swaps it for 6 when the form page comes up.
    SetImage(sw, 7, m_actions->GetImages());
    connect(sw, &QAction::triggered, this, [this] {
        // Asks the host for the other page. m_formPage is not flipped here but in SetPageState, so
        // the picture changes only once a page state is reported.
        if (m_host.ShowPage) m_host.ShowPage(!m_formPage);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly); // text for actions without a picture
    // Build needs the filled index and the counter, filter and document helpers. It also creates
    // m_viewImage, which the table below reads.
    Build();
    // The pictures before the combos: filter, view and document from the image list, else borrowed
    // from their commands.
    const std::tuple<QLabel*, int, const char*> pictures[] = {
        {m_filters->Image(), 14, "actFormFilter"},
        {m_viewImage, 6, "actAddGridView"},
        {m_documents->Image(), 28, "actDMSFilesCheckOut"}};
    const IkvImageSource* images = ImageSourceOf(m_actions->GetImages());
    for (const auto& [label, index, name] : pictures) {
        // Inside a container Build adds no grid view items, so there is no view label to fill.
        if (!label) continue;
        // With 20 pictures in the list, 14 and 6 come from it, while 28 is out of range and falls
        // back to the icon of actDMSFilesCheckOut, if that action exists and has one. With
        // neither, the label stays empty.
        QIcon icon = images && index < images->ImageCount() ? images->ImageAt(index) : QIcon();
        if (TkvChildAction* a = Act(name); icon.isNull() && a) icon = a->icon();
        if (!icon.isNull()) label->setPixmap(icon.pixmap(16, 16));
    }
    // Comes after the setVisible calls above, which would otherwise show a restricted action
    // again. SetGrid and BindDataSet repeat it when the dataset changes.
    ApplyRestrictions();
}

// Looks up without regard to case, so "ACTNEW" finds actNew. For an unknown name it raises, or
// returns null when ASilent is set.
TkvChildAction* TkvToolBarProxy::FindAction(const QString& AName, bool ASilent) const {
    TkvChildAction* a = m_registry.value(AName.toLower());
    if (!a && !ASilent) throw kvp::Exception(QStringLiteral("Action '%1' not found!").arg(AName));
    return a;
}

QAction* TkvToolBarProxy::MirrorNamed(TkvChildAction* AAction, QObject* AParent) const {
    QAction* m = Mirror(AAction, AParent);
    m->setObjectName(QStringLiteral("tb_") + AAction->objectName());
    return m;
}

// Returns the button that the bar made for the mirror, or null when the action does not exist, so
// callers can pass optional names and must check the result.
QToolButton* TkvToolBarProxy::AddAction(const QString& AName) {
    TkvChildAction* a = FindAction(AName, true);
    if (!a) return nullptr;
    QAction* m = MirrorNamed(a, m_bar);
    // Replaces the name MirrorNamed gave, so the object name keeps the spelling of the caller:
    // asking for "actnew" yields tb_actnew even if the action is called actNew.
    m->setObjectName(QStringLiteral("tb_") + AName);
    m_bar->addAction(m);
    return qobject_cast<QToolButton*>(m_bar->widgetForAction(m));
}

// Adds the items in order and calls itself for submenus. A "-" becomes a separator, and a name
// without an action is skipped together with its children.
void TkvToolBarProxy::FillMenu(QMenu* AMenu, const std::vector<TkvToolBarItem>& AItems) {
    for (const TkvToolBarItem& item : AItems) {
        if (item.Name == QLatin1String("-")) {
            AMenu->addSeparator();
            continue;
        }
        // An empty name stands for an invalid or system action: nothing to show.
        TkvChildAction* a = item.Name.isEmpty() ? nullptr : FindAction(item.Name, true);
        if (!a) continue;
        QAction* entry = MirrorNamed(a, AMenu);
        AMenu->addAction(entry);
        if (item.IsSubmenu) {
            auto* sub = new QMenu(a->text(), AMenu);
            FillMenu(sub, item.Children);
            entry->setMenu(sub);
            // Must follow the filling of the submenu, since only entries present at this call are
            // watched. Inner levels are done first, so a change at the bottom travels upwards: the
            // inner head changes, its mirror follows, and the outer menu is checked again.
            KeepHeadVisibility(a, sub);
        }
    }
}

// Returns how many items the bar gained, gaps included: two known actions, a "-" and an unknown
// name give 3. AddControl uses the count as its upper bound for positions.
int TkvToolBarProxy::AddStructure(const std::vector<TkvToolBarItem>& AItems) {
    const qsizetype before = m_bar->actions().size();
    for (const TkvToolBarItem& item : AItems) {
        if (item.Name == QLatin1String("-")) {
            AddGap();
            continue;
        }
        TkvChildAction* a = item.Name.isEmpty() ? nullptr : FindAction(item.Name, true);
        if (!a) continue;
        QToolButton* button = AddAction(item.Name);
        if (!item.IsSubmenu || !button) continue;
        auto* menu = new QMenu(a->text(), m_bar);
        FillMenu(menu, item.Children);
        // On the item itself, so that the bar's overflow menu offers it as a submenu too.
        button->defaultAction()->setMenu(menu);
        // A click opens the menu at once instead of running the head action.
        button->setPopupMode(QToolButton::InstantPopup);
        KeepHeadVisibility(a, menu);
    }
    return int(m_bar->actions().size() - before);
}

// Shows the head action only while its menu has a visible entry other than a separator. If a menu
// holds one action and one separator, hiding that action hides the head as well; an empty menu
// hides it from the start.
void TkvToolBarProxy::KeepHeadVisibility(TkvChildAction* AHead, QMenu* AMenu) {
    auto update = [this, AHead, AMenu] {
        bool any = false;
        for (const QAction* entry : AMenu->actions())
            any = any || (!entry->isSeparator() && entry->isVisible());
        // Without the restriction test a change of some entry would bring back a head that
        // ApplyRestrictions has hidden.
        const bool show = any && !IsRestricted(AHead->objectName());
        if (AHead->isVisible() != show) AHead->setVisible(show);
    };
    // The menu is the context object, so the watching ends when the menu is destroyed.
    for (QAction* entry : AMenu->actions())
        if (!entry->isSeparator()) connect(entry, &QAction::changed, AMenu, update);
    update();
}

// A gap is a bar item like any other and counts in the positions of the structure;
// AddGridViewItems also fetches it as the last item of the bar.
void TkvToolBarProxy::AddGap() {
    auto* gap = new QWidget(m_bar);
    gap->setFixedWidth(5);
    m_bar->addWidget(gap);
}

// The order of the calls is the order on the bar. Names without an action are passed over
// silently, so optional commands can be listed freely.
void TkvToolBarProxy::Build() {
    auto addAll = [this](std::initializer_list<const char*> ANames) {
        for (const char* n : ANames)
            AddAction(QString::fromLatin1(n));
    };
    auto submenu = [this](QMenu* AMenu, std::initializer_list<const char*> ANames) {
        for (const char* n : ANames) {
            // An empty name stands for a separator here, whereas the host's structures use "-".
            if (!*n) {
                AMenu->addSeparator();
            } else if (TkvChildAction* a = FindAction(QString::fromLatin1(n), true)) {
                AMenu->addAction(MirrorNamed(a, AMenu));
            }
        }
    };
    addAll({"actReturnValue"});
    // The action is looked up before the gap is added, so that a missing actExit leaves no stray
    // gap.
    if (!m_host.InContainer && m_host.ShowExitButton && FindAction(QStringLiteral("actExit"), true)) {
        AddGap();
        addAll({"actExit"});
    }
    AddGap();
    addAll({"actGridFormSwitch"});
    AddGap();
    addAll({"actNew", "actNewChild", "actEdit", "actCancel", "actSave", "actDelete"});
    AddGap();
    addAll({"actTreeState"});
    AddGap();
    addAll({"actFirst", "actPrior"});
    m_bar->addWidget(m_counter->PositionLabel());
    addAll({"actNext", "actLast"});
    m_bar->addWidget(m_counter->CountLabel());
    AddGap();
    addAll({"actRefresh"});
    AddGap();
    // Index of the first structure item, which equals the number of items placed so far.
    // AddControl counts its positions from here, so nothing may later be inserted further left
    // without moving this value.
    m_structureStart = int(m_bar->actions().size());
    m_structureCount = AddStructure(m_host.Structure);

    // Further functions: a drop-down only.
    auto* ext = new QMenu(m_bar);
    submenu(ext, {"actEditLangText", "actTranslatePanel", "actEditComments", "", "actBuild", "actRepFolders",
                  "actTablesGener", "actRepLocalization", "actRepSelectParams", "actRepOrderBy",
                  "actRepImportXls"});
    FillMenu(ext, m_host.FunctionsStructure);
    QToolButton* extButton = AddAction(QStringLiteral("actExtFunctions"));
    if (extButton) {
        extButton->defaultAction()->setMenu(ext);
        extButton->setPopupMode(QToolButton::InstantPopup);
        // Called after both the fixed entries and the host's own functions are in the menu, as
        // later entries would not be watched.
        KeepHeadVisibility(Act("actExtFunctions"), ext);
    }
    AddGap();
    m_contextViews = new QMenu(QStringLiteral("Context views"), m_bar);
    // A plain action of the bar with no child action behind it, so neither restrictions nor the
    // lock of the list act on it. It starts hidden.
    QAction* ctx = m_bar->addAction(QStringLiteral("Context views"));
    ctx->setObjectName(QStringLiteral("tbContextViews"));
    ctx->setMenu(m_contextViews);
    SetImage(ctx, 37, m_actions->GetImages());
    ctx->setVisible(false);
    AddGap();
    addAll({"actExpand", "actColapse"});
    AddGap();
    // In a container m_viewImage and m_viewCombo are not created, which is why the grid view
    // methods test the combo for null.
    if (!m_host.InContainer) AddGridViewItems();
    AddFilterItems();

    m_otherTools = new QMenu(QStringLiteral("Other tools"), m_bar);
    submenu(m_otherTools,
            {"actSaveLayout", "actSaveLayoutTo", "actLoadLayout", "actDeleteLayout", "actSaveDefValues", ""});
    if (!m_host.InContainer && m_host.ManageGridViews)
        submenu(m_otherTools, {"actAddGridView", "actEditGridView", "actDeleteGridView", ""});
    submenu(m_otherTools, {"actFormFilter"});
    if (m_host.Admin || m_host.ManageGridViews) submenu(m_otherTools, {"actGridOptions"});
    submenu(m_otherTools, {"actGridPreview", ""});
    // The bit of value 4 decides where the XLS export goes: set, it is a menu entry; clear, a
    // button on the bar. MainOptions 5 puts it in the menu (5 & 4 = 4), 3 on the bar (3 & 4 = 0).
    const bool xlsInMenu = (m_host.MainOptions & 4) != 0;
    if (xlsInMenu) submenu(m_otherTools, {"actExport2XLS"});
    submenu(m_otherTools, {"actExport2HTML", "actExport2XML", "actExport2TXT"});
    QAction* other = m_bar->addAction(QStringLiteral("Other tools"));
    other->setObjectName(QStringLiteral("tbOtherTools"));
    other->setMenu(m_otherTools);
    SetImage(other, 43, m_actions->GetImages());
    if (auto* b = qobject_cast<QToolButton*>(m_bar->widgetForAction(other)))
        b->setPopupMode(QToolButton::InstantPopup);
    if (!xlsInMenu) addAll({"actExport2XLS"});
    AddDocumentItems();
}

void TkvToolBarProxy::AddFilterItems() {
    // Widgets on a tool bar are shown and hidden through the actions that addWidget returns, so
    // these are kept for SetFilterComboVisible.
    m_filterItems << m_bar->addWidget(m_filters->Image()) << m_bar->addWidget(m_filters->Combo());
    for (const char* n : {"actFormFilterRefresh", "actFormFilterCancel"})
        AddAction(QString::fromLatin1(n));
    // Cancel all: the button runs the action, its arrow lists the column filters one by one.
    if (QToolButton* all = AddAction(QStringLiteral("actFormFilterCancelAll"))) {
        all->setMenu(m_filters->CancelMenu());
        all->setPopupMode(QToolButton::MenuButtonPopup);
    }
    AddGap();
}

void TkvToolBarProxy::AddGridViewItems() {
    auto* image = m_viewImage = new QLabel(m_bar);
    image->setObjectName(QStringLiteral("imgGridView"));
    image->setProperty(kvImageIndexProperty, 6);
    image->setFixedSize(18, 16);
    m_viewCombo = new QComboBox(m_bar);
    m_viewCombo->setObjectName(QStringLiteral("cboGridView"));
    m_viewCombo->setFixedWidth(180);
    m_viewCombo->setFocusPolicy(Qt::ClickFocus);
    m_viewCombo->setToolTip(QStringLiteral("Grid views"));
    // A choice of the user reaches the form; values set from code do not.
    connect(m_viewCombo, &QComboBox::activated, this, [this] {
        // A choice is dropped while no list of views is available.
        if (m_gridViewList) emit GridViewComboChanged();
    });
    m_viewItems << m_bar->addWidget(image) << m_bar->addWidget(m_viewCombo);
    AddGap();
    // The gap just added is kept with the picture and the combo, so that hiding them leaves no
    // empty space behind.
    m_viewItems << m_bar->actions().constLast();
    // Hidden until SetGridViewDataSet or SetGridViewListAvailable reports a list.
    for (QAction* item : std::as_const(m_viewItems))
        item->setVisible(false);
}

void TkvToolBarProxy::AddDocumentItems() {
    m_documentItems << m_bar->addWidget(m_documents->Image()) << m_bar->addWidget(m_documents->Combo());
    // Hidden until the document helper emits Shown; the handler below only shows the items and
    // does not hide them again.
    for (QAction* item : std::as_const(m_documentItems))
        item->setVisible(false);
    connect(m_documents, &TkvToolBarDocuments::Shown, this, [this] {
        for (QAction* item : std::as_const(m_documentItems))
            item->setVisible(true);
    });
}

// Makes AView the source of the counter and the filters; null detaches the present grid. Grid and
// tree exclude each other: a grid clears m_tree here, and SetTree clears the grid.
void TkvToolBarProxy::SetGrid(TkvCustomGridTableView* AView) {
    if (AView) m_tree = nullptr;
    if (m_grid == AView) return;
    m_grid = AView;
    m_counter->SetView(AView);
    kvdata::DataSet* ds = AView ? AView->dataSet() : nullptr;
    // Two views on the same dataset keep the filter binding; only the counter moves to the new
    // view.
    if (ds != m_filters->DataSet()) {
        // The dataset is named after the control that shows it: a view inside a grid by the grid.
        QWidget* control = AView;
        // Climbs from the view to the nearest enclosing grid. If there is none, the view's own
        // name is used, and a null view gives an empty name.
        for (QWidget* w = AView; w; w = w->parentWidget())
            if (w->inherits("kv::TkvGrid")) {
                control = w;
                break;
            }
        m_filters->Bind(ds, control ? control->objectName() : QString());
    }
    // The new dataset may have restrictions of its own, which are found through m_filters and so
    // need the binding above.
    ApplyRestrictions();
}

void TkvToolBarProxy::BindDataSet(kvdata::DataSet* ADataSet) {
    // Without a grid or a tree the bound dataset's records are the ones counted.
    if (!m_grid && !m_tree) m_counter->SetDataSet(ADataSet);
    // A grid whose dataset the filters already hold takes precedence over the bound dataset, and
    // binding the same dataset twice does nothing. A grid without a dataset does not stand in the
    // way.
    if ((m_grid && m_filters->DataSet()) || ADataSet == m_filters->DataSet()) return;
    m_filters->Bind(ADataSet, QString());
    ApplyRestrictions();
}

void TkvToolBarProxy::SetTree(TkvTreeList* ATree) {
    // Comes first because detaching a grid calls SetView(nullptr) on the counter, which must not
    // follow SetTree there. If a grid was set, its dataset is released from the filters too.
    SetGrid(nullptr);
    m_tree = ATree;
    m_counter->SetTree(ATree);
}

void TkvToolBarProxy::SetActive(bool AActive) {
    if (AActive == m_active) return;
    // The host may refuse the bar; then it stays inactive and the lock does not change.
    // AttachToolBar is called without a test, so the host has to supply it.
    if (AActive && !m_host.AttachToolBar()) return;
    m_active = AActive;
    UpdateActionLock();
}

// Takes a snapshot: when IsCurrent changes its answer, this has to be called again for the lock to
// follow.
void TkvToolBarProxy::UpdateActionLock() {
    m_actions->Locked = !(m_active && m_host.IsCurrent());
}

// A press on the bar that no child widget takes for itself activates it, before the usual handling
// of the event.
void TkvToolBarProxy::mousePressEvent(QMouseEvent* AEvent) {
    SetActive(true);
    QWidget::mousePressEvent(AEvent);
}

namespace {
// Whether the grid showing AView has detail levels under its first level.
bool FirstLevelHasDetails(QWidget* AView) {
    // Only the nearest grid above the view counts. A grid without levels, or with an empty list of
    // them, has no details.
    for (QWidget* w = AView; w; w = w->parentWidget())
        if (auto* grid = qobject_cast<TkvGrid*>(w)) {
            const TkvGridLevel* first = grid->GetLevels() ? grid->GetLevels()->GetItem(0) : nullptr;
            return first && first->Count() > 0;
        }
    return false;
}
} // namespace

// A latch: once the host has disallowed grid editing, the answer stays true here even if editing
// is allowed again later.
bool TkvToolBarProxy::GetTreeStateChecked() {
    m_treeLatch = m_treeLatch || !m_host.GridEditingAllowed();
    return m_treeLatch;
}

// Kind 1 sets what depends on the tree state and on the grid or tree shown; other kinds set what
// depends on the host's rights and callbacks. Both passes end with the restrictions.
void TkvToolBarProxy::UpdateActionStates(int AKind) {
    static const char* const records[] = {"actNew",  "actNewChild", "actDelete",
                                          "actEdit", "actSave",     "actCancel"};
    const bool filtersLocked = FiltersLocked();
    if (AKind == 1) {
        TkvChildAction* tree = Act("actTreeState");
        tree->setCheckable(true);
        tree->setChecked(GetTreeStateChecked());
        tree->setVisible(m_grid != nullptr);
        // Only narrows the state: an action already disabled stays so, and enabling it is left to
        // other code. With actTreeState checked all six are disabled.
        for (const char* n : records)
            Act(n)->setEnabled(Act(n)->isEnabled() && !tree->isChecked());
        Act("actSaveDefValues")->setVisible(false);
        // Expanding needs something to expand: tree nodes, a first level with detail levels, or
        // grouped rows.
        const bool expandable = m_tree || (m_grid && (m_grid->isGrouped() || FirstLevelHasDetails(m_grid)));
        Act("actExpand")->setVisible(Act("actExpand")->isEnabled() && expandable);
        Act("actColapse")->setVisible(expandable);
    } else {
        const bool editing = m_host.GridEditingAllowed();
        if (!editing) {
            Act("actTreeState")->setChecked(true);
            Act("actTreeState")->setEnabled(false);
        }
        for (const char* n : records)
            Act(n)->setEnabled(Act(n)->isEnabled() && editing);
        // Shown without conditions here; ApplyRestrictions at the end hides again those the form
        // or dataset forbids.
        for (const char* n :
             {"actGridOptions", "actSaveLayout", "actSaveLayoutTo", "actLoadLayout", "actDeleteLayout",
              "actGridPreview", "actExport2XLS", "actExport2HTML", "actExport2XML", "actExport2TXT"})
            Act(n)->setVisible(true);
        const bool hasGrid = m_host.HasActiveGrid();
        // Needs the callback, then either an active grid or a form with its own configuration,
        // then the rights. Admin replaces only ManageGridViews: an administrator without
        // ManageGridLayouts still gets a disabled command.
        Act("actGridOptions")
            ->setEnabled(m_host.ShowGridConfig &&
                         ((hasGrid && m_grid && m_host.IsGridActive()) ||
                          (m_host.HasOwnGridConfig && m_host.HasOwnGridConfig())) &&
                         (m_host.Admin || m_host.ManageGridViews) && m_host.ManageGridLayouts &&
                         !filtersLocked);
        // The captions are rewritten only when the lock changes sides, and m_formLayoutCaptions
        // remembers which set is in place. While the filters are locked the layout commands
        // concern the form, otherwise the grid.
        if (filtersLocked != m_formLayoutCaptions) {
            m_formLayoutCaptions = filtersLocked;
            const char* const form[] = {"Save form layout", "Save form layout to", "Load form layout from",
                                        "Delete layout"};
            const char* const grid[] = {"Save grid layout", "Save grid layout to", "Load grid layout from",
                                        "Delete layout"};
            const char* const names[] = {"actSaveLayout", "actSaveLayoutTo", "actLoadLayout",
                                         "actDeleteLayout"};
            for (int i = 0; i < 4; ++i) {
                const QString caption = QString::fromLatin1(filtersLocked ? form[i] : grid[i]);
                Act(names[i])->setText(caption);
                Act(names[i])->setToolTip(caption);
            }
        }
        const bool layouts = filtersLocked ? m_host.ManageFormLayouts : m_host.ManageGridLayouts;
        for (const char* n : {"actSaveLayout", "actSaveLayoutTo", "actLoadLayout", "actDeleteLayout"})
            Act(n)->setEnabled(layouts);
        Act("actSaveDefValues")->setEnabled(hasGrid && m_host.ManageGridLayouts);
        Act("actGridPreview")->setEnabled(m_host.PreviewGrid && m_host.HasPrintableGrid() && !filtersLocked);
        const char* const exports[] = {"actExport2XLS", "actExport2HTML", "actExport2XML", "actExport2TXT"};
        // The position in the table is the export kind, so the order of the names has to match the
        // numbers wired in the constructor.
        for (int kind = 0; kind < 4; ++kind)
            Act(exports[kind])
                ->setEnabled(m_host.ExportGrid && m_host.CanExport(kind) && hasGrid && m_grid &&
                             !filtersLocked);
        // What this form cannot do says so in its hint.
        for (const char* n : {"actGridOptions", "actGridPreview"}) {
            TkvChildAction* a = Act(n);
            const bool missing = QLatin1String(n) == QLatin1String("actGridOptions") ? !m_host.ShowGridConfig
                                                                                     : !m_host.PreviewGrid;
            // The hint is built anew from the caption each time, so the suffix does not pile up
            // over repeated updates.
            const QString own = a->text();
            a->setToolTip(missing ? own + QStringLiteral(" (not available for this window)") : own);
        }
        const bool views = GridViewsReachable();
        // Editing and deleting need a chosen view, while adding needs only a reachable list.
        const bool chosen = views && !GridViewValue().isNull();
        Act("actAddGridView")->setEnabled(views);
        Act("actEditGridView")->setEnabled(chosen);
        Act("actDeleteGridView")->setEnabled(chosen);
        for (const char* n : {"actAddGridView", "actEditGridView", "actDeleteGridView"})
            Act(n)->setVisible(m_host.ManageGridViews && !m_host.InContainer);
        UpdateFilterStates(filtersLocked);
    }
    ApplyRestrictions();
}

// Filters are locked while the edit sheet is active, unless the host asks to keep them.
bool TkvToolBarProxy::FiltersLocked() const {
    return m_host.IsEditSheetActive() && !m_host.KeepFilters;
}

// The filter helper decides from the lock what is possible; editing a filter also needs the host's
// UseFormFilter. Runs in the full update and again each time the filters report a change.
void TkvToolBarProxy::UpdateFilterStates(bool AFiltersLocked) {
    m_filters->Combo()->setEnabled(m_filters->ComboEnabled(AFiltersLocked));
    Act("actFormFilter")->setEnabled(m_filters->CanEdit(AFiltersLocked) && m_host.UseFormFilter);
    Act("actFormFilterRefresh")->setEnabled(m_filters->CanRefresh(AFiltersLocked));
    Act("actFormFilterCancel")->setEnabled(m_filters->CanCancel(AFiltersLocked));
    Act("actFormFilterCancelAll")->setEnabled(m_filters->CanCancelAll(AFiltersLocked));
    for (const char* n :
         {"actFormFilter", "actFormFilterRefresh", "actFormFilterCancel", "actFormFilterCancelAll"})
        Act(n)->setVisible(m_filters->IsVisible());
}

// Shows or hides only the picture and the combo directly. The filter commands take their
// visibility from m_filters in UpdateFilterStates.
void TkvToolBarProxy::SetFilterComboVisible(bool AVisible) {
    m_filters->SetVisible(AVisible);
    for (QAction* item : std::as_const(m_filterItems))
        item->setVisible(AVisible);
}

void TkvToolBarProxy::SetGridViewDataSet(kvdata::DataSet* ADataSet) {
    m_gridViewList = ADataSet != nullptr;
    if (!m_viewCombo) return;
    // The first item added to an empty combo becomes current by itself. Signals are blocked so
    // that nobody sees this passing choice, which is set back to none after the loop.
    const QSignalBlocker block(m_viewCombo);
    m_viewCombo->clear();
    // A closed dataset, or one lacking either field, gives an empty combo that is still shown.
    // Otherwise the loop moves the dataset's own cursor and leaves it at the end.
    if (ADataSet && ADataSet->isActive()) {
        const kvdata::Field* id = ADataSet->findField(QStringLiteral("ViewID"));
        const kvdata::Field* text = ADataSet->findField(QStringLiteral("lntShortText"));
        if (id && text)
            for (ADataSet->first(); !ADataSet->eof(); ADataSet->next())
                m_viewCombo->addItem(text->asString(), id->value());
    }
    m_viewCombo->setCurrentIndex(-1);
    for (QAction* item : std::as_const(m_viewItems))
        item->setVisible(m_gridViewList);
}

// A null value means that no view is chosen; an entry whose ViewID is null reads the same way.
QVariant TkvToolBarProxy::GridViewValue() const {
    if (!m_viewCombo || m_viewCombo->currentIndex() < 0) return QVariant();
    return m_viewCombo->currentData();
}

void TkvToolBarProxy::SetGridViewValue(const QVariant& AValue) {
    if (!m_viewCombo) return;
    const QSignalBlocker block(m_viewCombo);
    // findData gives -1 for an unknown value, so an id that is not in the list clears the choice
    // just as null does.
    m_viewCombo->setCurrentIndex(AValue.isNull() ? -1 : m_viewCombo->findData(AValue));
}

bool TkvToolBarProxy::GridViewsReachable() const {
    return !m_host.InContainer && m_host.ManageGridViews && m_gridViewList;
}

// Changes only the availability and visibility; the entries and the choice in the combo stay as
// they are.
void TkvToolBarProxy::SetGridViewListAvailable(bool AAvailable) {
    m_gridViewList = AAvailable;
    for (QAction* item : std::as_const(m_viewItems))
        item->setVisible(AAvailable);
}

void TkvToolBarProxy::SetPageState(bool AFormPage, bool AGridPageEnabled, bool AFormPageEnabled) {
    TkvChildAction* sw = Act("actGridFormSwitch");
    if (AFormPage != m_formPage) {
        m_formPage = AFormPage;
        SetImage(sw, m_formPage ? 6 : 7, m_actions->GetImages());
    }
    Act("actGridPage")->setEnabled(AGridPageEnabled);
    Act("actFormPage")->setEnabled(AFormPageEnabled);
    // Leaving the form page is possible at any time, going to it only if it is enabled. On the
    // grid page with AFormPageEnabled false the switch is disabled; on the form page it is enabled
    // whatever the flags say.
    sw->setEnabled(m_formPage || AFormPageEnabled);
}

void TkvToolBarProxy::SetPageActionsVisible(bool AVisible) {
    for (const char* n : {"actGridPage", "actFormPage", "actGridFormSwitch"})
        Act(n)->setVisible(AVisible);
}

namespace {

// The dataset name is lowered before the search, so the keys of the map must be lower case to
// match. The result points into the host's map and is null when nothing applies.
const QStringList* DataSetRestrictionsOf(const TkvToolBarHost& AHost, const kvdata::DataSet* ADataSet) {
    if (!ADataSet || AHost.DataSetRestrictions.empty()) return nullptr;
    auto it = AHost.DataSetRestrictions.find(ADataSet->name.toLower());
    return it == AHost.DataSetRestrictions.end() ? nullptr : &it->second;
}

} // namespace

// Hides and disables the named actions, and the mirrors follow. It does not show anything again,
// so code that shows actions has to run before it. Names without an action are ignored.
void TkvToolBarProxy::ApplyRestrictions() {
    auto hide = [this](const QStringList& ANames) {
        for (const QString& name : ANames)
            if (TkvChildAction* a = FindAction(name, true)) {
                a->setVisible(false);
                a->setEnabled(false);
            }
    };
    hide(m_host.Restrictions);
    if (const QStringList* names = DataSetRestrictionsOf(m_host, m_filters->DataSet())) hide(*names);
}

// Checks the same two lists as ApplyRestrictions, for KeepHeadVisibility, which has to know the
// answer before it shows a head.
bool TkvToolBarProxy::IsRestricted(const QString& AName) const {
    if (m_host.Restrictions.contains(AName, Qt::CaseInsensitive)) return true;
    const QStringList* names = DataSetRestrictionsOf(m_host, m_filters->DataSet());
    return names && names->contains(AName, Qt::CaseInsensitive);
}

// The counter labels are widgets without a child action and need hiding by themselves. Other items
// without one, such as Other tools, keep their state.
void TkvToolBarProxy::HideFormActions() {
    for (TkvChildAction* a : std::as_const(m_registry))
        a->setVisible(false);
    m_counter->PositionLabel()->hide();
    m_counter->CountLabel()->hide();
}

void TkvToolBarProxy::AddControl(QWidget* AControl, int APosition) {
    // APosition counts within the structure and is clamped to it. With a start of 20 and a count
    // of 3, position 1 gives index 21, position 9 gives 23, just behind the structure, and -2
    // gives 20.
    const int index = m_structureStart + qMin(qMax(APosition, 0), m_structureCount);
    const QList<QAction*> items = m_bar->actions();
    // Past the last item value() returns null, and the control is then appended. In both cases the
    // bar takes ownership of it.
    QAction* before = items.value(index);
    QAction* item = before ? m_bar->insertWidget(before, AControl) : m_bar->addWidget(AControl);
    Q_UNUSED(item);
    // The control now belongs to the structure, so the next one can be placed behind it.
    ++m_structureCount;
}

} // namespace kv
