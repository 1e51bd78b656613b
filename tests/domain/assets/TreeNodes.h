#pragma once
// A node of a viewer's tree found by a value it shows (its code), and where the mouse reaches its
// row.
#include "controls/tree/kvTreeList.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/viewer/kvViewer.h"

#include <functional>
#include <QPoint>

namespace treenodes {

// The node whose value in AColumn is AValue, depth first through the nodes the tree holds; nullptr
// when none.
inline kv::TkvTreeListNode* NodeWithValue(kv::TkvTreeList* ATree, int AColumn, const QString& AValue) {
    std::function<kv::TkvTreeListNode*(kv::TkvTreeListNode*, int)> find =
        [&](kv::TkvTreeListNode* AParent, int ACount) -> kv::TkvTreeListNode* {
        for (int i = 0; i < ACount; ++i) {
            kv::TkvTreeListNode* node = AParent ? AParent->Items(i) : ATree->TopNode(i);
            if (node->Values(AColumn).toString() == AValue) return node;
            if (kv::TkvTreeListNode* below = find(node, node->Count())) return below;
        }
        return nullptr;
    };
    return find(nullptr, ATree->TopCount());
}

// The node of a viewer's tree whose field AField (any case) shows AValue; nullptr when none.
inline kv::TkvTreeListNode* NodeWithField(kv::TkvViewer* AViewer, const QString& AField,
                                          const QString& AValue) {
    return NodeWithValue(AViewer->TreeList(), AViewer->RootLevel()->ColumnMap.value(AField.toLower(), -1),
                         AValue);
}

// The node of a machinery tree whose code is ACode.
inline kv::TkvTreeListNode* NodeByCode(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
    return NodeWithField(AViewer, QStringLiteral("circode"), ACode);
}

// The centre of ANode's row, scrolled into sight first.
inline QPoint ScrolledRowCentre(kv::TkvTreeList* ATree, kv::TkvTreeListNode* ANode) {
    const QModelIndex index = ATree->nodes()->indexOf(ANode, ATree->treePosition());
    ATree->scrollTo(index);
    return ATree->visualRect(index).center();
}

} // namespace treenodes
