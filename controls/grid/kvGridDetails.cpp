/*
 * Shows the views of several detail levels in one place, with a tab bar choosing which view the
 * stack displays. Tab i stands for m_levels[i], so the two are filled together in SetLevels. A tab
 * change reaches the stack through the currentChanged handler, while changes made by the host
 * itself set m_filling to silence that handler and switch the stack directly. TakeViews empties
 * the stack so that the views can be placed elsewhere.
 */
#include "controls/grid/kvGridDetails.h"

#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kv {

TkvGridDetailHost::TkvGridDetailHost(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("DetailHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("DetailTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabs);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    // The index is -1 once the bar is empty, and can lie past m_levels after TakeViews, which
    // clears the levels but leaves the tabs.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int AIndex) {
        if (m_filling || AIndex < 0 || AIndex >= m_levels.size()) return;
        TkvGridLevel* level = m_levels.at(AIndex);
        if (level && level->GridView()) m_stack->setCurrentWidget(level->GridView());
        emit ActiveLevelChanged(level);
    });
}

void TkvGridDetailHost::SetLevels(const QList<TkvGridLevel*>& ALevels) {
    // Read before the tabs go, since the answer comes from the current tab.
    TkvGridLevel* active = ActiveLevel();
    m_filling = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_levels.clear();
    for (TkvGridLevel* level : ALevels) {
        // Skipped before both appends, so tab and level indexes stay equal.
        if (!level->GridView()) continue;
        m_levels.append(level);
        if (m_stack->indexOf(level->GridView()) < 0) m_stack->addWidget(level->GridView());
        level->GridView()->show();
        m_tabs->addTab(level->Caption.isEmpty() ? level->objectName() : level->Caption);
    }
    // With one detail level its view alone; tabs from two on.
    m_tabs->setVisible(m_levels.size() > 1);
    m_filling = false;
    // Keeps the former level if it is still listed, else takes the first. With no levels value(0)
    // is null, and SetActiveLevel finds no match.
    SetActiveLevel(ALevels.contains(active) ? active : m_levels.value(0).data());
}

QList<TkvGridLevel*> TkvGridDetailHost::Levels() const {
    QList<TkvGridLevel*> levels;
    // The list holds QPointers, so levels destroyed meanwhile read as null and are left out.
    for (const auto& level : m_levels)
        if (level) levels << level;
    return levels;
}

TkvGridLevel* TkvGridDetailHost::ActiveLevel() const {
    const int index = m_tabs->currentIndex();
    return index >= 0 && index < m_levels.size() ? m_levels.at(index).data() : m_levels.value(0).data();
}

// Does not emit ActiveLevelChanged. A level not on the host changes nothing.
void TkvGridDetailHost::SetActiveLevel(TkvGridLevel* ALevel) {
    int index = -1;
    for (int i = 0; i < m_levels.size(); ++i)
        if (m_levels.at(i) == ALevel) index = i;
    if (index < 0) return;
    m_filling = true;
    m_tabs->setCurrentIndex(index);
    m_filling = false;
    if (ALevel->GridView()) m_stack->setCurrentWidget(ALevel->GridView());
}

// removeWidget neither deletes a view nor changes its parent, so the caller must reparent the
// views before the host is destroyed.
QList<QWidget*> TkvGridDetailHost::TakeViews() {
    QList<QWidget*> views;
    while (m_stack->count() > 0) {
        QWidget* view = m_stack->widget(0);
        m_stack->removeWidget(view);
        views << view;
    }
    m_levels.clear();
    return views;
}

} // namespace kv
