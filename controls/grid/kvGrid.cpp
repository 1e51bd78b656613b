/*
 * Shows a tree of levels as one visible view, or a master and detail pair, in a vertical splitter
 * below a tab strip. A change made through a level's setters ends in LevelsChanged, which places
 * the detail views, refills the tabs and then shows the active pair, in that order. Tab clicks and
 * the two shortcuts meet in TabChosen, which switches through SetActiveLevel. The flag
 * m_fillingTabs tells the grid's own changes to the strip from the user's. The Kit calls defined
 * here go to the view that FocusedView finds.
 */
#include "controls/grid/kvGrid.h"

#include "controls/grid/kvGridDetails.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/grid/kvGridViewRegistry.h"
#include "core/util/kvTypes.h"
#include "platform/grid/GridExport.h"

#include <QApplication>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace kv {

TkvGridLevel::TkvGridLevel(TkvGrid* AGrid, QObject* AParent) : QObject(AParent), m_grid(AGrid) {
    // A write through the Qt properties emits Changed as the setters do, so it reaches the grid by
    // this connection too.
    connect(this, &TkvGridLevel::Changed, this, [this] {
        if (m_grid) m_grid->LevelsChanged();
    });
}

TkvGridLevel* TkvGridLevel::Add() {
    // The new level is a QObject child of this one, which is what ParentLevel reads back; the
    // root's parent is the grid, so ParentLevel gives nullptr there. The grid is not told, since a
    // level without a view gets no tab.
    auto* level = new TkvGridLevel(m_grid, this);
    m_children.append(level);
    return level;
}

void TkvGridLevel::SetGridView(TkvCustomGridTableView* AView) {
    m_view = AView;
    if (m_grid) m_grid->LevelViewChanged(this);
}

void TkvGridLevel::SetCaption(const QString& ACaption) {
    if (Caption == ACaption) return;
    Caption = ACaption;
    emit Changed();
}

void TkvGridLevel::SetVisible(bool AVisible) {
    if (Visible == AVisible) return;
    Visible = AVisible;
    emit Changed();
}

TkvGrid::TkvGrid(QWidget* AParent) : QWidget(AParent), m_root(new TkvGridLevel(this, this)) {
    m_root->setObjectName(QStringLiteral("Levels"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("LevelTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    m_tabs->hide();
    layout->addWidget(m_tabs);
    m_views = new QSplitter(Qt::Vertical, this);
    m_views->setObjectName(QStringLiteral("LevelViews"));
    m_views->setChildrenCollapsible(false);
    layout->addWidget(m_views, 1);
    // Adding, removing or selecting tabs in code can emit currentChanged as well; without the flag
    // a refill would switch levels by itself.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int AIndex) {
        if (!m_fillingTabs) TabChosen(AIndex);
    });
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this, [this] { StepLevel(1); });
    auto* prior = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this, [this] { StepLevel(-1); });
    next->setContext(Qt::WidgetWithChildrenShortcut);
    prior->setContext(Qt::WidgetWithChildrenShortcut);
    connect(qApp, &QApplication::focusChanged, this, &TkvGrid::FocusMoved);
}

void TkvGrid::LevelViewChanged(TkvGridLevel* ALevel) {
    TkvCustomGridTableView* view = ALevel->GridView();
    if (view && m_views->indexOf(view) < 0) m_views->addWidget(view);
    // Only the root or a level directly under it becomes active by itself. With root, Orders and
    // Lines nested, giving Lines its view first leaves m_active null; Orders takes it once its own
    // view is set.
    if (!m_active) m_active = ALevel == m_root || ALevel->ParentLevel() == m_root ? ALevel : nullptr;
    LevelsChanged();
}

void TkvGrid::LevelsChanged() {
    // Placement goes first: it moves views between the splitter and the detail hosts, and the
    // refill then arranges the splitter by index.
    PlaceDetailViews();
    RefillTabs();
    // A shown level hidden now gives way to its nearest master that still has a tab.
    if (m_active && m_active->GridView() && !m_tabLevels.isEmpty() && !m_tabLevels.contains(m_active)) {
        // If no master has a tab, the first tab is taken. SetActiveLevel runs ShowActiveViews
        // itself, hence the return.
        TkvGridLevel* shown = m_active->ParentLevel();
        while (shown && !m_tabLevels.contains(shown))
            shown = shown->ParentLevel();
        SetActiveLevel(shown ? shown : m_tabLevels.first());
        return;
    }
    ShowActiveViews();
}

QList<TkvGridLevel*> TkvGrid::TabLevels() const {
    QList<TkvGridLevel*> levels;
    std::function<void(TkvGridLevel*)> walk = [&](TkvGridLevel* ALevel) {
        // A hidden level cuts off its whole subtree, while a visible level without a view gives no
        // tab but still passes the walk on to its children.
        if (!ALevel->Visible) return;
        if (ALevel->GridView()) levels << ALevel;
        // Details in rows live inside their master's view.
        if (m_detailsInRows && ALevel->GridView()) return;
        for (int i = 0; i < ALevel->Count(); ++i)
            walk(ALevel->GetItem(i));
    };
    walk(m_root);
    return levels;
}

void TkvGrid::RefillTabs() {
    m_fillingTabs = true;
    const QList<TkvGridLevel*> levels = TabLevels();
    // Tabs are rebuilt only when the list of levels differs; a new caption just rewrites the texts
    // and tooltips below.
    if (levels != m_tabLevels) {
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (int i = 0; i < levels.size(); ++i)
            m_tabs->addTab(QString());
        m_tabLevels = levels;
        // Views stand in the splitter in tab order, so a master stays above its details.
        for (int i = 0; i < levels.size(); ++i)
            if (m_views->indexOf(levels[i]->GridView()) != i) m_views->insertWidget(i, levels[i]->GridView());
    }
    for (int i = 0; i < m_tabLevels.size(); ++i) {
        TkvGridLevel* level = m_tabLevels[i];
        m_tabs->setTabText(i, level->Caption.isEmpty() ? level->objectName() : level->Caption);
        // The tooltip is the path from the outermost level with a view, such as Orders › Lines. It
        // reads the tab texts, which works because a master comes before its details and so has
        // its text already.
        QStringList path;
        for (TkvGridLevel* l = level; l; l = l->ParentLevel())
            if (l->GridView()) path.prepend(m_tabs->tabText(m_tabLevels.indexOf(l)));
        m_tabs->setTabToolTip(i, path.join(QStringLiteral(" \u203A ")));
    }
    m_tabs->setCurrentIndex(int(m_tabLevels.indexOf(m_active)));
    m_tabs->setVisible(m_tabLevels.size() > 1);
    m_fillingTabs = false;
}

void TkvGrid::ShowActiveViews() {
    TkvCustomGridTableView* detail = m_active ? m_active->GridView() : nullptr;
    TkvGridLevel* masterLevel = m_active ? m_active->ParentLevel() : nullptr;
    TkvCustomGridTableView* master = masterLevel ? masterLevel->GridView() : nullptr;
    bool changed = false;
    for (int i = 0; i < m_views->count(); ++i) {
        QWidget* view = m_views->widget(i);
        const bool show = view == detail || view == master;
        // isHidden is asked rather than isVisible, which would be false for every view while the
        // grid itself is not on screen.
        if (view->isHidden() == show) {
            view->setVisible(show);
            changed = true;
        }
    }
    // Sizes are set only after a view was shown or hidden, so a splitter position dragged by the
    // user survives other refreshes.
    if (!changed || !master || !detail) return;
    // A new master and detail pair: the detail gets the larger part.
    const int height = m_views->height() > 0 ? m_views->height() : 500;
    // A height of 500 gives the master 200 and the detail 300. The detail takes the remainder, so
    // rounding loses no pixel: 501 splits into 200 and 301.
    QList<int> sizes;
    for (int i = 0; i < m_views->count(); ++i) {
        QWidget* view = m_views->widget(i);
        sizes << (view == master ? height * 2 / 5 : view == detail ? height - height * 2 / 5 : 0);
    }
    m_views->setSizes(sizes);
}

void TkvGrid::SetActiveLevel(TkvGridLevel* ALevel) {
    if (!ALevel) ALevel = m_root->Count() > 0 ? m_root->GetItem(0) : m_root;
    // The focus is read before ShowActiveViews, because hiding the view that holds it makes Qt
    // move it elsewhere.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && (focus == this || isAncestorOf(focus));
    m_active = ALevel;
    ShowActiveViews();
    m_fillingTabs = true;
    m_tabs->setCurrentIndex(int(m_tabLevels.indexOf(m_active)));
    m_fillingTabs = false;
    if (focusInside && focus != m_tabs && ALevel->GridView())
        ALevel->GridView()->setFocus(Qt::OtherFocusReason);
    emit ActiveLevelChanged();
    emit FocusedViewChanged();
}

void TkvGrid::TabChosen(int AIndex) {
    // An index outside the list, such as the -1 of an empty strip, gives nullptr here.
    TkvGridLevel* level = m_tabLevels.value(AIndex);
    if (!level) return;
    if (level != m_active) SetActiveLevel(level);
    // Chosen by a click or a key in a view: the shown view takes the keys. Arrow keys on the
    // focused tab strip keep the focus there.
    if (level->GridView() && !m_tabs->hasFocus()) level->GridView()->setFocus(Qt::TabFocusReason);
}

void TkvGrid::StepLevel(int ADelta) {
    // There is no wrap: with three tabs, a step forward from index 2 gives 3 and is dropped. An
    // active level without a tab counts as -1, so a step forward lands on the first tab.
    const int index = int(m_tabLevels.indexOf(m_active)) + ADelta;
    if (index >= 0 && index < m_tabLevels.size()) TabChosen(index);
}

QList<TkvCustomGridTableView*> TkvGrid::Views() const {
    // Unlike TabLevels, this takes in hidden levels and details shown in rows. The backward
    // searches in FocusedView and FocusMoved depend on its master-first order.
    QList<TkvCustomGridTableView*> views;
    std::function<void(TkvGridLevel*)> walk = [&](TkvGridLevel* level) {
        if (level->GridView()) views << level->GridView();
        for (int i = 0; i < level->Count(); ++i)
            walk(level->GetItem(i));
    };
    walk(m_root);
    return views;
}

TkvCustomGridTableView* TkvGrid::FocusedView() const {
    const QList<TkvCustomGridTableView*> views = Views();
    const QWidget* focus = QApplication::focusWidget();
    // Details in rows sit inside their master's view: the innermost view holding the focus (a
    // detail comes after its master in the list) is the focused one.
    for (auto v = views.crbegin(); v != views.crend(); ++v)
        if (focus && (*v == focus || (*v)->isAncestorOf(focus))) return *v;
    // With the focus outside the grid, on a toolbar button for instance, the Kit calls still reach
    // the active level's view.
    if (m_active && m_active->GridView()) return m_active->GridView();
    return views.value(0);
}

TkvCustomGridTableView* TkvGrid::CreateView(const QString& AKind) {
    TkvCustomGridTableView* view = CreateGridView(AKind, this);
    // The view is a child of the grid but in no layout yet, so it stays hidden until a level takes
    // it and ShowActiveViews shows it.
    if (view) view->hide();
    return view;
}

// Focus entering or leaving the grid (or any of its views and editors).
void TkvGrid::FocusMoved(QWidget*, QWidget* ANew) {
    // ANew is nullptr when no widget of the application has the focus, which counts as leaving the
    // grid.
    const bool inside = ANew && (ANew == this || isAncestorOf(ANew));
    if (inside) {
        const QList<TkvCustomGridTableView*> views = Views();
        for (auto at = views.crbegin(); at != views.crend(); ++at)
            if (TkvCustomGridTableView* view = *at; view == ANew || view->isAncestorOf(ANew)) {
                // m_focusedView is kept when the focus leaves, so coming back to the same view
                // raises Entered but not FocusedViewChanged.
                if (view != m_focusedView) {
                    m_focusedView = view;
                    emit FocusedViewChanged();
                }
                break;
            }
    }
    // Moves between widgets inside the grid end here. m_inside changes before the hook runs, so a
    // hook that moves the focus re-enters with the state already up to date.
    if (inside == m_inside) return;
    m_inside = inside;
    if (inside) {
        if (m_events.OnEnter) m_events.OnEnter(this);
        emit Entered();
    } else {
        if (m_events.OnExit) m_events.OnExit(this);
        emit Exited();
    }
}

kvdata::DataSet* TkvGrid::KitDataSet() {
    TkvCustomGridTableView* view = FocusedView();
    return view ? view->dataSet() : nullptr;
}

QString TkvGrid::KitViewName() {
    TkvCustomGridTableView* view = FocusedView();
    return view ? view->objectName() : QString();
}

QObject* TkvGrid::KitFocusedColumn() {
    TkvCustomGridTableView* view = FocusedView();
    return view ? view->focusedColumn() : nullptr;
}

void TkvGrid::KitFocusFirstColumn() {
    if (TkvCustomGridTableView* view = FocusedView()) view->KitFocusFirstColumn();
}

bool TkvGrid::KitGoto(TkvKitNavigation AWhere) {
    TkvCustomGridTableView* view = FocusedView();
    return view && view->KitGoto(AWhere);
}

QVariant TkvGrid::KitStoreFocus(bool ARelative) {
    TkvCustomGridTableView* view = FocusedView();
    return view ? view->KitStoreFocus(ARelative) : QVariant();
}

void TkvGrid::KitRestoreFocus(const QVariant& AToken, bool ARelative) {
    // The token goes to the view focused now, so it must have been taken while that same view was
    // the focused one.
    if (TkvCustomGridTableView* view = FocusedView()) view->KitRestoreFocus(AToken, ARelative);
}

QObject* TkvGrid::KitGridRecordAtCursor() {
    TkvCustomGridTableView* view = FocusedView();
    return view ? view->KitGridRecordAtCursor() : nullptr;
}

void TkvGrid::KitExport(quint8 AFormat, const QString& AFileName) {
    TkvCustomGridTableView* view = FocusedView();
    // KitCanExport also keeps AFormat inside the four-entry table below, whose order follows the
    // interface's numbers: 2 picks Xml, while 4 returns here without a file or an exception.
    if (!view || !KitCanExport(AFormat)) return;
    QString error;
    static const kvgrid::ExportFormat formats[] = {kvgrid::ExportFormat::Xlsx, kvgrid::ExportFormat::Html,
                                                   kvgrid::ExportFormat::Xml, kvgrid::ExportFormat::Text};
    if (!kvgrid::exportTableToFile(view->ExportCells(), formats[AFormat], AFileName, &error))
        throw Exception(error);
}

} // namespace kv

namespace kv {

void TkvGrid::SetDetailsInRows(bool AOn) {
    if (m_detailsInRows == AOn) return;
    m_detailsInRows = AOn;
    LevelsChanged();
}

TkvGridDetailHost* TkvGrid::DetailHost(TkvGridLevel* AMasterLevel) const {
    TkvCustomGridTableView* view = AMasterLevel ? AMasterLevel->GridView() : nullptr;
    return view && m_detailsInRows ? qobject_cast<TkvGridDetailHost*>(view->detailWidget()) : nullptr;
}

void TkvGrid::PlaceDetailViews() {
    std::function<void(TkvGridLevel*)> walk = [&](TkvGridLevel* ALevel) {
        // Each level handles just its direct details, after the walk has dealt with their own
        // subtrees, so a detail's view may carry a host of its own.
        QList<TkvGridLevel*> details;
        for (int i = 0; i < ALevel->Count(); ++i) {
            TkvGridLevel* child = ALevel->GetItem(i);
            if (child->Visible && child->GridView()) details << child;
            walk(child);
        }
        TkvCustomGridTableView* master = ALevel->GridView();
        if (!master) return;
        auto* host = qobject_cast<TkvGridDetailHost*>(master->detailWidget());
        if (m_detailsInRows && !details.isEmpty()) {
            if (!host) {
                host = new TkvGridDetailHost;
                master->setDetailWidget(host, 10);
                // The lambda outlives this call, so the level is held by a QPointer. The host is
                // the context object of both connections, which therefore end with it.
                QPointer<TkvGridLevel> level(ALevel);
                auto expanding = [this, level, host] {
                    if (level && OnDetailExpanding && host->ActiveLevel())
                        OnDetailExpanding(level, host->ActiveLevel());
                };
                connect(master, &kvgrid::RecordView::masterRowExpanded, host, expanding);
                // A change of detail tab matters only while a record is expanded; with none open
                // there are no rows to ask for.
                connect(host, &TkvGridDetailHost::ActiveLevelChanged, host, [expanding, master] {
                    if (master->expandedMasterRow() >= 0) expanding();
                });
            }
            // Views leave the splitter for the host.
            for (TkvGridLevel* d : details)
                if (m_views->indexOf(d->GridView()) >= 0) d->GridView()->setParent(nullptr);
            host->SetLevels(details);
        } else if (host) {
            // Back to the level tabs: the views return to the splitter.
            for (QWidget* view : host->TakeViews()) {
                m_views->addWidget(view);
                // ShowActiveViews, the last step of LevelsChanged, decides which of the returned
                // views are seen.
                view->hide();
            }
            master->setDetailWidget(nullptr);
            // The views have to be out by now, since a QWidget deletes the children it still
            // holds.
            host->deleteLater();
        }
    };
    walk(m_root);
}

} // namespace kv
