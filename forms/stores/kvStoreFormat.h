#pragma once
// The one reader and writer of our stored-settings blobs: the layout of a store
// (_PropertyStore.pseStore), the ".stg" export of a form's stores and the default values of a
// form view (frvDefValues, udvDefValues). Every blob is a small table of rows; see README.md
// here for the byte layout and its versions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kv {

// What a blob holds; a reader refuses a blob of another kind.
enum class TkvStoreKind { Layout, StoreFile, DefValues };

// How reading a blob went.
enum class TkvBlobState {
    Ok,      // rows read
    Empty,   // no blob: nothing stored
    Damaged, // not our format or cut short
    Newer,   // written by a later version of the program
    Foreign, // our format, but of another kind
};

struct TkvStoreTable {
    static constexpr int kVersion = 1;
    TkvStoreKind Kind = TkvStoreKind::Layout;
    // Each row maps column names to values (text, integers, byte arrays, nested maps).
    QList<QVariantMap> Rows;
};

QByteArray WriteStoreTable(const TkvStoreTable& ATable);
// AKind is the kind the caller expects; ATable receives the rows only when the result is Ok.
TkvBlobState ReadStoreTable(const QByteArray& ABlob, TkvStoreKind AKind, TkvStoreTable& ATable);
// A short English reason for a state other than Ok and Empty.
QString BlobStateText(TkvBlobState AState);

} // namespace kv
