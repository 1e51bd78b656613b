#pragma once
// Compiled batches cached by their text with the literals taken out: the program
// formats values into its SQL, so texts that differ only in literals share one
// parse and one translation; the literals are bound as parameters.
#include "platform/tsql/Ast.h"
#include "platform/tsql/Translation.h"
#include <algorithm>
#include <memory>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

namespace tsql {

// A batch text split into its literal-free key and the literal values.
struct LiftedLiterals {
    QString key;
    QVector<QVariant> values; // String: QString, Integer: qint64, Decimal/Float: double
    QVector<int> offsets;     // character offset of each literal in the text
};
LiftedLiterals liftLiterals(QStringView text);

// A parsed batch with the translation of every statement and expression in it.
struct CompiledBatch {
    ast::Batch batch;
    // Translations keyed by the syntax node they belong to (and a slot for nodes
    // that need several: a DECLARE's variables, an EXEC's arguments).
    QHash<QPair<const void*, int>, TranslatedQueryPtr> queries;
    QHash<QString, SqlType> variableTypes;  // lower-case name with '@'
    QHash<QString, QString> tableVariables; // lower-case name with '@' -> TEMP table name
    QHash<int, int> literalByOffset;
    QVector<int> inlineLiterals;    // literal indexes written into the SQL
    QVector<QVariant> inlineValues; // ... and their values when compiled
    bool cacheable = true;          // false for batches with DDL
    bool writes = false;            // changes data or runs routines/transaction statements
    QVector<int> lineStarts;        // offsets where lines 2, 3, ... begin

    int lineOf(int offset) const {
        return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin()) + 1;
    }

    TranslatedQuery* query(const void* node, int slot = 0) const {
        auto it = queries.constFind(qMakePair(node, slot));
        return it == queries.constEnd() ? nullptr : it->get();
    }
};
using CompiledBatchPtr = std::shared_ptr<CompiledBatch>;

// Two levels: the exact text (the program sends the same statements again and
// again, and hashing a text is far cheaper than tokenizing it), then the text with
// its literals lifted. `level` tells apart nesting levels, which compile apart.
class TranslationCache {
public:
    // The batch compiled for exactly this text, with its lifted literals; null otherwise.
    CompiledBatchPtr findExact(int level, const QString& text, LiftedLiterals& lifted) const;
    // A compiled batch whose inline literals equal those of `lifted`; null otherwise.
    CompiledBatchPtr find(const LiftedLiterals& lifted) const;
    // Keeps a new batch under its lifted key; `remember` keeps a batch under its exact text from
    // the second time that text comes (a text sent once is not kept).
    void insert(const LiftedLiterals& lifted, CompiledBatchPtr batch);
    void remember(int level, const QString& text, const LiftedLiterals& lifted,
                  const CompiledBatchPtr& batch);
    void clear() {
        m_entries.clear();
        m_exact.clear();
        m_seenOnce.clear();
        m_exactCost = 0;
        m_size = 0;
    }
    int size() const { return m_size; } // compiled batches by lifted key

private:
    struct ExactEntry {
        LiftedLiterals lifted;
        CompiledBatchPtr batch;
    };
    QHash<QString, QVector<CompiledBatchPtr>> m_entries;
    QHash<QPair<int, QString>, ExactEntry> m_exact;
    QSet<size_t> m_seenOnce;   // hashes of the texts seen once, not yet kept by their text
    qsizetype m_exactCost = 0; // characters of the texts, and literals weighted as characters
    int m_size = 0;
    // Each entry keeps its prepared statements: bounded, emptied when full.
    static constexpr int kMaxEntries = 2000;
    static constexpr qsizetype kCostOfALiteral = 32;
    static constexpr qsizetype kMaxExactCost = 8 * 1024 * 1024; // about 16 MB of texts
    static constexpr qsizetype kMaxSeenOnce = 64 * 1024;
};

} // namespace tsql
