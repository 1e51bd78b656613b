#include "controls/tree/kvTreeList.h"

#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvEditProperties.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace kv {

// --- nodes -------------------------------------------------------------------------------

TkvTreeListNode* TkvTreeListNode::Parent() const {
    TreeNode* p = parent();
    return p && p->parent() ? static_cast<TkvTreeListNode*>(p) : nullptr; // the hidden root is none
}

void TkvTreeListNode::SetValues(int AColumn, const QVariant& AValue) {
    m_tree->nodes()->setValue(this, AColumn, AValue);
}

void TkvTreeListNode::SetHasChildren(bool AValue) {
    m_tree->nodes()->setHasChildren(this, AValue);
}

bool TkvTreeListNode::Expanded() const {
    return m_tree->isExpanded(this);
}

void TkvTreeListNode::Expand(bool ARecurse) {
    m_tree->requestExpand(this, true);
    if (ARecurse)
        for (int i = 0; i < Count(); ++i)
            Items(i)->Expand(true);
}

void TkvTreeListNode::Collapse(bool ARecurse) {
    if (ARecurse)
        for (int i = 0; i < Count(); ++i)
            Items(i)->Collapse(true);
    m_tree->requestExpand(this, false);
}

bool TkvTreeListNode::Focused() const {
    return m_tree->FocusedNode() == this;
}

void TkvTreeListNode::SetFocused(bool AValue) {
    if (AValue) m_tree->setFocusedNode(this);
}

TkvTreeListNode* TkvTreeListNode::AddChild() {
    return m_tree->Add(this);
}

void TkvTreeListNode::DeleteChildren() {
    m_tree->nodes()->deleteChildren(this);
}

// --- columns -----------------------------------------------------------------------------

TkvTreeListColumn::TkvTreeListColumn(TkvTreeList* ATree, int AIndex)
    : QObject(ATree), m_tree(ATree), m_index(AIndex) {}

QString TkvTreeListColumn::Caption() const {
    return m_tree->nodes()->columns().value(m_index);
}

void TkvTreeListColumn::SetCaption(const QString& ACaption) {
    QStringList captions = m_tree->nodes()->columns();
    captions[m_index] = ACaption;
    m_tree->nodes()->setHeaderData(m_index, Qt::Horizontal, ACaption);
    // The model holds the captions; the header reads them from there.
    m_tree->nodes()->setColumns(captions);
}

int TkvTreeListColumn::Width() const {
    return m_tree->columnWidth(m_index);
}

void TkvTreeListColumn::SetWidth(int AWidth) {
    m_tree->setColumnWidth(m_index, AWidth);
}

bool TkvTreeListColumn::Visible() const {
    return !m_tree->isColumnHidden(m_index);
}

void TkvTreeListColumn::SetVisible(bool AVisible) {
    m_tree->setColumnHidden(m_index, !AVisible);
    // The branch lines and expand marks go with the first shown column, so that hiding the
    // leading key column keeps the tree a tree.
    QHeaderView* header = m_tree->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            m_tree->setTreePosition(logical);
            break;
        }
    }
}

QString TkvTreeListColumn::PropertiesClassName() const {
    return m_properties ? m_properties->ClassName() : QString();
}

void TkvTreeListColumn::SetPropertiesClassName(const QString& AClassName) {
    if (m_properties) m_properties->deleteLater();
    m_properties = TkvEditorRegistry::Instance().CreateProperties(AClassName, this);
    auto* delegate = new TkvEditorDelegate(m_tree, this);
    delegate->PropertiesFor = [this](const QModelIndex&) { return m_properties.data(); };
    delegate->ColumnFor = [this](const QModelIndex&) -> QObject* { return this; };
    m_tree->setItemDelegateForColumn(m_index, delegate);
}

// --- the tree list -------------------------------------------------------------------------

TkvTreeList::TkvTreeList(QWidget* AParent) : kvgrid::TreeListView(AParent) {
    setFrameShape(QFrame::NoFrame);
    nodes()->makeNode = [this] {
        auto node = std::make_unique<TkvTreeListNode>();
        node->m_tree = this;
        return std::unique_ptr<kvgrid::TreeNode>(std::move(node));
    };
    nodes()->onExpanding = [this](kvgrid::TreeNode* node, bool& allow) {
        if (OnExpanding) OnExpanding(this, static_cast<TkvTreeListNode*>(node), allow);
    };
    nodes()->onContentStyle = [this](kvgrid::TreeNode* node, int column, kvgrid::CellStyle& style) {
        if (OnContentStyle) OnContentStyle(static_cast<TkvTreeListNode*>(node), column, style);
    };
    onExpandedHook = [this](kvgrid::TreeNode* node) {
        if (m_events.Expanded) m_events.Expanded(this, static_cast<TkvTreeListNode*>(node));
    };
    onCollapsedHook = [this](kvgrid::TreeNode* node) {
        if (m_events.Collapsed) m_events.Collapsed(this, static_cast<TkvTreeListNode*>(node));
    };
    onFocusedNodeChanged = [this] {
        emit FocusedNodeChanged();
        if (m_focusEvents.FocusedRecordChanged) m_focusEvents.FocusedRecordChanged(this);
    };
}

TkvTreeListColumn* TkvTreeList::CreateColumn() {
    auto* column = new TkvTreeListColumn(this, int(m_columns.size()));
    m_columns.append(column);
    QStringList captions = nodes()->columns();
    while (captions.size() < m_columns.size())
        captions.append(QString());
    nodes()->setColumns(captions);
    return column;
}

TkvTreeListNode* TkvTreeList::Add(TkvTreeListNode* AParent) {
    return static_cast<TkvTreeListNode*>(nodes()->addNode(AParent, {}));
}

TkvTreeListNode* TkvTreeList::TopNode(int AIndex) const {
    return static_cast<TkvTreeListNode*>(nodes()->root()->child(AIndex));
}

QList<TkvTreeListNode*> TkvTreeList::SelectedNodes() const {
    QList<TkvTreeListNode*> list;
    for (kvgrid::TreeNode* n : selectedNodes())
        list << static_cast<TkvTreeListNode*>(n);
    return list;
}

void TkvTreeList::SetOnMultiplyKey(const std::function<void(QObject*, TkvTreeListNode*)>& AHandler) {
    m_events.OnMultiplyKey = AHandler;
    if (!AHandler) {
        onMultiplyKey = nullptr;
        return;
    }
    onMultiplyKey = [this](kvgrid::TreeNode* node) {
        if (m_events.OnMultiplyKey) m_events.OnMultiplyKey(this, static_cast<TkvTreeListNode*>(node));
    };
}

kvgrid::TreeHitInfo TkvTreeList::HitTest(const QPoint& AViewportPos) {
    m_lastHit = hitTestAt(AViewportPos);
    return m_lastHit;
}

void TkvTreeList::mousePressEvent(QMouseEvent* AEvent) {
    HitTest(AEvent->position().toPoint());
    kvgrid::TreeListView::mousePressEvent(AEvent);
}

void TkvTreeList::KitFocusFirstColumn() {
    const QModelIndex current = currentIndex();
    if (current.isValid()) setCurrentIndex(current.siblingAtColumn(0));
}

bool TkvTreeList::KitGoto(TkvKitNavigation AWhere) {
    QModelIndex target;
    const QModelIndex current = currentIndex();
    switch (AWhere) {
    case TkvKitNavigation::First:
        target = nodes()->index(0, 0);
        break;
    case TkvKitNavigation::Prior:
        target = current.isValid() ? indexAbove(current) : QModelIndex();
        break;
    case TkvKitNavigation::Next:
        target = current.isValid() ? indexBelow(current) : nodes()->index(0, 0);
        break;
    case TkvKitNavigation::Last: {
        // The last visible node: the last top node, then down its expanded last children.
        QModelIndex i = nodes()->index(nodes()->rowCount() - 1, 0);
        while (i.isValid() && QTreeView::isExpanded(i) && nodes()->rowCount(i) > 0)
            i = nodes()->index(nodes()->rowCount(i) - 1, 0, i);
        target = i;
        break;
    }
    }
    if (!target.isValid()) return false;
    setCurrentIndex(target);
    return true;
}

} // namespace kv
