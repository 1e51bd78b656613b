#pragma once
// The details of a master record shown inside the master view: the detail levels' views on a
// stack, with detail tabs at the top when the master level has two or more detail levels.
// TkvGrid makes one for every level whose details it shows in rows.
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace kv {

class TkvGridLevel;

class TkvGridDetailHost : public QWidget {
    Q_OBJECT
public:
    explicit TkvGridDetailHost(QWidget* AParent = nullptr);

    // The detail levels shown; their views move onto the host.
    void SetLevels(const QList<TkvGridLevel*>& ALevels);
    QList<TkvGridLevel*> Levels() const;
    TkvGridLevel* ActiveLevel() const;
    void SetActiveLevel(TkvGridLevel* ALevel);
    QTabBar* DetailTabs() const { return m_tabs; }
    // Gives the views back (to be placed elsewhere by the grid).
    QList<QWidget*> TakeViews();

signals:
    // A tab chose another detail level.
    void ActiveLevelChanged(TkvGridLevel* ALevel);

private:
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QList<QPointer<TkvGridLevel>> m_levels;
    bool m_filling = false;
};

} // namespace kv
