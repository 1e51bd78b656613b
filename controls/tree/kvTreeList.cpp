/*
 * Puts the kit's nodes, columns, styles and navigation on top of a general tree view and its node
 * model. Nodes and columns hold little themselves and pass calls on to the view or to nodes(). The
 * constructor fills the view's hooks with functions that cast the node and call the owner's
 * handler; the casts hold because makeNode creates the nodes as TkvTreeListNode. A column is known
 * by its index, which the model's captions, the view's delegates and the footer summaries share.
 * Style sheets reach the screen by two ways: the palette for backgrounds and the selection, and a
 * style per cell for text.
 */
#include "controls/tree/kvTreeList.h"

#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvEditProperties.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace kv {

// --- nodes -------------------------------------------------------------------------------

TkvTreeListNode* TkvTreeListNode::Parent() const {
    // The hidden root is the one node without a parent. For a top node p is that root, so the
    // result is null and a loop climbing the parents ends at the top node.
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

// The node opens before its children are counted, so children added while it opens are expanded as
// well.
void TkvTreeListNode::Expand(bool ARecurse) {
    m_tree->requestExpand(this, true);
    if (ARecurse)
        for (int i = 0; i < Count(); ++i)
            Items(i)->Expand(true);
}

// The reverse order of Expand: the deepest branches close first and this node last.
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
    // False does nothing; focus leaves a node when another one receives it.
    if (AValue) m_tree->setFocusedNode(this);
}

TkvTreeListNode* TkvTreeListNode::AddChild() {
    return static_cast<TkvTreeListNode*>(m_tree->nodes()->addNode(this, {}));
}

void TkvTreeListNode::DeleteChildren() {
    m_tree->nodes()->deleteChildren(this);
}

bool TkvTreeListNode::Selected() const {
    // Builds the selection list on each call, so a loop over many nodes does better to take
    // SelectedNodes() once. The cast only matches the list's element type.
    return m_tree->selectedNodes().contains(const_cast<TkvTreeListNode*>(this));
}

void TkvTreeListNode::SetCheckType(kvgrid::TreeCheckType AType) {
    m_tree->nodes()->setCheckType(this, AType);
}

void TkvTreeListNode::SetCheckState(Qt::CheckState AState) {
    m_tree->nodes()->setCheckState(this, AState);
}

// --- columns -----------------------------------------------------------------------------

TkvTreeListColumnSummaryFooter::TkvTreeListColumnSummaryFooter(TkvCustomTreeList* ATree, int AColumn)
    : m_tree(ATree), m_column(AColumn) {
    setObjectName(QStringLiteral("SummaryFooter"));
}

TkvTreeListColumnSummaryFooter::TkvSummaryKind TkvTreeListColumnSummaryFooter::Kind() const {
    // The two enums are converted by number, so their values must stay in step.
    return TkvSummaryKind(m_tree->columnSummaryKind(m_column));
}

void TkvTreeListColumnSummaryFooter::SetKind(TkvSummaryKind AKind) {
    // A number outside the enum is moved to the nearest end. Kind and format are set by one call,
    // so the present format is handed back with the new kind.
    m_tree->setColumnSummary(m_column, kvgrid::SummaryKind(qBound(int(skNone), int(AKind), int(skAverage))),
                             Format());
}

QString TkvTreeListColumnSummaryFooter::Format() const {
    return m_tree->columnSummaryFormat(m_column);
}

void TkvTreeListColumnSummaryFooter::SetFormat(const QString& AFormat) {
    m_tree->setColumnSummary(m_column, kvgrid::SummaryKind(Kind()), AFormat);
}

void TkvTreeListColumnSummaryFooter::Assign(const TkvTreeListColumnSummaryFooter& ASource) {
    // Copies kind and format only; m_tree and m_column stay this footer's own.
    m_tree->setColumnSummary(m_column, kvgrid::SummaryKind(ASource.Kind()), ASource.Format());
}

TkvTreeListOptionsView::TkvTreeListOptionsView(TkvCustomTreeList* ATree) : m_tree(ATree) {
    setObjectName(QStringLiteral("OptionsView"));
}

bool TkvTreeListOptionsView::Footer() const {
    return m_tree->showFooter();
}

void TkvTreeListOptionsView::SetFooter(bool AShow) {
    m_tree->setShowFooter(AShow);
}

// The tree is the QObject parent and deletes the columns left at its end. The index is stored here
// and in the footer, so taking out a single column would leave the later ones pointing at their
// neighbours.
TkvTreeListColumn::TkvTreeListColumn(TkvCustomTreeList* ATree, int AIndex)
    : QObject(ATree), m_tree(ATree), m_index(AIndex), m_summaryFooter(ATree, AIndex) {}

QString TkvTreeListColumn::Caption() const {
    return m_tree->nodes()->columns().value(m_index);
}

void TkvTreeListColumn::SetCaption(const QString& ACaption) {
    QStringList captions = m_tree->nodes()->columns();
    // Needs an entry at m_index. CreateColumn adds it only after the column is constructed, so a
    // column's constructor must not set its caption.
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
    // Goes by the order on screen, which differs from the logical one once columns are moved. With
    // 0, 1, 2 in place, hiding 0 gives the marks to 1 and showing it gives them back. If no column
    // is shown they stay where they were.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            m_tree->setTreePosition(logical);
            m_tree->nodes()->setMarkColumn(logical); // marks and images go with them
            break;
        }
    }
}

QString TkvTreeListColumn::PropertiesClassName() const {
    return m_properties ? m_properties->ClassName() : QString();
}

void TkvTreeListColumn::SetPropertiesClassName(const QString& AClassName) {
    // The old object lives until control returns to the event loop, so code further up the call
    // stack can still use it.
    if (m_properties) m_properties->deleteLater();
    m_properties = TkvEditorRegistry::Instance().CreateProperties(AClassName, this);
    auto* delegate = new TkvEditorDelegate(m_tree, this);
    // Reads m_properties at the time of the call and not a copy of the pointer. The delegate
    // depends on this column, so it has to be taken off the view before the column is deleted.
    delegate->PropertiesFor = [this](const QModelIndex&) { return m_properties.data(); };
    delegate->ColumnFor = [this](const QModelIndex&) -> QObject* { return this; };
    m_tree->setItemDelegateForColumn(m_index, delegate);
}

// --- both trees ------------------------------------------------------------------------------

TkvCustomTreeList::TkvCustomTreeList(QWidget* AParent) : kvgrid::TreeListView(AParent) {
    setFrameShape(QFrame::NoFrame);
    // Must be set before the first node is added, as the casts in this class depend on it. m_tree
    // is filled before the model gets the node because the node's methods work through it.
    nodes()->makeNode = [this] {
        auto node = std::make_unique<TkvTreeListNode>();
        node->m_tree = this;
        return std::unique_ptr<kvgrid::TreeNode>(std::move(node));
    };
    nodes()->onContentStyle = [this](kvgrid::TreeNode* node, int column, kvgrid::CellStyle& style) {
        ContentStyle(static_cast<TkvTreeListNode*>(node), column, style);
    };
    nodes()->onGetImageIndex = [this](kvgrid::TreeNode* node) {
        // The node's own image is the default that the handler may replace.
        int index = node->imageIndex;
        if (OnGetNodeImageIndex) OnGetNodeImageIndex(this, static_cast<TkvTreeListNode*>(node), index);
        return index;
    };
    nodes()->onCheckChanging = [this](kvgrid::TreeNode* node, Qt::CheckState& state, bool& allow) {
        if (OnChecking) OnChecking(this, static_cast<TkvTreeListNode*>(node), state, allow);
    };
    nodes()->onCheckChanged = [this](kvgrid::TreeNode* node) {
        if (OnChecked) OnChecked(this, static_cast<TkvTreeListNode*>(node));
    };
    // TkvDBTreeList puts its own function in this hook and sends the same two notifications there,
    // so a change here has to be made in both.
    onFocusedNodeChanged = [this] {
        emit FocusedNodeChanged();
        if (m_focusEvents.FocusedRecordChanged) m_focusEvents.FocusedRecordChanged(this);
    };
    onCanSelectNode = [this](kvgrid::TreeNode* node) {
        bool allow = true;
        if (OnCanSelectNode) OnCanSelectNode(this, static_cast<TkvTreeListNode*>(node), allow);
        return allow;
    };
    onStartDrag = [this](QList<kvgrid::TreeNode*>& nodes, bool& allow) {
        if (!OnStartDrag) return;
        // The handler works on a copy in the kit's node type, which is then written back: if it
        // takes one of three nodes out, the view drags two.
        QList<TkvTreeListNode*> list = Nodes(nodes);
        OnStartDrag(this, list, allow);
        nodes.clear();
        for (TkvTreeListNode* node : list)
            nodes.append(node);
    };
    onDragOver = [this](const kvgrid::TreeDragInfo& info, bool& accept) {
        // Only trees of the kit take part; the owner decides.
        auto* source = qobject_cast<TkvCustomTreeList*>(info.source);
        if (!source || !OnDragOver) return;
        OnDragOver(this, source, source->Nodes(info.nodes), static_cast<TkvTreeListNode*>(info.target),
                   info.pos, accept);
    };
    onDragDrop = [this](const kvgrid::TreeDragInfo& info) {
        auto* source = qobject_cast<TkvCustomTreeList*>(info.source);
        // No node is moved in this hook; the handler carries out the drop.
        if (!source || !OnDragDrop) return;
        OnDragDrop(this, source, source->Nodes(info.nodes), static_cast<TkvTreeListNode*>(info.target),
                   info.pos);
    };
}

// A list of base pointers cannot be cast to a list of derived ones, so each element is converted.
// The order is kept.
QList<TkvTreeListNode*> TkvCustomTreeList::Nodes(const QList<kvgrid::TreeNode*>& ANodes) const {
    QList<TkvTreeListNode*> list;
    for (kvgrid::TreeNode* n : ANodes)
        list << static_cast<TkvTreeListNode*>(n);
    return list;
}

// The place where a derived tree supplies its own column type; CreateColumn calls it with the next
// free index.
TkvTreeListColumn* TkvCustomTreeList::NewColumn(int AIndex) {
    return new TkvTreeListColumn(this, AIndex);
}

TkvTreeListColumn* TkvCustomTreeList::CreateColumn() {
    TkvTreeListColumn* column = NewColumn(int(m_columns.size()));
    m_columns.append(column);
    QStringList captions = nodes()->columns();
    // Fills up to the number of columns and leaves captions already in the model alone. For a
    // third column over two captions, one empty caption is added.
    while (captions.size() < m_columns.size())
        captions.append(QString());
    nodes()->setColumns(captions);
    return column;
}

void TkvCustomTreeList::DeleteAllColumns() {
    // Hidden flags and delegates belong to the index in the view, so a later column with the same
    // index would inherit them. The delegates also refer to the columns and must be off before
    // those are deleted.
    for (int i = 0; i < m_columns.size(); ++i) {
        setColumnHidden(i, false);
        setItemDelegateForColumn(i, nullptr);
    }
    qDeleteAll(m_columns);
    m_columns.clear();
    // SetVisible may have moved the branch lines and marks to another column.
    setTreePosition(0);
    nodes()->setMarkColumn(0);
    nodes()->setColumns({});
}

TkvTreeListNode* TkvCustomTreeList::TopNode(int AIndex) const {
    return static_cast<TkvTreeListNode*>(nodes()->root()->child(AIndex));
}

QList<TkvTreeListNode*> TkvCustomTreeList::SelectedNodes() const {
    return Nodes(selectedNodes());
}

TkvTreeListNode* TkvCustomTreeList::NodeAt(const QPoint& AViewportPos) const {
    const QModelIndex index = indexAt(AViewportPos);
    // Null over the empty area of the viewport.
    return index.isValid() ? static_cast<TkvTreeListNode*>(nodes()->nodeOf(index)) : nullptr;
}

void TkvCustomTreeList::SetDragMode(TkvDragMode AMode) {
    // Every mode other than dmAutomatic counts as manual.
    setDragMode(AMode == dmAutomatic ? kvgrid::TreeDragMode::Automatic : kvgrid::TreeDragMode::Manual);
}

// Values not assigned in AStyle stay unset, so overlaying the result changes only what was
// assigned. A null style gives a result that changes nothing.
kvgrid::CellStyle TkvCustomTreeList::CellStyleOf(const TkvStyle* AStyle) {
    kvgrid::CellStyle style;
    if (!AStyle) return style;
    if (AStyle->IsAssigned(TkvStyle::svColor)) style.color = AStyle->Color();
    if (AStyle->IsAssigned(TkvStyle::svTextColor)) style.textColor = AStyle->TextColor();
    if (AStyle->IsAssigned(TkvStyle::svBold)) style.bold = AStyle->Bold();
    return style;
}

void TkvCustomTreeList::ContentStyle(TkvTreeListNode* ANode, int AColumn, kvgrid::CellStyle& AStyle) const {
    // Colours of the content come from the palette (even and odd rows alternate there); the
    // sheet's text colour and boldness go with each cell so that the owner's style can win.
    if (m_styleSheet) {
        kvgrid::CellStyle content = CellStyleOf(m_styleSheet->Style(TkvStyleSheet::seContent));
        content.color.reset();
        AStyle.overlay(content);
    }
    // Comes last with the sheet's values already filled in, so the handler can keep or replace
    // them.
    if (OnContentStyle) OnContentStyle(ANode, AColumn, AStyle);
}

void TkvCustomTreeList::SetStyleSheet(TkvStyleSheet* ASheet) {
    // A null sheet is allowed: ApplyStyles then returns to the base palette without alternating
    // rows.
    m_styleSheet = ASheet;
    ApplyStyles();
}

void TkvCustomTreeList::SetColumnHeaderStyle(TkvStyle* AStyle) {
    m_headerStyle = AStyle;
    ApplyStyles();
}

void TkvCustomTreeList::ApplyStyles() {
    // Each sheet starts from the palette the tree had before any sheet.
    if (!m_basePalette) m_basePalette = palette();
    QPalette palette = *m_basePalette;
    // Returns false and leaves AColour alone when the element or the value is not assigned; the
    // palette then keeps what it had.
    const auto colour = [this](TkvStyleSheet::TkvStyleElement AElement, TkvStyle::TkvStyleValue AValue,
                               QColor& AColour) {
        const TkvStyle* style = m_styleSheet ? m_styleSheet->Style(AElement) : nullptr;
        if (!style || !style->IsAssigned(AValue)) return false;
        AColour = AValue == TkvStyle::svColor ? style->Color() : style->TextColor();
        return true;
    };
    QColor c;
    // Three elements write the same Base colour and the last one assigned wins: content over
    // background, and even rows over both.
    if (colour(TkvStyleSheet::seBackground, TkvStyle::svColor, c)) palette.setColor(QPalette::Base, c);
    if (colour(TkvStyleSheet::seContent, TkvStyle::svColor, c)) palette.setColor(QPalette::Base, c);
    QColor even, odd;
    const bool hasEven = colour(TkvStyleSheet::seContentEven, TkvStyle::svColor, even);
    const bool hasOdd = colour(TkvStyleSheet::seContentOdd, TkvStyle::svColor, odd);
    if (hasEven) palette.setColor(QPalette::Base, even);
    // With grey content and only a blue odd style, the first and third rows are grey and the
    // second and fourth blue. Without an odd style both colours are equal.
    palette.setColor(QPalette::AlternateBase, hasOdd ? odd : palette.color(QPalette::Base));
    setAlternatingRowColors(hasEven || hasOdd);
    if (colour(TkvStyleSheet::seContent, TkvStyle::svTextColor, c)) palette.setColor(QPalette::Text, c);
    if (colour(TkvStyleSheet::seSelection, TkvStyle::svColor, c)) {
        // Set for both groups so that the selection keeps its colour when the tree loses the
        // focus.
        palette.setColor(QPalette::Active, QPalette::Highlight, c);
        palette.setColor(QPalette::Inactive, QPalette::Highlight, c);
    }
    if (colour(TkvStyleSheet::seSelection, TkvStyle::svTextColor, c)) {
        palette.setColor(QPalette::Active, QPalette::HighlightedText, c);
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, c);
    }
    setPalette(palette);
    // The header: the tree's own header style wins over the sheet's column-header element.
    kvgrid::CellStyle header =
        CellStyleOf(m_styleSheet ? m_styleSheet->Style(TkvStyleSheet::seColumnHeader) : nullptr);
    header.overlay(CellStyleOf(m_headerStyle));
    nodes()->setHeaderStyle(header);
    // Cell text styles are not part of the palette, so the content is repainted even where the
    // palette stays the same.
    viewport()->update();
}

kvgrid::TreeHitInfo TkvCustomTreeList::HitTest(const QPoint& AViewportPos) {
    m_lastHit = hitTestAt(AViewportPos);
    return m_lastHit;
}

void TkvCustomTreeList::mousePressEvent(QMouseEvent* AEvent) {
    // Recorded before the base class handles the press, so that focus and selection handlers run
    // by it already see the new hit.
    HitTest(AEvent->position().toPoint());
    kvgrid::TreeListView::mousePressEvent(AEvent);
}

void TkvCustomTreeList::KitFocusFirstColumn() {
    const QModelIndex current = currentIndex();
    if (current.isValid()) setCurrentIndex(current.siblingAtColumn(0));
}

// Returns false and leaves the focus alone when there is no such node, as with Prior on the first
// one.
bool TkvCustomTreeList::KitGoto(TkvKitNavigation AWhere) {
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
        // With nothing focused Next starts at the first node, whereas Prior has nowhere to go.
        target = current.isValid() ? indexBelow(current) : nodes()->index(0, 0);
        break;
    case TkvKitNavigation::Last: {
        // The last visible node: the last top node, then down its expanded last children.
        QModelIndex i = nodes()->index(nodes()->rowCount() - 1, 0);
        // If the last top node is open and its last child is closed, the walk stops at that child,
        // whatever lies below it.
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

// --- the unbound tree list --------------------------------------------------------------------

TkvTreeList::TkvTreeList(QWidget* AParent) : TkvCustomTreeList(AParent) {
    // Lets the handler refuse an expansion; without one, allow stays as given.
    nodes()->onExpanding = [this](kvgrid::TreeNode* node, bool& allow) {
        if (OnExpanding) OnExpanding(this, static_cast<TkvTreeListNode*>(node), allow);
    };
    onExpandedHook = [this](kvgrid::TreeNode* node) {
        if (m_events.Expanded) m_events.Expanded(this, static_cast<TkvTreeListNode*>(node));
    };
    onCollapsedHook = [this](kvgrid::TreeNode* node) {
        if (m_events.Collapsed) m_events.Collapsed(this, static_cast<TkvTreeListNode*>(node));
    };
}

TkvTreeListNode* TkvTreeList::Add(TkvTreeListNode* AParent) {
    // The node starts without values; a null AParent makes a top node.
    return static_cast<TkvTreeListNode*>(nodes()->addNode(AParent, {}));
}

void TkvTreeList::SetOnMultiplyKey(const std::function<void(QObject*, TkvTreeListNode*)>& AHandler) {
    m_events.OnMultiplyKey = AHandler;
    // Unlike the hooks above, this one is filled only while a handler is set, so an empty handler
    // leaves the view without a hook for the key.
    if (!AHandler) {
        onMultiplyKey = nullptr;
        return;
    }
    onMultiplyKey = [this](kvgrid::TreeNode* node) {
        if (m_events.OnMultiplyKey) m_events.OnMultiplyKey(this, static_cast<TkvTreeListNode*>(node));
    };
}

} // namespace kv
