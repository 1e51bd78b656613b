#pragma once
// Hooks of the kit's views: one handler each (a second assignment replaces the first), called
// at fixed moments the owning classes document. Published events stay Qt signals.
#include <functional>

class QObject;

namespace kv {

class TkvTreeListNode;

// After the focused record (view) or node (tree) changed; ASender is the view or tree.
// Views move the dataset cursor before they call it.
struct IkvFocusEvents {
    std::function<void(QObject* ASender)> FocusedRecordChanged;
};

// Entering and leaving a grid, called before the grid's own enter/exit signals.
struct IkvGridEvents {
    std::function<void(QObject* AGrid)> OnEnter;
    std::function<void(QObject* AGrid)> OnExit;
};

// Tree lists: after a node expanded or collapsed (also when it already was, for nodes with
// children or the has-children mark), and the numeric keypad's multiply key on a node
// (instead of expanding the whole branch).
struct IkvTreeListEvents {
    std::function<void(QObject* ATree, TkvTreeListNode* ANode)> Expanded;
    std::function<void(QObject* ATree, TkvTreeListNode* ANode)> Collapsed;
    std::function<void(QObject* ATree, TkvTreeListNode* ANode)> OnMultiplyKey;
};

} // namespace kv
