// The production-line tree's own drag and drop: a drag collects the selected positions and the
// structures under which their component type may hang; a drop is accepted only where the target
// structure's rules allow it, and offers the operations of kvTreeOperations.h that fit.
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvProdLineViewer.h"
#include "domain/assets/kvTreeOperations.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QGuiApplication>
#include <QMenu>

namespace kv {

namespace {

// The production-line trees' drag state: the base's, the structures and parent types the dragged
// type may go under ("structure_component"), and what the source viewer showed.
struct TkvLinkDragInfo : TkvDragInfo {
    // Each entry is the structure key, an underscore and the parent's component type: a rule row
    // with ccr_csId 3 and ccrSuperior_ccId 12 is kept as "3_12". DragOver builds its look-up
    // string in the same order, so the two must change together.
    QStringList AllowedPairs;
    QVariant SourceStructure;
    bool SourcePrimary = true;
    QString SourceTreeSQL;
};

// One static instance serves every production-line viewer in the process, which is what lets a
// drag begun in one viewer be dropped in another. It keeps its contents after a drag ends, so
// StartDrag has to clear or overwrite every field.
TkvLinkDragInfo& LinkDragInfo() {
    static TkvLinkDragInfo info;
    return info;
}

// The column map is searched in lower case. A column that is not in the map gives an empty string,
// the same as an empty value, so callers treat both as "no type".
QString ColumnText(TkvViewer* AViewer, TkvTreeListNode* ANode, const char* AField) {
    const auto it = AViewer->RootLevel()->ColumnMap.constFind(QString::fromLatin1(AField).toLower());
    return it == AViewer->RootLevel()->ColumnMap.cend() ? QString() : VarToStr(ANode->Values(*it)).trimmed();
}

} // namespace

void TfrmProdLineViewer::BuildDropItems() {
    // value(1) gives a null pointer when the menu has fewer than two actions, and insertAction
    // then appends. Since every item goes in before this same action, the items appear in the
    // order of the calls below.
    QAction* before = m_popup->actions().value(1); // the separator before "Cancel"
    auto add = [&](const char* AName, int AOperation) {
        auto* action = new QAction(m_popup);
        action->setObjectName(QString::fromLatin1(AName));
        m_popup->insertAction(before, action);
        // The operation number is captured by value because the connection outlives this function.
        connect(action, &QAction::triggered, this, [this, AOperation] { RunDrop(AOperation); });
        return action;
    };
    m_moveValidity = add("tbiMoveValidity", int(TkvTreeOperation::MoveWithValidity));
    m_copyTree = add("tbiCopy", int(TkvTreeOperation::CopyTree));
    m_attach = add("tbiACopy", int(TkvTreeOperation::Attach));
    m_attachTree = add("tbiACopyTree", int(TkvTreeOperation::AttachTree));
    SetDropCaptions();
}

void TfrmProdLineViewer::SetDropCaptions() {
    m_move->setText(tr("Move"));
    m_moveValidity->setText(tr("Move with validity"));
    m_copyTree->setText(tr("Copy tree"));
    m_attach->setText(tr("Attach"));
    m_attachTree->setText(tr("Attach tree"));
}

// Besides answering, this records the type and level of the node that starts a selection, and
// later nodes are measured against them. With type 5 at level 2 recorded, Ctrl-clicking a type 5
// node at level 3 is refused in automatic drag mode and accepted otherwise.
bool TfrmProdLineViewer::CanSelectNode(TkvTreeListNode* ANode) {
    const QString type = ColumnText(this, ANode, "cir_ccId");
    // A node without a type counts as -1, so untyped nodes can be selected together but not mixed
    // with typed ones.
    const int component = type.isEmpty() ? -1 : type.toInt();
    // A plain click starts a new selection; Ctrl or Shift adds to the one there is.
    const bool joins = QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!joins || TreeList()->SelectedNodes().isEmpty()) {
        m_selectionType = component;
        m_selectionDepth = ANode->Level();
        return true;
    }
    // One component type at a time; while dragging, one depth.
    return component == m_selectionType &&
           (TreeList()->DragMode() != dmAutomatic || ANode->Level() == m_selectionDepth);
}

// Takes a snapshot of everything the target needs later, since the drop may be handled by another
// viewer. The drag stays refused until the snapshot is complete.
void TfrmProdLineViewer::StartDrag(QList<TkvTreeListNode*>& ANodes, bool& AAllow) {
    TkvWaitCursor wait;
    AAllow = false;
    if (ANodes.isEmpty()) return;
    TkvLinkDragInfo& info = LinkDragInfo();
    // The first node's type stands for the whole drag; CanSelectNode keeps an extended selection
    // to one type.
    const QString type = ColumnText(this, ANodes.first(), "cir_ccId");
    info.AllowedPairs.clear();
    // For a node without a type the condition becomes "=NULL", which matches no row. The list of
    // pairs then stays empty and no target node accepts the drag.
    std::unique_ptr<kvdata::DataSet> rules(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT ccrSuperior_ccId,ccr_csId FROM CatComponentRule WHERE ccrInferior_ccId=%s"),
               {type.isEmpty() ? QStringLiteral("NULL") : QString::number(type.toInt())}),
        false, true));
    rules->open();
    for (; !rules->eof(); rules->next())
        info.AllowedPairs << rules->field(1)->asString() + QLatin1Char('_') + rules->field(0)->asString();
    rules.reset();
    info.SourceStructure = StructureID();
    info.SourcePrimary = IsPrimaryStructure();
    info.SourceTreeSQL = AsDS(RootLevel()->DataSet.get())->GetFinalSQL();
    info.SourceViewer = this;
    info.SourceKey = RootLevel()->GetKeyValue();
    info.DraggedKeys.clear();
    for (TkvTreeListNode* node : ANodes)
        info.DraggedKeys << VarToStr(NodeKey(node));
    // Collects the keys recorded under each dragged position, with one query per position, so that
    // DragOver can refuse a target inside the dragged branch without querying again.
    info.SubtreeKeys.clear();
    for (const QString& key : info.DraggedKeys) {
        std::unique_ptr<kvdata::DataSet> below(DB()->CreateDataSet(
            QStringLiteral("SELECT eref_e2eID FROM EntityReferences WHERE erefTop_e2eID=") +
                VarToQuotedSQL(key),
            false, true));
        below->open();
        for (; !below->eof(); below->next())
            info.SubtreeKeys << below->field(0)->asString();
    }
    AAllow = true;
}

void TfrmProdLineViewer::DragOver(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, bool& AAccept) {
    AAccept = false;
    const TkvLinkDragInfo& info = LinkDragInfo();
    // Only a drag that started in a production-line tree, the latest one: a tree of another kind
    // writes another state, and its keys are not positions.
    if (IsViewerReadOnly() || !info.SourceViewer || info.SourceViewer->TreeList() != ASource ||
        !qobject_cast<TfrmProdLineViewer*>(info.SourceViewer.data()))
        return;
    // CanSelectNode reads this mode: while it is automatic, nodes added to a selection must also
    // share one level.
    TreeList()->SetDragMode(dmAutomatic);
    const QString structure = VarToStr(StructureID());
    // The target's type must be allowed under this structure, for example "3_12" for structure 3
    // and type 12. The target must also be neither a dragged position nor one below it, or a
    // branch would end up inside itself.
    if (ATarget) {
        const QString key = VarToStr(NodeKey(ATarget));
        AAccept = info.AllowedPairs.contains(structure + QLatin1Char('_') +
                                             ColumnText(this, ATarget, "cir_ccId")) &&
                  !info.DraggedKeys.contains(key) && !info.SubtreeKeys.contains(key);
        return;
    }
    // An alternative structure has no root node whose type could be checked, so its empty space
    // accepts the drag without consulting the rules.
    if (!IsPrimaryStructure()) {
        AAccept = true;
        return;
    }
    // Empty space of the primary structure: under the tree's root.
    QVariant rootType;
    // With no root, or when the query finds no type, AAccept keeps its initial false.
    if (!VarIsNull(TreeRoot()) &&
        DB()->QueryVariant(QStringLiteral("SELECT cir_ccId FROM CatItemRole WHERE cirId=") +
                               DB()->VarToSQL(TreeRoot()),
                           rootType))
        AAccept = info.AllowedPairs.contains(structure + QLatin1Char('_') + VarToStr(rootType).trimmed());
}

// Repeats the DragOver test on the final target, then works out which operations fit and opens the
// menu. Nothing is changed in the data here; that waits for RunDrop.
void TfrmProdLineViewer::DragDrop(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, const QPoint& APos) {
    bool accept = false;
    DragOver(ASource, ATarget, accept);
    if (!accept) return;
    // The target is remembered in members because the menu choice arrives later, through RunDrop,
    // which no longer has the node.
    m_hasDropNode = ATarget != nullptr;
    m_dropKey = ATarget ? NodeKey(ATarget) : Null();
    const TkvLinkDragInfo& info = LinkDragInfo();
    TkvTreeDrop drop;
    drop.Keys = info.DraggedKeys;
    drop.SourceStructure = info.SourceStructure;
    drop.SourcePrimary = info.SourcePrimary;
    // A drop on empty space goes to the tree's root value in the primary structure and to Null in
    // an alternative one.
    drop.Target = ATarget ? m_dropKey : IsPrimaryStructure() ? RootLevel()->GetRootValue() : Null();
    drop.TargetStructure = StructureID();
    drop.TargetPrimary = IsPrimaryStructure();
    drop.Date = GetValidityDate();
    TkvDropMenu menu;
    {
        // The inner block ends the wait cursor before the menu opens.
        TkvWaitCursor wait;
        menu = DropMenuState(drop);
    }
    const std::pair<QAction*, TkvDropItem> items[] = {{m_move, menu.Move},
                                                      {m_moveValidity, menu.MoveWithValidity},
                                                      {m_copyTree, menu.CopyTree},
                                                      {m_attach, menu.Attach},
                                                      {m_attachTree, menu.AttachTree}};
    // Both flags are set for all five items on every drop, so nothing carries over from the
    // previous menu.
    for (const auto& [action, state] : items) {
        action->setVisible(state.Shown);
        action->setEnabled(state.Enabled);
    }
    PopupAt(APos);
}

void TfrmProdLineViewer::MoveChosen() {
    RunDrop(int(TkvTreeOperation::Move));
}

// Builds the drop again from the shared drag state and the remembered target. Structure and
// validity date are read from the bar at this moment, and the source's focused key and tree
// statement are added, which the menu check did not need.
void TfrmProdLineViewer::RunDrop(int AOperation) {
    const TkvLinkDragInfo& info = LinkDragInfo();
    TkvViewer* source = info.SourceViewer;
    const auto operation = TkvTreeOperation(AOperation);
    TkvTreeDrop drop;
    drop.Keys = info.DraggedKeys;
    drop.SourceKey = info.SourceKey;
    drop.SourceStructure = info.SourceStructure;
    drop.SourcePrimary = info.SourcePrimary;
    drop.SourceTreeSQL = info.SourceTreeSQL;
    drop.HasDropNode = m_hasDropNode;
    drop.Target = m_hasDropNode ? m_dropKey : IsPrimaryStructure() ? RootLevel()->GetRootValue() : Null();
    drop.TargetStructure = StructureID();
    drop.TargetPrimary = IsPrimaryStructure();
    drop.Date = GetValidityDate();
    QVariant locate;
    // A false result leaves the trees as they are, without a refresh.
    if (!RunTreeOperation(operation, drop, locate)) return;
    TkvWaitCursor wait;
    const bool moved = operation == TkvTreeOperation::Move || operation == TkvTreeOperation::MoveWithValidity;
    // The source viewer is passed on only for the two moves, as copying and attaching leave its
    // positions in place. The second argument is true only when something was copied or attached
    // onto a node, not onto empty space.
    RefreshAfterDrop(locate, !moved && m_hasDropNode, moved ? source : nullptr);
}

} // namespace kv
