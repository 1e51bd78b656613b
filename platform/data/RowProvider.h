#pragma once
// Where a dataset's rows come from. A provider opens a reader for each open or
// refresh of the dataset; the reader describes the columns and hands out rows
// one at a time, so the dataset pulls only the rows a view needs.
#include "platform/data/Value.h"
#include "platform/sqlclient/SqlClient.h"

#include <memory>

namespace kvdata {

class RowReader {
public:
    virtual ~RowReader() = default;
    virtual const QVector<sqlclient::ColumnInfo>& columns() const = 0;
    // Reads the next row into `row` (sized to the column count); false at the end.
    virtual bool fetch(Row& row) = 0;
    // True when fetchInto hands rows to a sink directly (sqlclient::Cursor::fetchInto).
    virtual bool fetchesInto() const { return false; }
    // Reads the next row value by value into `sink`; false at the end.
    virtual bool fetchInto(sqlclient::RowSink& sink) { return false; }
    // Drops the unread rows.
    virtual void close() = 0;
};

class RowProvider {
public:
    virtual ~RowProvider() = default;
    virtual std::unique_ptr<RowReader> open() = 0;
    // A provider that hands out a limited list (the first rows of a longer
    // result) reopens `dataSet` with a longer one and returns true; false when
    // the list it gave was already the whole result. Searches and bookmark
    // moves call it once the reader is at its end.
    virtual bool loadMore(class DataSet& dataSet) { return false; }
};

} // namespace kvdata
