#pragma once
// The framework grid: a tree of levels, each showing one view. The active level's view is
// shown; a detail level shows below its master level's view, so that moving the master shows
// the detail of the new master row. With more than one level a tab strip at the top offers
// every level (Ctrl+PgDown / Ctrl+PgUp step through them). Enter and exit hooks run before the
// grid's own entered/exited signals.
#include "controls/base/kvHooks.h"
#include "core/interfaces/kvKitGridExport.h"
#include "core/interfaces/kvKitIntrospect.h"

#include <QPointer>
#include <QWidget>

class QSplitter;
class QTabBar;

namespace kv {

class TkvCustomGridTableView;
class TkvGrid;
class TkvGridDetailHost;

class TkvGridLevel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption NOTIFY Changed)
    Q_PROPERTY(bool Visible MEMBER Visible NOTIFY Changed)
    Q_PROPERTY(QVariant Tag MEMBER Tag)

public:
    explicit TkvGridLevel(TkvGrid* AGrid, QObject* AParent);

    TkvGrid* Grid() const { return m_grid; }
    TkvGridLevel* ParentLevel() const { return qobject_cast<TkvGridLevel*>(parent()); }
    // A new child level.
    TkvGridLevel* Add();
    int Count() const { return int(m_children.size()); }
    TkvGridLevel* GetItem(int AIndex) const { return m_children.value(AIndex); }

    TkvCustomGridTableView* GridView() const { return m_view; }
    // The view shown by the level; the grid takes it as its child.
    void SetGridView(TkvCustomGridTableView* AView);

    // Caption and Visible set as fields: the grid's level tabs follow on the next change of
    // levels; SetCaption/SetVisible (or the properties) update them at once.
    void SetCaption(const QString& ACaption);
    void SetVisible(bool AVisible);

    QString Caption;
    bool Visible = true;
    QVariant Tag;

signals:
    void Changed();

private:
    TkvGrid* m_grid;
    QList<TkvGridLevel*> m_children;
    QPointer<TkvCustomGridTableView> m_view;
};

class TkvGrid : public QWidget, public IkvKitIntrospect, public IkvKitGridExport {
    Q_OBJECT
public:
    explicit TkvGrid(QWidget* AParent = nullptr);

    TkvGridLevel* GetLevels() const { return m_root; }
    TkvGridLevel* ActiveLevel() const { return m_active; }
    // Nil: the root's first child, else the root. When the focus was in the grid it moves to
    // the newly shown view.
    void SetActiveLevel(TkvGridLevel* ALevel);
    // The levels a user can switch to (those with a view, visible, under visible parents),
    // in tab order: a master before its details.
    QList<TkvGridLevel*> TabLevels() const;
    QTabBar* LevelTabs() const { return m_tabs; }
    // The view with the focus, else the active level's view, else the first view.
    TkvCustomGridTableView* FocusedView() const;
    QList<TkvCustomGridTableView*> Views() const;
    // Details in rows: a master record expands to show its detail levels' views inside the
    // master view (detail tabs at the top with two or more); the level tabs then offer only the
    // levels not shown in rows. Off: every level has a tab and a detail shows under its master.
    void SetDetailsInRows(bool AOn);
    bool DetailsInRows() const { return m_detailsInRows; }
    // The detail host inside a master level's view (nullptr when its details are not in rows).
    TkvGridDetailHost* DetailHost(TkvGridLevel* AMasterLevel) const;
    // A master record expanded, or another detail tab chosen under an expanded record: the
    // detail level shown now (for the owner to load its rows).
    std::function<void(TkvGridLevel* AMasterLevel, TkvGridLevel* ADetailLevel)> OnDetailExpanding;

    // Creates a view of a registered kind ("DB Table", "Table", or a class name) owned by
    // the grid; nullptr for kinds not available.
    TkvCustomGridTableView* CreateView(const QString& AKind);

    IkvGridEvents& GridEvents() { return m_events; }
    void SetOnEnterHook(const std::function<void(QObject*)>& AHook) { m_events.OnEnter = AHook; }
    void SetOnExitHook(const std::function<void(QObject*)>& AHook) { m_events.OnExit = AHook; }

    // IkvKitIntrospect: the focused (or first) view answers.
    kvdata::DataSet* KitDataSet() override;
    QString KitViewName() override;
    QObject* KitFocusedColumn() override;
    void KitFocusFirstColumn() override;
    bool KitGoto(TkvKitNavigation AWhere) override;
    QVariant KitStoreFocus(bool ARelative) override;
    void KitRestoreFocus(const QVariant& AToken, bool ARelative) override;
    QObject* KitGridRecordAtCursor() override;

    // IkvKitGridExport: 0 spreadsheet (.xlsx), 1 HTML, 2 XML, 3 text.
    bool KitCanExport(quint8 AFormat) override { return AFormat <= 3; }
    void KitExport(quint8 AFormat, const QString& AFileName) override;

signals:
    void Entered();
    void Exited();
    void FocusedViewChanged();
    // Another level is shown (by code, a tab or a key).
    void ActiveLevelChanged();

private:
    friend class TkvGridLevel;
    void LevelViewChanged(TkvGridLevel* ALevel);
    void LevelsChanged();
    void FocusMoved(QWidget* AOld, QWidget* ANew);
    // A tab or key chose the level at AIndex of the tab strip.
    void TabChosen(int AIndex);
    void StepLevel(int ADelta);
    // Shows the active level's view and, for a detail, its master's view above it.
    void ShowActiveViews();
    void RefillTabs();
    // Gives each master level's view a host for its details (details in rows), or takes them back.
    void PlaceDetailViews();

    TkvGridLevel* m_root;
    TkvGridLevel* m_active = nullptr;
    QTabBar* m_tabs;
    QSplitter* m_views;
    QList<TkvGridLevel*> m_tabLevels;
    QPointer<TkvCustomGridTableView> m_focusedView;
    bool m_fillingTabs = false;
    IkvGridEvents m_events;
    bool m_inside = false;
    bool m_detailsInRows = false;
};

} // namespace kv
