#pragma once
// A detail dataset's link to its master's data source: tells the detail when
// the master's current record (or one of the linked master fields) changed.
#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace kvdata {

class DataSet;
class Field;

class MasterLink : public QObject {
    Q_OBJECT
public:
    MasterLink(DataSet& detail, DataSource* source, const QString& masterFields, const QString& detailFields);

    DataSource* source() const { return m_source; }
    const QStringList& masterFields() const { return m_masterFields; }
    const QStringList& detailFields() const { return m_detailFields; }
    // The master's active state and current values of the master fields.
    bool masterValues(QVariantList& values) const;

private:
    void onDataChanged(Field* field);

    DataSet& m_detail;
    QPointer<DataSource> m_source;
    QStringList m_masterFields;
    QStringList m_detailFields;
};

} // namespace kvdata
