#include "platform/grid/LocalSort.h"

#include <algorithm>
#include <numeric>
#include <QCollator>
#include <QCollatorSortKey>
#include <vector>

namespace kvgrid {

namespace {

bool isNullValue(const QVariant& v) {
    return v.isNull() || !v.isValid();
}

// One key prepared for comparing: collation keys for a text column, the values otherwise.
struct PreparedKey {
    const LocalSortKey* key = nullptr;
    bool text = false;
    std::vector<char> nulls;
    std::vector<QCollatorSortKey> textKeys;
};

PreparedKey prepare(const LocalSortKey& key, int count, const QCollator& collator) {
    PreparedKey prepared;
    prepared.key = &key;
    // Qt's keys for the C locale are the plain code units, blind to the case setting: there the
    // texts are compared directly (cheap without a locale).
    if (collator.locale().language() == QLocale::C) return prepared;
    prepared.text = std::all_of(key.values.begin(), key.values.begin() + count, [](const QVariant& v) {
        return isNullValue(v) || v.metaType().id() == QMetaType::QString;
    });
    if (!prepared.text) return prepared;
    prepared.nulls.resize(size_t(count));
    prepared.textKeys.reserve(size_t(count));
    const QCollatorSortKey empty = collator.sortKey(QString());
    for (int r = 0; r < count; ++r) {
        const QVariant& v = key.values[r];
        const bool null = isNullValue(v);
        prepared.nulls[size_t(r)] = null;
        prepared.textKeys.push_back(null ? empty : collator.sortKey(v.toString()));
    }
    return prepared;
}

int compareRows(const PreparedKey& k, int a, int b, const QCollator& collator) {
    if (!k.text) return compareSortValues(k.key->values[a], k.key->values[b], collator);
    const bool an = k.nulls[size_t(a)], bn = k.nulls[size_t(b)];
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    const int c = k.textKeys[size_t(a)].compare(k.textKeys[size_t(b)]);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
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

QVector<int> localSortOrder(const QList<LocalSortKey>& keys, int count) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<PreparedKey> prepared;
    prepared.reserve(size_t(keys.size()));
    for (const LocalSortKey& key : keys)
        prepared.push_back(prepare(key, count, collator));
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const PreparedKey& k : prepared) {
            int c = compareRows(k, a, b, collator);
            if (k.key->descending) c = -c;
            if (c != 0) return c < 0;
        }
        return false;
    });
    return order;
}

} // namespace kvgrid
