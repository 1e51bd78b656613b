#pragma once
// The writes of a "Copy tree" and a "Move with validity": the copies of many positions (with
// their nodes, for a copy) written by a few set-based statements per batch instead of several
// statements per node. A batch keeps the copies' keys in a table variable and copies from the
// source rows joined to it, parents before their children so that the closure the triggers keep
// finds every parent.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// One copy: literals of the source position and node, the new keys, the new parent (position
// and node) and the new code (NULL: the source node's code).
struct TkvCopyRow {
    QString OldPosition, OldNode;
    QString Position, Node;
    QString ParentPosition, ParentNode;
    QString Code;
};

// What every copy shares: the structure, the validity (date literals) and the user name literal.
struct TkvCopyTarget {
    int Structure = 0;
    QString From, To;
    QString User;
};

// The batches that write ARows in their order; each batch copies at most ABatchSize rows.
QStringList CopyTreeBatches(const QList<TkvCopyRow>& ARows, const TkvCopyTarget& ATarget,
                            int ABatchSize = 200);

// One position moved with validity: literals of the old position, the new one, its node and its
// new parent (position and node).
struct TkvMoveRow {
    QString OldPosition;
    QString Position, Node;
    QString ParentPosition, ParentNode;
};

// What every moved position shares: the structure, the new start, the target's end and the day
// the old positions end (date literals), and the user name literal.
struct TkvMoveTarget {
    int Structure = 0;
    QString From, To, Closing;
    QString User;
};

// The batches that write ARows in their order: each copy starts at the later of the new start and
// its own start and ends at the earlier of its own end and the target's end; then each old
// position of the batch ends on the closing day, or goes when it would start after it.
QStringList MoveWithValidityBatches(const QList<TkvMoveRow>& ARows, const TkvMoveTarget& ATarget,
                                    int ABatchSize = 200);

// The next numbers of number registers within one operation: the register service gives the
// first number of a register, the following ones count on from it (the copies are written only
// later, so the service alone would repeat its number).
class TkvNumberSequence {
public:
    // The next number of ARegister as a quoted literal.
    QString Next(const QString& ARegister);

private:
    struct TkvCounter {
        QString Prefix;
        qlonglong Value = 0;
        int Width = 0;
    };
    QHash<QString, TkvCounter> m_counters;
};

} // namespace kv
