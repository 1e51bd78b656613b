#include "platform/grid/LocalSort.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QHash>
#include <QThread>
#include <thread>
#include <vector>

namespace kvgrid {

namespace {

bool isNullValue(const QVariant& v) {
    return v.isNull() || !v.isValid();
}

// One key prepared for comparing: a column of texts, whole numbers or moments is
// compared in its own type (texts through collation keys, or directly in the C locale, whose keys
// would be blind to case), read out of the variants once; a mixed column through its values.
struct PreparedKey {
    enum Kind { Values, CollationKeys, PlainTexts, Integers, Moments };
    const LocalSortKey* key = nullptr;
    Kind kind = Values;
    std::vector<char> nulls;
    std::vector<QCollatorSortKey> textKeys;
    std::vector<QString> texts;
    std::vector<qint64> integers;
    std::vector<QDateTime> moments;
};

// The kind every non-null value of the key allows.
PreparedKey::Kind KindOf(const LocalSortKey& key, int count, bool cLocale) {
    bool texts = true, integers = true, moments = true;
    for (int r = 0; r < count; ++r) {
        const QVariant& v = key.values[r];
        if (isNullValue(v)) continue;
        const int type = v.metaType().id();
        texts = texts && type == QMetaType::QString;
        integers = integers && (type == QMetaType::Int || type == QMetaType::LongLong);
        moments = moments && type == QMetaType::QDateTime;
        if (!texts && !integers && !moments) return PreparedKey::Values;
    }
    if (texts) return cLocale ? PreparedKey::PlainTexts : PreparedKey::CollationKeys;
    return integers ? PreparedKey::Integers : PreparedKey::Moments;
}

// Decides how a key compares and reads out its values; a text key gets room for its collation
// keys or texts (made per range).
PreparedKey prepare(const LocalSortKey& key, int count, const QCollator& collator) {
    PreparedKey prepared;
    prepared.key = &key;
    prepared.kind = KindOf(key, count, collator.locale().language() == QLocale::C);
    if (prepared.kind == PreparedKey::Values) return prepared;
    prepared.nulls.resize(size_t(count));
    switch (prepared.kind) {
    case PreparedKey::CollationKeys:
        prepared.textKeys.assign(size_t(count), collator.sortKey(QString()));
        return prepared;
    case PreparedKey::PlainTexts:
        prepared.texts.resize(size_t(count));
        return prepared;
    case PreparedKey::Integers:
        prepared.integers.resize(size_t(count));
        break;
    default:
        prepared.moments.resize(size_t(count));
    }
    for (int r = 0; r < count; ++r) {
        const QVariant& v = key.values[r];
        prepared.nulls[size_t(r)] = isNullValue(v);
        if (prepared.nulls[size_t(r)]) continue;
        if (prepared.kind == PreparedKey::Integers)
            prepared.integers[size_t(r)] = v.toLongLong();
        else
            prepared.moments[size_t(r)] = v.toDateTime();
    }
    return prepared;
}

bool HasTexts(const PreparedKey& prepared) {
    return prepared.kind == PreparedKey::CollationKeys || prepared.kind == PreparedKey::PlainTexts;
}

void makeTextKeys(PreparedKey& prepared, int from, int to, const QCollator& collator) {
    for (int r = from; r < to; ++r) {
        const QVariant& v = prepared.key->values[r];
        const bool null = isNullValue(v);
        prepared.nulls[size_t(r)] = null;
        if (null) continue;
        if (prepared.kind == PreparedKey::CollationKeys)
            prepared.textKeys[size_t(r)] = collator.sortKey(v.toString());
        else
            prepared.texts[size_t(r)] = v.toString();
    }
}

template <typename T> int compareOrdered(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

int compareRows(const PreparedKey& k, int a, int b, const QCollator& collator) {
    if (k.kind == PreparedKey::Values) return compareSortValues(k.key->values[a], k.key->values[b], collator);
    const bool an = k.nulls[size_t(a)], bn = k.nulls[size_t(b)];
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    const size_t x = size_t(a), y = size_t(b);
    switch (k.kind) {
    case PreparedKey::CollationKeys: {
        const int c = k.textKeys[x].compare(k.textKeys[y]);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case PreparedKey::PlainTexts: {
        // What the C locale's collator does with two texts.
        const int c = k.texts[x].compare(k.texts[y], collator.caseSensitivity());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case PreparedKey::Integers:
        return compareOrdered(k.integers[x], k.integers[y]);
    default:
        return compareOrdered(k.moments[x], k.moments[y]);
    }
}

} // namespace

int compareSortValues(const QVariant& a, const QVariant& b, const QCollator& collator) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return collator.compare(a.toString(), b.toString());
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less) return -1;
    if (order == QPartialOrdering::Greater) return 1;
    return 0;
}

namespace {

// Runs fn(part) for parts 0..parts-1 on their own threads (part 0 on the caller's).
template <typename Fn> void runParts(int parts, const Fn& fn) {
    std::vector<std::thread> threads;
    for (int p = 1; p < parts; ++p)
        threads.emplace_back([&fn, p] { fn(p); });
    fn(0);
    for (std::thread& t : threads)
        t.join();
}

// Below this many rows one thread sorts.
constexpr int parallelRows = 20000;

} // namespace

QVector<int> localSortOrder(const QList<LocalSortKey>& keys, int count) {
    // Large lists are split into parts: keys are made and parts sorted on their own threads (a
    // collator each: one ICU collator is not to be shared), then the sorted parts are merged,
    // stably, in record order.
    const int parts = count < parallelRows ? 1 : qBound(1, QThread::idealThreadCount(), 8);
    const auto partStart = [count, parts](int p) { return int(qint64(count) * p / parts); };
    std::vector<std::unique_ptr<QCollator>> collators;
    for (int p = 0; p < parts; ++p) {
        collators.push_back(std::make_unique<QCollator>());
        collators.back()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    std::vector<PreparedKey> prepared;
    prepared.reserve(size_t(keys.size()));
    for (const LocalSortKey& key : keys)
        prepared.push_back(prepare(key, count, *collators[0]));
    runParts(parts, [&](int p) {
        for (PreparedKey& k : prepared)
            if (HasTexts(k)) makeTextKeys(k, partStart(p), partStart(p + 1), *collators[size_t(p)]);
    });
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    const auto less = [&](const QCollator& collator) {
        return [&](int a, int b) {
            for (const PreparedKey& k : prepared) {
                int c = compareRows(k, a, b, collator);
                if (k.key->descending) c = -c;
                if (c != 0) return c < 0;
            }
            return false;
        };
    };
    runParts(parts, [&](int p) {
        std::stable_sort(order.begin() + partStart(p), order.begin() + partStart(p + 1),
                         less(*collators[size_t(p)]));
    });
    // Neighbouring parts merged pairwise until one is left; the left part wins ties.
    for (int width = 1; width < parts; width *= 2)
        for (int p = 0; p + width < parts; p += 2 * width)
            std::inplace_merge(order.begin() + partStart(p), order.begin() + partStart(p + width),
                               order.begin() + partStart(qMin(p + 2 * width, parts)), less(*collators[0]));
    return order;
}

QVector<int> rankedSortOrder(const QList<LocalSortKey>& keys, int count) {
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QVector<int> ranks(count), next(count);
    // Innermost key first: each pass is a stable counting sort by that key's rank, so the outer
    // keys decide and ties keep the record order.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        // Distinct values (exact), ranked by the sort's comparison: values it finds equal share
        // the rank of the first of them.
        QHash<QString, int> slotOf;
        QVector<QVariant> distinct;
        for (int r = 0; r < count; ++r) {
            const QVariant& v = key->values[r];
            const QString id = isNullValue(v)
                                   ? QString()
                                   : QString::number(v.metaType().id()) + QLatin1Char(':') + v.toString();
            auto it = slotOf.constFind(id);
            if (it == slotOf.constEnd()) {
                it = slotOf.insert(id, int(distinct.size()));
                distinct.append(v);
            }
            ranks[r] = *it;
        }
        QVector<int> byValue(distinct.size());
        std::iota(byValue.begin(), byValue.end(), 0);
        const auto compare = [&](int a, int b) {
            const int c = compareSortValues(distinct[a], distinct[b], collator);
            return key->descending ? -c : c;
        };
        std::sort(byValue.begin(), byValue.end(), [&](int a, int b) { return compare(a, b) < 0; });
        QVector<int> rankOf(distinct.size());
        for (int i = 0; i < byValue.size(); ++i)
            rankOf[byValue[i]] =
                i > 0 && compare(byValue[i - 1], byValue[i]) == 0 ? rankOf[byValue[i - 1]] : i;
        QVector<int> starts(distinct.size() + 1, 0);
        for (int r = 0; r < count; ++r)
            ++starts[rankOf[ranks[r]] + 1];
        for (int i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        for (int i = 0; i < count; ++i) {
            const int row = order[i];
            next[starts[rankOf[ranks[row]]]++] = row;
        }
        std::swap(order, next);
    }
    return order;
}

} // namespace kvgrid
