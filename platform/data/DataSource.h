#pragma once
// Connects a dataset to views and editors: re-broadcasts the dataset's
// notifications as Qt signals. A disabled data source is silent.
#include "platform/data/DataSetState.h"
#include "platform/data/Field.h"

#include <QObject>

namespace kvdata {

class DataSource : public QObject, public DataLink {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(DataSet* dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_dataSet; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Typing in a bound editor puts the dataset into edit (see edit()).
    bool autoEdit = true;
    // Inactive when disabled or without a dataset.
    DataSetState state() const;
    // Puts the dataset into edit for a bound editor when auto-edit allows it.
    void edit();

    void dataEvent(DataSet& dataSet, const DataEvent& event) override;
    void dataSetDestroyed(DataSet& dataSet) override;

signals:
    void stateChanged();
    // The current record, the dataset as a whole (field == nullptr) or one field changed.
    void dataChanged(kvdata::Field* field);
    // Editors write their pending values now.
    void updateData();
    // Every notification with its details (item models need the rows).
    void dataSetEvent(const kvdata::DataEvent& event);

private:
    DataSet* m_dataSet = nullptr;
    bool m_enabled = true;
};

} // namespace kvdata

Q_DECLARE_METATYPE(kvdata::Field*)
Q_DECLARE_METATYPE(kvdata::DataEvent)
