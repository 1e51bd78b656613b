#pragma once
// What a drop in the production-line tree does: which of the five operations the drop offers and
// which of them the data allows, the rights checks, and the operations themselves. Every
// operation writes positions (EI2EI) and, for a copy, nodes with their texts, assignments and
// frequencies; the closure follows by trigger. Each runs in one transaction: all of it or nothing.
#include <QDate>
#include <QStringList>
#include <QVariant>

namespace kv {

enum class TkvTreeOperation { Move, MoveWithValidity, CopyTree, Attach, AttachTree };

// A drop: the dragged positions with the structure and statement of the viewer they came from,
// and the target position with the target viewer's structure and date.
struct TkvTreeDrop {
    QStringList Keys;   // the dragged positions
    QVariant SourceKey; // the position focused when the drag started
    QVariant SourceStructure;
    bool SourcePrimary = true;
    QString SourceTreeSQL; // the statement the source tree last ran
    QVariant Target;       // the target position; Null: empty space of an alternative structure
    bool HasDropNode = false;
    QVariant TargetStructure;
    bool TargetPrimary = true;
    QDate Date; // the target viewer's validity date
};

struct TkvDropItem {
    bool Shown = false;
    bool Enabled = false;
};

struct TkvDropMenu {
    TkvDropItem Move, MoveWithValidity, CopyTree, Attach, AttachTree;
};

// Which items the drop shows and enables.
TkvDropMenu DropMenuState(const TkvTreeDrop& ADrop);

// The part of a tree statement between "/*CUT>*/" and "/*<CUT*/" (both markers included) taken
// out: the positions the source viewer shows; the statement itself without both markers.
QString VisiblePositionsSQL(const QString& ATreeSQL);

// Drops every key that lies below another dragged key; the source key becomes the first key left
// when it was dropped.
void NormalizeDraggedKeys(QStringList& AKeys, QVariant& ASourceKey);

// Runs the operation: rights checks first (a refusal is told and nothing is written), then every
// statement in one transaction, rolled back at the first failure. True when written; ALocateKey:
// the position to show afterwards.
bool RunTreeOperation(TkvTreeOperation AOperation, TkvTreeDrop ADrop, QVariant& ALocateKey);

} // namespace kv
