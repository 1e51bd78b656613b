#pragma once
// Where a dataset's posts and deletes go. The dataset hands the resolver one
// change at a time; the resolver writes it (or raises, and the dataset keeps the
// record as the user left it) and may re-read the written row.
#include "platform/data/Value.h"
#include "platform/sqlclient/SqlClient.h"

#include <QBitArray>

namespace kvdata {

class DataSet;

struct RowChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    const DataSet* dataSet = nullptr;
    // One slot per result column (the column infos below), in column order.
    const QVector<sqlclient::ColumnInfo>* columns = nullptr;
    Row oldValues;      // as read (Null for an insert)
    Row newValues;      // as posted (the old values for a delete)
    QBitArray assigned; // columns written since the edit or insert began
};

class Resolver {
public:
    virtual ~Resolver() = default;
    virtual void apply(const RowChange& change) = 0;
    // Re-reads the row just written into `row` (same column layout). Returns false
    // when the row cannot be re-read; the dataset then keeps the posted values.
    virtual bool refreshRow(const RowChange& change, Row& row) { return false; }
};

} // namespace kvdata
