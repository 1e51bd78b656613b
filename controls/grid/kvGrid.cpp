#include "controls/grid/kvGrid.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/grid/kvGridViewRegistry.h"
#include "core/util/kvTypes.h"
#include "platform/grid/GridExport.h"

#include <QApplication>
#include <QStackedLayout>

namespace kv {

TkvGridLevel::TkvGridLevel(TkvGrid* AGrid, QObject* AParent) : QObject(AParent), m_grid(AGrid) {}

TkvGridLevel* TkvGridLevel::Add() {
    auto* level = new TkvGridLevel(m_grid, this);
    m_children.append(level);
    return level;
}

void TkvGridLevel::SetGridView(TkvCustomGridTableView* AView) {
    m_view = AView;
    if (m_grid) m_grid->LevelViewChanged(this);
}

TkvGrid::TkvGrid(QWidget* AParent) : QWidget(AParent), m_root(new TkvGridLevel(this, this)) {
    m_root->setObjectName(QStringLiteral("Levels"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(qApp, &QApplication::focusChanged, this, &TkvGrid::FocusMoved);
}

void TkvGrid::LevelViewChanged(TkvGridLevel* ALevel) {
    TkvCustomGridTableView* view = ALevel->GridView();
    if (view && m_stack->indexOf(view) < 0) m_stack->addWidget(view);
    if (!m_active) m_active = ALevel == m_root || ALevel->ParentLevel() == m_root ? ALevel : nullptr;
    if (m_active == ALevel && view) m_stack->setCurrentWidget(view);
}

void TkvGrid::SetActiveLevel(TkvGridLevel* ALevel) {
    if (!ALevel) ALevel = m_root->Count() > 0 ? m_root->GetItem(0) : m_root;
    m_active = ALevel;
    if (ALevel->GridView()) m_stack->setCurrentWidget(ALevel->GridView());
    emit FocusedViewChanged();
}

QList<TkvCustomGridTableView*> TkvGrid::Views() const {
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
    for (TkvCustomGridTableView* v : views)
        if (v->hasFocus()) return v;
    if (m_active && m_active->GridView()) return m_active->GridView();
    return views.value(0);
}

TkvCustomGridTableView* TkvGrid::CreateView(const QString& AKind) {
    TkvCustomGridTableView* view = CreateGridView(AKind, this);
    if (view) view->hide();
    return view;
}

// Focus entering or leaving the grid (or any of its views and editors).
void TkvGrid::FocusMoved(QWidget*, QWidget* ANew) {
    const bool inside = ANew && (ANew == this || isAncestorOf(ANew));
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
    if (TkvCustomGridTableView* view = FocusedView()) view->KitRestoreFocus(AToken, ARelative);
}

QObject* TkvGrid::KitGridRecordAtCursor() {
    TkvCustomGridTableView* view = FocusedView();
    return view ? view->KitGridRecordAtCursor() : nullptr;
}

void TkvGrid::KitExport(quint8 AFormat, const QString& AFileName) {
    TkvCustomGridTableView* view = FocusedView();
    if (!view || !KitCanExport(AFormat)) return;
    QString error;
    if (!kvgrid::exportViewToFile(
            *view, AFormat == 1 ? kvgrid::ExportFormat::Html : kvgrid::ExportFormat::Text, AFileName, &error))
        throw Exception(QStringLiteral("%1: %2").arg(AFileName, error));
}

} // namespace kv
