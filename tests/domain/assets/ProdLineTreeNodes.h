#pragma once
// A node of a machinery viewer's tree found by its code, and where the mouse reaches its row.
#include "controls/tree/kvTreeList.h"
#include "domain/assets/kvProdLineViewer.h"

#include <functional>
#include <QPoint>

namespace prodlinetree {

// The node whose code is ACode, depth first through the nodes the tree holds; nullptr when none.
inline kv::TkvTreeListNode* NodeByCode(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
    kv::TkvTreeList* tree = AViewer->TreeList();
    const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("circode"));
    std::function<kv::TkvTreeListNode*(kv::TkvTreeListNode*, int)> find =
        [&](kv::TkvTreeListNode* AParent, int ACount) -> kv::TkvTreeListNode* {
        for (int i = 0; i < ACount; ++i) {
            kv::TkvTreeListNode* node = AParent ? AParent->Items(i) : tree->TopNode(i);
            if (node->Values(column).toString() == ACode) return node;
            if (kv::TkvTreeListNode* below = find(node, node->Count())) return below;
        }
        return nullptr;
    };
    return find(nullptr, tree->TopCount());
}

// The centre of ANode's row, scrolled into sight first.
inline QPoint ScrolledRowCentre(kv::TkvTreeList* ATree, kv::TkvTreeListNode* ANode) {
    const QModelIndex index = ATree->nodes()->indexOf(ANode, ATree->treePosition());
    ATree->scrollTo(index);
    return ATree->visualRect(index).center();
}

} // namespace prodlinetree
