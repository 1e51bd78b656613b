#pragma once
// An item model over a dataset for table views: one row per fetched record,
// one column per field. Rows are fetched in chunks as the view asks for them
// (canFetchMore/fetchMore), never all on open. Inserts, deletes, edits and
// posts arrive as row-level changes; only a reopen, refresh or refilter resets
// the model, and it does so once. Reading cells never moves the cursor.
#include "platform/data/DataSetState.h"

#include <exception>
#include <functional>
#include <QAbstractTableModel>
#include <QPointer>

namespace kvdata {

class DataSet;
class Field;

class DataSetModel : public QAbstractTableModel, public DataLink {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;

    DataSet* dataSet() const { return m_dataSet; }
    Field* fieldAt(int column) const;
    void setChunkSize(int rows) { m_chunkSize = qMax(1, rows); }
    int chunkSize() const { return m_chunkSize; }
    // The dataset generation the rows belong to; a reset moves it on.
    quint64 generation() const { return m_generation; }
    // Asks for rows up to `row` later (from the event loop); dropped when the
    // dataset was reopened meanwhile.
    void requestRows(int row);
    // Errors raised while the view fetches rows or edits a cell: Qt's view code
    // cannot carry exceptions, so they are handed here (the program shows them
    // through its global handler); without a handler they are logged.
    std::function<void(const std::exception&)> onError;
    // The link of a read-only data source: no cell is editable, whatever the dataset allows.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void dataEvent(DataSet& dataSet, const DataEvent& event) override;
    void dataSetDestroyed(DataSet& dataSet) override;

signals:
    // The dataset's current record moved to `row` (-1: none).
    void currentRowChanged(int row);

private:
    // The key field a look-up field is edited through; nullptr for other fields.
    Field* lookupKey(Field* field) const;
    void resetFromDataSet();
    // Runs a step of the view's, reporting an exception instead of letting it
    // unwind through Qt; false when it raised.
    template <class Step> bool guarded(Step&& step);
    void resync();
    void rowChanged(int row);

    DataSet* m_dataSet;
    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_chunkSize = 256;
    quint64 m_generation = 0;
    quint64 m_structure = 0;
    bool m_rowMoving = false; // between a row's about-to and done notifications
    bool m_readOnly = false;
};

} // namespace kvdata
