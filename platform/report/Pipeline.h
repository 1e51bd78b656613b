#pragma once
// A pipeline is what a report reads rows from: a named cursor over a row source (a dataset, a
// table in memory). The engine walks it with first/next; a detail pipeline linked to a master
// is positioned by its source when the master moves, so the engine only walks it again.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kvreport {

class Pipeline {
public:
    virtual ~Pipeline() = default;
    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Moves to the first row; false when there is none.
    virtual bool first() = 0;
    // Moves to the next row; false past the last.
    virtual bool next() = 0;
    // The field of the current row (names compare ignoring case); invalid for an unknown field.
    virtual QVariant value(const QString& field) const = 0;

    bool hasField(const QString& field) const { return fieldNames().contains(field, Qt::CaseInsensitive); }
};

// Rows held in memory, optionally linked to a master pipeline: then only the rows whose
// detail field equals the master's current value of the master field are walked.
class TablePipeline : public Pipeline {
public:
    TablePipeline(const QString& name, const QStringList& fields, std::vector<QVariantList> rows = {});

    void addRow(const QVariantList& row) { m_rows.push_back(row); }
    void linkTo(const Pipeline* master, const QString& masterField, const QString& detailField);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    bool first() override;
    bool next() override;
    QVariant value(const QString& field) const override;

private:
    bool matches(size_t row) const;
    bool seek(size_t from);

    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case field name -> column
    std::vector<QVariantList> m_rows;
    size_t m_current = 0;
    const Pipeline* m_master = nullptr;
    QString m_masterField;
    int m_detailColumn = -1;
};

} // namespace kvreport
