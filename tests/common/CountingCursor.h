#pragma once
// A client cursor over the rows 1..n of one int column that counts how often it is closed.
#include "platform/sqlclient/SqlClient.h"

namespace kvtest {

class CountingCursor : public sqlclient::Cursor {
public:
    explicit CountingCursor(int rows, int* closes) : m_rows(rows), m_closes(closes) {
        sqlclient::ColumnInfo column;
        column.name = QStringLiteral("n");
        column.typeName = QStringLiteral("int");
        m_columns.append(column);
    }
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(QVector<QVariant>& row) override {
        if (m_next >= m_rows) return false;
        row = {QVariant(++m_next)};
        return true;
    }
    bool atEnd() const override { return m_next >= m_rows; }
    void close() override { ++*m_closes; }

private:
    QVector<sqlclient::ColumnInfo> m_columns;
    int m_rows;
    int m_next = 0;
    int* m_closes;
};

} // namespace kvtest
