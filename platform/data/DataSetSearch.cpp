// Locate, Lookup and lookup fields. Lookup builds a hash of the key values on
// first use and keeps it until the dataset's rows or values change, so that a
// grid column of lookup fields costs one hash probe per cell.
#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"

namespace kvdata {

struct DataSet::LookupIndex {
    quint64 stamp = 0;
    QHash<QString, int> rows; // key text → first logical row
};

namespace {

// A searched value in the form the record holds, so that "5" finds 5.
QVariant normalized(const Field* f, const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString) return v;
    try {
        if (isNumericType(f->dataType()) || f->dataType() == FieldType::Boolean ||
            isDateTimeType(f->dataType()))
            return f->convertForStorage(v);
    } catch (const ConversionError&) {
    }
    return v;
}

QString keyText(const QVariantList& values) {
    QString key;
    for (const QVariant& v : values) {
        key += matchKeyText(v);
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

QVariant DataSet::rowValue(int row, const Field* f) const {
    // Data and calculated fields read their slot; lookup fields compute.
    if (f->m_slot >= 0) return m_records.value(row, f->m_slot);
    return withRecord(row, [f] { return f->value(); });
}

int DataSet::findRecord(const QString& keyFields, const QVariantList& values, LocateOptions options,
                        SearchReach reach) {
    // Fields are looked up again after a reload: default fields are made anew.
    QList<Field*> fields = fieldList(keyFields);
    if (fields.size() != values.size())
        throw DataSetError(QStringLiteral("%1: %2 key fields but %3 values")
                               .arg(name)
                               .arg(fields.size())
                               .arg(values.size()));
    int row = 0;
    for (;;) {
        for (; row < m_records.count(); ++row) {
            bool match = true;
            for (int i = 0; i < fields.size() && match; ++i)
                match = valuesMatch(rowValue(row, fields[i]), values[i], options);
            if (match) return row;
        }
        if (reach == SearchReach::Fetched) return -1;
        if (m_reader) {
            readRows(m_fetchWindow);
        } else {
            // A longer list is searched from its start: the order may not be stable.
            if (reach != SearchReach::LoadMore || !loadMoreRows()) return -1;
            fields = fieldList(keyFields);
            row = 0;
        }
    }
}

bool DataSet::loadMoreRows() {
    return m_provider && !m_reader && m_provider->loadMore(*this);
}

bool DataSet::locate(const QString& keyFields, const QVariantList& values, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    fieldList(keyFields); // an unknown field raises before any event
    doBeforeScroll();
    const int row = findRecord(keyFields, values, options, SearchReach::LoadMore);
    if (row < 0) return false;
    moveTo(row);
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields) {
    if (!isActive()) return nullValue();
    const QList<Field*> keys = fieldList(keyFields);
    fieldList(resultFields); // an unknown field raises before any read
    if (keys.size() != values.size())
        throw DataSetError(
            QStringLiteral("%1: %2 key fields but %3 values").arg(name).arg(keys.size()).arg(values.size()));
    QVariantList searched;
    for (int i = 0; i < keys.size(); ++i)
        searched.append(normalized(keys[i], values[i]));
    const QString searchedKey = keyText(searched);
    const QString indexName = keyFields.toLower();
    int row = -1;
    do {
        fetchAll();
        // Fields are looked up again after a reload: default fields are made anew.
        row = indexedRow(indexName, fieldList(keyFields), searchedKey);
    } while (row < 0 && loadMoreRows());
    if (row < 0) return nullValue();
    const QList<Field*> results = fieldList(resultFields);
    if (results.size() == 1) return rowValue(row, results.first());
    QVariantList out;
    for (Field* r : results)
        out.append(rowValue(row, r));
    return out;
}

int DataSet::indexedRow(const QString& indexName, const QList<Field*>& keys, const QString& searchedKey) {
    std::shared_ptr<LookupIndex>& index = m_lookupIndexes[indexName];
    if (!index || index->stamp != m_contentStamp) {
        index = std::make_shared<LookupIndex>();
        index->stamp = m_contentStamp;
        index->rows.reserve(m_records.count());
        QVariantList rowKey;
        for (int row = 0; row < m_records.count(); ++row) {
            rowKey.clear();
            for (Field* k : keys)
                rowKey.append(rowValue(row, k));
            const QString text = keyText(rowKey);
            if (!index->rows.contains(text)) // the first match wins
                index->rows.insert(text, row);
        }
    }
    auto it = index->rows.constFind(searchedKey);
    return it == index->rows.constEnd() ? -1 : *it;
}

QVariant DataSet::lookupFieldValue(const Field& field) const {
    DataSet* source = field.lookupDataSet;
    if (!source || !source->isActive() || field.lookupResultField.isEmpty()) return nullValue();
    QVariantList keys;
    for (Field* k : fieldList(field.keyFields)) {
        QVariant v = fieldValue(*k);
        if (isNullValue(v)) return nullValue();
        keys.append(v);
    }
    const QString result = field.lookupResultField.section(QLatin1Char(';'), 0, 0);
    return source->lookup(field.lookupKeyFields, keys, result);
}

} // namespace kvdata
