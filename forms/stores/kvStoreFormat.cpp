/*
 * Writes a table of rows as a CBOR array of version, kind name and rows, and reads it back with
 * checks. The reader tests in the order emptiness, syntax, version, shape and kind, so the state
 * it returns names the first obstacle. The caller's table is replaced only after the last row has
 * passed.
 */
#include "forms/stores/kvStoreFormat.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>

namespace kv {

namespace {

// The first bytes of every blob: a CBOR array whose first element is the version.
constexpr const char* kKindNames[] = {"layout", "stg", "defvalues"};

// The enum value is the index, so the names must stay in the order of TkvStoreKind. They are
// written into the blobs: renaming one makes existing blobs read as Foreign.
QString KindName(TkvStoreKind AKind) {
    return QString::fromLatin1(kKindNames[int(AKind)]);
}

} // namespace

QByteArray WriteStoreTable(const TkvStoreTable& ATable) {
    QCborArray rows;
    for (const QVariantMap& row : ATable.Rows)
        rows.append(QCborMap::fromVariantMap(row));
    QCborArray top;
    top.append(TkvStoreTable::kVersion);
    top.append(KindName(ATable.Kind));
    top.append(rows);
    return top.toCborValue().toCbor();
}

TkvBlobState ReadStoreTable(const QByteArray& ABlob, TkvStoreKind AKind, TkvStoreTable& ATable) {
    if (ABlob.isEmpty()) return TkvBlobState::Empty;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(ABlob, &error);
    if (error.error != QCborError::NoError || !value.isArray()) return TkvBlobState::Damaged;
    const QCborArray top = value.toArray();
    if (top.isEmpty() || !top.at(0).isInteger() || top.at(0).toInteger() < 1) return TkvBlobState::Damaged;
    // Tested before the remaining shape, because a later version may arrange the rest differently.
    // With kVersion 1, an array starting with 2 is Newer whatever follows.
    if (top.at(0).toInteger() > TkvStoreTable::kVersion) return TkvBlobState::Newer;
    if (top.size() < 3 || !top.at(1).isString() || !top.at(2).isArray()) return TkvBlobState::Damaged;
    if (top.at(1).toString() != KindName(AKind)) return TkvBlobState::Foreign;
    // Rows collect in a local table, so a bad row halfway through leaves ATable untouched.
    TkvStoreTable table;
    table.Kind = AKind;
    for (const QCborValue& row : top.at(2).toArray()) {
        if (!row.isMap()) return TkvBlobState::Damaged;
        table.Rows.append(row.toMap().toVariantMap());
    }
    ATable = std::move(table);
    return TkvBlobState::Ok;
}

// Ok and Empty give an empty text, as there is nothing to report.
QString BlobStateText(TkvBlobState AState) {
    switch (AState) {
    case TkvBlobState::Damaged:
        return QStringLiteral("the stored data is damaged or in a format this program does not read");
    case TkvBlobState::Newer:
        return QStringLiteral("the stored data was written by a newer version of the program");
    case TkvBlobState::Foreign:
        return QStringLiteral("the stored data belongs to another kind of setting");
    default:
        return QString();
    }
}

} // namespace kv
