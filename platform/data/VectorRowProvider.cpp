/*
 * Hands out rows one at a time through readers that refer to their provider instead of copying its
 * data, so the provider must outlive its readers. A reader keeps only its position; rowsRead sits
 * in the provider and runs on over all its readers.
 */
#include "platform/data/VectorRowProvider.h"

namespace kvdata {

namespace {

class VectorReader : public RowReader {
public:
    explicit VectorReader(VectorRowProvider& p) : m_p(p) {}
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_p.columns; }
    bool fetch(Row& row) override {
        if (m_next >= m_p.rows.size()) return false;
        row = m_p.rows.at(m_next++);
        ++m_p.rowsRead;
        return true;
    }
    // Moving the position to the end makes a following fetch return false.
    void close() override { m_next = m_p.rows.size(); }

private:
    VectorRowProvider& m_p;
    qsizetype m_next = 0;
};

class GeneratedReader : public RowReader {
public:
    explicit GeneratedReader(GeneratedRowProvider& p) : m_p(p) {}
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_p.columns; }
    bool fetch(Row& row) override {
        if (m_next >= m_p.rowCount) return false;
        // Sized first so that the generator can assign cells by index. A reused row keeps its old
        // values, so the generator has to set each cell.
        row.resize(m_p.columns.size());
        m_p.generator(m_next++, row);
        ++m_p.rowsRead;
        return true;
    }
    void close() override { m_next = m_p.rowCount; }

private:
    GeneratedRowProvider& m_p;
    qint64 m_next = 0;
};

} // namespace

std::unique_ptr<RowReader> VectorRowProvider::open() {
    ++openCount;
    return std::make_unique<VectorReader>(*this);
}

std::unique_ptr<RowReader> GeneratedRowProvider::open() {
    return std::make_unique<GeneratedReader>(*this);
}

sqlclient::ColumnInfo makeColumn(const QString& name, const QString& typeName, int size,
                                 const QString& baseTable, bool isKey, const QString& baseColumn) {
    sqlclient::ColumnInfo c;
    c.name = name;
    c.typeName = typeName;
    c.size = size;
    c.baseTable = baseTable;
    // A base column is kept only with a base table: name "Id", table "Orders" and no base column
    // give "Id"; without a table it stays empty.
    c.baseColumn = baseTable.isEmpty() ? QString() : (baseColumn.isEmpty() ? name : baseColumn);
    c.isKey = isKey;
    c.nullable = !isKey;
    return c;
}

} // namespace kvdata
