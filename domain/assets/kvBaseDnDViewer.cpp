/*
 * Lets tree nodes be dragged to a new parent, inside one viewer or between two of the same class,
 * and writes the move to the database. StartDrag notes the dragged keys in a state shared by all
 * viewers, and DragOver judges each target against it. DragDrop only remembers the target and
 * opens a menu; MoveDragged later does the updates in one transaction and rebuilds what the trees
 * show. TfrmReparentingViewer supplies the SQL for tables whose rows hold their parent's key, and
 * the small classes at the end name the tables.
 */
#include "domain/assets/kvBaseDnDViewer.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QHBoxLayout>
#include <QMenu>

namespace kv {

// Without dragged keys the result is empty and cannot stand inside an "IN()".
QString TkvDragInfo::KeysAsSQLList() const {
    QStringList literals;
    for (const QString& key : DraggedKeys)
        literals << DB()->VarToSQL(key);
    return literals.join(QLatin1Char(','));
}

// Created at the first call and shared by every viewer, which is how a target tree learns what
// another tree is dragging. Each StartDrag overwrites it.
TkvDragInfo& DnDDragInfo() {
    static TkvDragInfo info;
    return info;
}

TfrmBaseDnDViewer::TfrmBaseDnDViewer(QWidget* AParent) : TfrmBaseMassUpdateViewer(AParent) {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnuTreePopup"));
    // The design captions; the user's language replaces them once the form is localized.
    m_move = m_popup->addAction(QStringLiteral("Přesunout..."));
    m_move->setObjectName(QStringLiteral("tbiMove"));
    m_popup->addSeparator()->setObjectName(QStringLiteral("tbiS1"));
    m_cancel = m_popup->addAction(QStringLiteral("Storno"));
    m_cancel->setObjectName(QStringLiteral("tbiStorno"));
    // Cancel gets no handler here: choosing it closes the menu and the dragged nodes stay where
    // they are.
    connect(m_move, &QAction::triggered, this, [this] { MoveChosen(); });
}

void TfrmBaseDnDViewer::Initialize(TkvParams* AParams) {
    TfrmBaseMassUpdateViewer::Initialize(AParams);
    // Wires the tree only once, however often the form is initialized. The flag is set in tree
    // view only, so a later call that finds a tree can still do it.
    if (m_wired || !IsTreeView()) return;
    m_wired = true;
    if (IkvToolBar* bar = ToolBar())
        if (IkvAction* action = bar->FindAction(QStringLiteral("actDragAndDropState"), true)) {
            action->SetVisible(true);
            action->SetEnabled(true);
        }
    TkvTreeList* tree = TreeList();
    tree->OnStartDrag = [this](QObject*, QList<TkvTreeListNode*>& ANodes, bool& AAllow) {
        StartDrag(ANodes, AAllow);
    };
    tree->OnDragOver = [this](QObject*, TkvCustomTreeList* ASource, const QList<TkvTreeListNode*>&,
                              TkvTreeListNode* ATarget, const QPoint&,
                              bool& AAccept) { DragOver(ASource, ATarget, AAccept); };
    tree->OnDragDrop = [this](QObject*, TkvCustomTreeList* ASource, const QList<TkvTreeListNode*>&,
                              TkvTreeListNode* ATarget,
                              const QPoint& APos) { DragDrop(ASource, ATarget, APos); };
}

void TfrmBaseDnDViewer::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    if (AEvent == kvnAfterLocalize) {
        // The base goes first, so the captions set below are the ones that remain.
        TfrmBaseMassUpdateViewer::HandleNotify(AEvent, AParam, AHandled);
        m_move->setText(tr("Move..."));
        m_cancel->setText(tr("Cancel"));
        AHandled = true;
        return;
    }
    if (AEvent.compare(QStringLiteral("actDragAndDropState"), Qt::CaseInsensitive) == 0) {
        if (IsTreeView()) ToggleDragMode();
        return;
    }
    TfrmBaseMassUpdateViewer::HandleNotify(AEvent, AParam, AHandled);
}

void TfrmBaseDnDViewer::ToggleDragMode() {
    TkvTreeList* tree = TreeList();
    if (!tree) return;
    // The button is a switch: manual becomes automatic and back, and its checked state is then
    // read from the tree's new mode.
    tree->SetDragMode(tree->DragMode() == dmAutomatic ? dmManual : dmAutomatic);
    if (IkvToolBar* bar = ToolBar())
        if (IkvAction* action = bar->FindAction(QStringLiteral("actDragAndDropState"), true))
            action->SetChecked(tree->DragMode() == dmAutomatic);
    SelectFocusedRecord();
}

void TfrmBaseDnDViewer::StartDrag(QList<TkvTreeListNode*>& ANodes, bool& AAllow) {
    TkvWaitCursor wait;
    TkvDragInfo& info = DnDDragInfo();
    // The record to return to after the move; RefreshAfterDrop looks it up once the tree has been
    // reloaded.
    info.SourceKey = RootLevel()->GetKeyValue();
    info.DraggedKeys.clear();
    info.SourceViewer = this;
    for (TkvTreeListNode* node : ANodes)
        info.DraggedKeys << VarToStr(NodeKey(node));
    // Collected once at the start, so DragOver, which runs again and again as the mouse moves,
    // needs no query. Dragging 5 with child 7 and grandchild 9 gives the subtree keys 9 and 7.
    info.SubtreeKeys.clear();
    for (const QString& key : info.DraggedKeys) {
        QStringList below;
        CollectSubtreeKeys(key, below);
        info.SubtreeKeys << below;
    }
    AAllow = !info.DraggedKeys.isEmpty();
}

// Creates the bar inside its dock and hands both back, with the bar's layout as the result for the
// caller to fill. Both widgets have Qt parents, so the form deletes them.
QHBoxLayout* TfrmBaseDnDViewer::NewMasterBarDock(QWidget*& ADock, QWidget*& ABar) {
    ADock = new QWidget(this);
    ADock->setObjectName(QStringLiteral("dckMaster"));
    ABar = new QWidget(ADock);
    ABar->setObjectName(QStringLiteral("tbxMaster"));
    auto* dockLayout = new QHBoxLayout(ADock);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    dockLayout->addWidget(ABar);
    auto* layout = new QHBoxLayout(ABar);
    layout->setContentsMargins(2, 2, 2, 2);
    return layout;
}

bool TfrmBaseDnDViewer::IsOwnKindDrag(TkvCustomTreeList* ASource) const {
    // The state is written by the drag start of this base only; a tree of another kind (or a
    // drag that never went through the start) must not have its keys re-parented here.
    const TkvDragInfo& info = DnDDragInfo();
    // The classes must be identical, so a node of the catalogue groups is refused by the subjects
    // tree, whose keys belong to another table.
    return info.SourceViewer && info.SourceViewer->TreeList() == ASource &&
           info.SourceViewer->metaObject() == metaObject();
}

void TfrmBaseDnDViewer::DragOver(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, bool& AAccept) {
    AAccept = false;
    if (IsViewerReadOnly() || !IsOwnKindDrag(ASource)) return;
    TreeList()->SetDragMode(dmAutomatic);
    // Over the empty area there is no node to compare with; a drop there makes the keys top-level
    // nodes.
    if (!ATarget) {
        AAccept = true;
        return;
    }
    const QString key = VarToStr(NodeKey(ATarget));
    const TkvDragInfo& info = DnDDragInfo();
    // A node may not go under itself or anything below it. With 5 dragged and 9 in its subtree, a
    // drop on 9 would close a loop and cut the branch off from the root.
    AAccept = !info.DraggedKeys.contains(key) && !info.SubtreeKeys.contains(key);
}

void TfrmBaseDnDViewer::DragDrop(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, const QPoint& APos) {
    bool accept = false;
    // Runs the same test again, so the menu opens only for a target that DragOver accepts.
    DragOver(ASource, ATarget, accept);
    if (!accept) return;
    // The target is kept as a key, not as a node pointer, because nodes can be rebuilt while the
    // menu is open. The flag tells a drop on the empty area from a node whose key happens to be
    // null.
    m_hasDropNode = ATarget != nullptr;
    m_dropKey = ATarget ? NodeKey(ATarget) : Null();
    PopupAt(APos);
}

void TfrmBaseDnDViewer::PopupAt(const QPoint& AViewportPos) {
    // The popup call returns at once, so the drop ends before the user chooses and the move has to
    // work from the stored state.
    m_popup->popup(TreeList()->viewport()->mapToGlobal(AViewportPos));
}

// Searches depth first for the node with the stored key, a null parent standing for the top level.
// It sees only nodes the tree holds at the moment and returns nullptr when the drop had no node.
TkvTreeListNode* TfrmBaseDnDViewer::DropNode() const {
    if (!m_hasDropNode || !TreeList()) return nullptr;
    TkvTreeList* tree = TreeList();
    std::function<TkvTreeListNode*(TkvTreeListNode*, int)> find = [&](TkvTreeListNode* AParent,
                                                                      int ACount) -> TkvTreeListNode* {
        for (int i = 0; i < ACount; ++i) {
            TkvTreeListNode* node = AParent ? AParent->Items(i) : tree->TopNode(i);
            if (VarSameValue(NodeKey(node), m_dropKey)) return node;
            if (TkvTreeListNode* below = find(node, node->Count())) return below;
        }
        return nullptr;
    };
    return find(nullptr, tree->TopCount());
}

void TfrmBaseDnDViewer::MoveDragged() {
    TkvWaitCursor wait;
    // A copy, so that the values used for the refresh stay the same even if the shared state
    // changes during the move.
    const TkvDragInfo info = DnDDragInfo();
    TkvTreeListNode* drop = DropNode();
    if (drop) drop->SetFocused(true);
    const QVariant parent = drop ? m_dropKey : Null();
    // The first key that cannot be moved ends the loop and reports failure to the transaction; the
    // keys after it are not tried.
    DB()->RunInTransaction([&] {
        for (const QString& key : info.DraggedKeys)
            if (!MoveNode(key, parent)) return false;
        return true;
    });
    // Nodes from another viewer change only the target's children here, so that node alone is
    // refreshed. A move inside one tree also changes the old parent, so the whole tree is loaded
    // again.
    RefreshAfterDrop(info.SourceKey, drop && info.SourceViewer != this, info.SourceViewer);
}

void TfrmBaseDnDViewer::RefreshAfterDrop(const QVariant& ALocateKey, bool AOnlyDropNode, TkvViewer* ASource) {
    TkvTreeListNode* drop = DropNode();
    if (AOnlyDropNode && drop) {
        // The old children are thrown away but the node stays marked as having some, so it can be
        // expanded again without showing outdated rows.
        drop->DeleteChildren();
        drop->SetHasChildren(true);
        drop->Collapse(false);
    } else {
        TreeList()->Clear();
        RootLevel()->Reopen(false);
    }
    if (!RootLevel()->LocateKey(ALocateKey)) GotoFirstRecord();
    if (ASource && ASource != this && ASource->RootLevel()) {
        // Read before the source tree is cleared, since reopening loses its position.
        const QVariant parent = ASource->RootLevel()->GetMasterKeyValue();
        ASource->TreeList()->Clear();
        ASource->RootLevel()->Reopen(false);
        if (!ASource->RootLevel()->LocateKey(parent)) ASource->GotoFirstRecord();
    }
}

// ---- The re-parenting viewers.

TfrmReparentingViewer::TfrmReparentingViewer(QWidget* AParent, const char* ATable, const char* AKey,
                                             const char* AParentKey, bool AEmptyKeyQuoted)
    : TfrmBaseDnDViewer(AParent), m_table(QString::fromLatin1(ATable)), m_key(QString::fromLatin1(AKey)),
      m_parentKey(QString::fromLatin1(AParentKey)), m_emptyKeyQuoted(AEmptyKeyQuoted) {}

// An empty key becomes '' or NULL, depending on the viewer. The choice matters in a WHERE clause:
// "=''" can match a row with an empty key, while "=NULL" matches none under the standard rules for
// nulls.
QString TfrmReparentingViewer::KeyLiteral(const QString& AKey) const {
    if (AKey.isEmpty()) return m_emptyKeyQuoted ? QStringLiteral("''") : QStringLiteral("NULL");
    return QuoteString(AKey);
}

// Changes one row only: moving 7 under 3 sets the parent column of row 7, and the children of 7
// come along because they still point to 7.
bool TfrmReparentingViewer::MoveNode(const QString& AKey, const QVariant& ANewParent) {
    return DB()->ExecSQL(Format(QStringLiteral("UPDATE %s SET %s=%s WHERE %s=%s"),
                                {m_table, m_parentKey, DB()->VarToSQL(ANewParent), m_key, KeyLiteral(AKey)}),
                         false, false);
}

// Adds the keys below AKey, deepest first, without AKey itself. The keys of a level are copied and
// the dataset released before going deeper, so only one is open at a time. The parent links must
// form no loop, or the recursion would not end; DragOver's subtree test keeps moves from making
// one.
void TfrmReparentingViewer::CollectSubtreeKeys(const QString& AKey, QStringList& AList) {
    std::unique_ptr<kvdata::DataSet> children(
        DB()->CreateDataSet(Format(QStringLiteral("SELECT %s FROM %s WHERE %s=%s"),
                                   {m_key, m_table, m_parentKey, KeyLiteral(AKey)}),
                            false, true));
    children->open();
    QStringList keys;
    for (; !children->eof(); children->next())
        keys << children->field(0)->asString();
    children.reset();
    for (const QString& child : keys) {
        CollectSubtreeKeys(child, AList);
        AList << child;
    }
}

void TfrmReparentingViewer::LoadLayout() {
    TfrmBaseDnDViewer::LoadLayout();
    // Set after the base has loaded the layout, so the layout cannot undo it. Several nodes can
    // then be selected and dragged together.
    if (TreeList()) TreeList()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// With no tree or no focused node the answer is false, so nothing can be returned to a caller in
// that state.
bool TfrmReparentingViewer::FocusedIsLeaf() const {
    TkvTreeListNode* node = TreeList() ? TreeList()->FocusedNode() : nullptr;
    return node && !node->HasChildren();
}

void TfrmReparentingViewer::UpdateFormActions() {
    TfrmBaseDnDViewer::UpdateFormActions();
    IkvToolBar* bar = ToolBar();
    IkvAction* action = bar ? bar->GetReturnValueAction() : nullptr;
    if (!action) return;
    // A called tree shows its return command (the bar leaves it hidden), on for a leaf only.
    if (IsCalled()) {
        action->SetVisible(true);
        // In a called tree the leaf test alone decides. Otherwise the branch below can only switch
        // the command off, so a command the base has disabled stays disabled.
        action->SetEnabled(FocusedIsLeaf());
    } else if (action->GetEnabled() && !FocusedIsLeaf()) {
        action->SetEnabled(false);
    }
}

void TfrmReparentingViewer::ReturnValueToCaller() {
    // The command's own check too: a key or a menu reaching it past the disabled action.
    if (FocusedIsLeaf()) TfrmBaseDnDViewer::ReturnValueToCaller();
}

// The last argument makes an empty key compare as '' in this table; the two viewers below pass
// false and compare with NULL.
TfrmCatGroupViewer::TfrmCatGroupViewer(QWidget* AParent)
    : TfrmReparentingViewer(AParent, "CatGroup", "catgId", "catgParent_catgId", true) {}

// A new group takes over the CistID the viewer was opened with; without opening parameters nothing
// is set.
void TfrmCatGroupViewer::GetNewRecordParams(TkvParams* AParams, bool) {
    if (TkvParams* opened = Params())
        AParams->SetValue(QStringLiteral("CistID"), opened->GetValue(QStringLiteral("CistID")));
}

TfrmSubjectsTreeViewer::TfrmSubjectsTreeViewer(QWidget* AParent)
    : TfrmReparentingViewer(AParent, "Subjects", "subId", "subParent_subId", false) {}

TfrmCatLocationsViewer::TfrmCatLocationsViewer(QWidget* AParent)
    : TfrmReparentingViewer(AParent, "CatLocation", "catlId", "catlParent_catlId", false) {}

} // namespace kv
