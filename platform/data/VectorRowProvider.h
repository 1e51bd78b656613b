#pragma once
// Rows held in memory (tests, small fixed lists) and rows made on demand by a
// generator function (benchmarks, very large test results).
#include "platform/data/RowProvider.h"

#include <functional>

namespace kvdata {

class VectorRowProvider : public RowProvider {
public:
    VectorRowProvider() = default;
    VectorRowProvider(QVector<sqlclient::ColumnInfo> columns, QVector<Row> rows)
        : columns(std::move(columns)), rows(std::move(rows)) {}
    std::unique_ptr<RowReader> open() override;

    // Both may change between opens (a refresh then sees the new rows).
    QVector<sqlclient::ColumnInfo> columns;
    QVector<Row> rows;
    int openCount = 0;
    qint64 rowsRead = 0; // rows handed out over all opens
};

class GeneratedRowProvider : public RowProvider {
public:
    using Generator = std::function<void(qint64 index, Row& row)>;
    GeneratedRowProvider(QVector<sqlclient::ColumnInfo> columns, qint64 rowCount, Generator gen)
        : columns(std::move(columns)), rowCount(rowCount), generator(std::move(gen)) {}
    std::unique_ptr<RowReader> open() override;

    QVector<sqlclient::ColumnInfo> columns;
    qint64 rowCount;
    Generator generator;
    qint64 rowsRead = 0;
};

// Shorthand for column descriptions in tests and fixed lists.
sqlclient::ColumnInfo makeColumn(const QString& name, const QString& typeName, int size = 0,
                                 const QString& baseTable = QString(), bool isKey = false,
                                 const QString& baseColumn = QString());

} // namespace kvdata
