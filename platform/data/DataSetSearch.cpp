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

int DataSet::findRecord(const QList<Field*>& fields, const QVariantList& values, LocateOptions options,
                        bool fetchUntilFound) {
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
        if (!fetchUntilFound || !m_reader) return -1;
        readRows(m_fetchWindow);
    }
}

bool DataSet::locate(const QString& keyFields, const QVariantList& values, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    const QList<Field*> fields = fieldList(keyFields);
    doBeforeScroll();
    const int row = findRecord(fields, values, options, true);
    if (row < 0) return false;
    moveTo(row);
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields) {
    if (!isActive()) return nullValue();
    const QList<Field*> keys = fieldList(keyFields);
    const QList<Field*> results = fieldList(resultFields);
    if (keys.size() != values.size())
        throw DataSetError(
            QStringLiteral("%1: %2 key fields but %3 values").arg(name).arg(keys.size()).arg(values.size()));
    fetchAll();
    const QString indexName = keyFields.toLower();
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
    QVariantList searched;
    for (int i = 0; i < keys.size(); ++i)
        searched.append(normalized(keys[i], values[i]));
    auto it = index->rows.constFind(keyText(searched));
    if (it == index->rows.constEnd()) return nullValue();
    const int row = *it;
    if (results.size() == 1) return rowValue(row, results.first());
    QVariantList out;
    for (Field* r : results)
        out.append(rowValue(row, r));
    return out;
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
