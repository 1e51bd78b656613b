/*
 * Presents a dataset's fetched records as table rows by keeping its own row and column counts and
 * changing them only inside Qt's begin/end calls. Dataset notifications arrive in dataEvent(),
 * which turns them into row-level changes, or falls back on resync() or a full reset when the
 * counts or stamps no longer agree. Cell reads go through withRecord(), while cell edits move the
 * dataset's cursor and put the record into edit. View-driven fetches and edits run inside
 * guarded(), so that standard exceptions do not unwind into Qt.
 */
#include "platform/data/DataSetModel.h"

#include "platform/data/DataSet.h"

#include <QTimer>

namespace kvdata {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet) {
    if (m_dataSet) m_dataSet->addLink(this);
    resetFromDataSet();
}

DataSetModel::~DataSetModel() {
    if (m_dataSet) m_dataSet->removeLink(this);
}

Field* DataSetModel::fieldAt(int column) const {
    return (m_dataSet && column >= 0 && column < m_dataSet->fieldCount()) ? m_dataSet->field(column)
                                                                          : nullptr;
}

void DataSetModel::resetFromDataSet() {
    beginResetModel();
    const bool active = m_dataSet && m_dataSet->isActive();
    m_rowCount = active ? m_dataSet->recordCount() : 0;
    m_columnCount = active ? m_dataSet->fieldCount() : 0;
    // With no dataset left the generation still moves on, so it differs from the one that earlier
    // callers captured.
    m_generation = m_dataSet ? m_dataSet->generation() : m_generation + 1;
    m_structure = m_dataSet ? m_dataSet->structureStamp() : 0;
    endResetModel();
}

// After controls were re-enabled: grow, refresh values, or reset once when rows
// were inserted, removed or refiltered meanwhile.
void DataSetModel::resync() {
    // Growing in place is right only if the rows already shown are still the same ones: same
    // generation, same structure stamp, no fewer rows and the same columns. Going from 256 to 300
    // records under equal stamps inserts rows 256 to 299; one deletion meanwhile changes the stamp
    // and resets.
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->generation() != m_generation ||
        m_dataSet->structureStamp() != m_structure || m_dataSet->recordCount() < m_rowCount ||
        m_dataSet->fieldCount() != m_columnCount) {
        resetFromDataSet();
        return;
    }
    const int count = m_dataSet->recordCount();
    if (count > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    }
    if (m_rowCount > 0 && m_columnCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1));
}

void DataSetModel::rowChanged(int row) {
    if (row >= 0 && row < m_rowCount && m_columnCount > 0)
        emit dataChanged(index(row, 0), index(row, m_columnCount - 1));
}

void DataSetModel::dataEvent(DataSet& ds, const DataEvent& e) {
    switch (e.kind) {
    case DataEvent::Kind::DataSetChange:
        resync();
        break;
    case DataEvent::Kind::RowsFetched:
        // A fetched block must start exactly where the model ends. With 256 rows held, a block at
        // row 256 with 100 records becomes rows 256 to 355; any other start means an earlier
        // change was missed.
        if (ds.generation() != m_generation || e.row != m_rowCount) {
            resync();
            break;
        }
        beginInsertRows(QModelIndex(), e.row, e.row + e.count - 1);
        m_rowCount += e.count;
        endInsertRows();
        break;
    case DataEvent::Kind::RowAboutToBeInserted:
        // A row equal to the count is allowed here, since an appended record lands just past the
        // end; removal below needs an existing row.
        m_rowMoving = ds.generation() == m_generation && e.row >= 0 && e.row <= m_rowCount;
        if (m_rowMoving) beginInsertRows(QModelIndex(), e.row, e.row);
        break;
    case DataEvent::Kind::RowInserted:
        // No begin call was made for this row, so an end call would be unmatched; the model resets
        // instead.
        if (!m_rowMoving) {
            resetFromDataSet();
            break;
        }
        m_rowMoving = false;
        ++m_rowCount;
        // Count and stamp are updated before endInsertRows(), because views ask for the row count
        // during that call. Taking over the stamp keeps a later resync() from treating this insert
        // as an unseen change.
        m_structure = ds.structureStamp();
        endInsertRows();
        break;
    case DataEvent::Kind::RowAboutToBeRemoved:
        m_rowMoving = ds.generation() == m_generation && e.row >= 0 && e.row < m_rowCount;
        if (m_rowMoving) beginRemoveRows(QModelIndex(), e.row, e.row);
        break;
    case DataEvent::Kind::RowRemoved:
        if (!m_rowMoving) {
            resetFromDataSet();
            break;
        }
        m_rowMoving = false;
        --m_rowCount;
        m_structure = ds.structureStamp();
        endRemoveRows();
        break;
    case DataEvent::Kind::RowChanged:
    case DataEvent::Kind::FieldChange:
        rowChanged(e.row);
        break;
    case DataEvent::Kind::Scroll:
        emit currentRowChanged(e.row);
        break;
    case DataEvent::Kind::StateChange:
    case DataEvent::Kind::UpdateRecord:
        break;
    }
}

void DataSetModel::dataSetDestroyed(DataSet&) {
    // Cleared first, so that the reset reports an empty table and the destructor does not unlink
    // from a dead dataset.
    m_dataSet = nullptr;
    resetFromDataSet();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount || !m_dataSet) return {};
    Field* f = fieldAt(index.column());
    if (!f) return {};
    // A Boolean field shows as a check box without text, unless it has a text handler; then it
    // shows that text and no check box.
    const bool boolean = f->dataType() == FieldType::Boolean && !f->hasGetTextHandler();
    switch (role) {
    case Qt::DisplayRole:
        if (boolean) return {};
        return m_dataSet->withRecord(index.row(), [f] { return f->displayText(); });
    case Qt::EditRole:
        // A look-up is edited through its key: its editor shows the list text of the key.
        if (Field* key = lookupKey(f))
            return m_dataSet->withRecord(index.row(), [key] { return key->value(); });
        return m_dataSet->withRecord(index.row(), [f] { return f->text(); });
    case Qt::CheckStateRole:
        if (!boolean) return {};
        return m_dataSet->withRecord(index.row(), [f] { return f->asBoolean(); }) ? Qt::Checked
                                                                                  : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (isNumericType(f->dataType())) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    Field* f = fieldAt(section);
    return f ? QVariant(f->displayLabel()) : QVariant();
}

// Returns null as well when the named key field is not found, in which case the look-up stays
// read-only.
Field* DataSetModel::lookupKey(Field* field) const {
    // A look-up over one key field of this dataset; several keys are not edited in a cell.
    if (!field || !field->isLookup() || field->keyFields.contains(QLatin1Char(';'))) return nullptr;
    return m_dataSet->findField(field->keyFields);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    // Editability is judged by the key the edit would write to. A look-up without a single usable
    // key keeps its own field and is refused by the isLookup() test.
    if (Field* key = lookupKey(f)) f = key;
    if (!f || m_readOnly || !m_dataSet->canModify() || f->isReadOnly() || f->isCalculated() || f->isLookup())
        return fl;
    // Booleans are toggled by their check box and open no text editor.
    if (f->dataType() == FieldType::Boolean) return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

// Only exceptions derived from std::exception are caught. A failed step returns false, which
// setData() passes on to the view as a refused edit.
template <class Step> bool DataSetModel::guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        if (onError)
            onError(e);
        else
            qWarning("Dataset view: %s", e.what());
        return false;
    }
}

void DataSetModel::setReadOnly(bool readOnly) {
    if (m_readOnly == readOnly) return;
    m_readOnly = readOnly;
    if (m_rowCount > 0 && m_columnCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1));
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* f = fieldAt(index.column());
    if (!f || m_readOnly || !index.isValid() || index.row() >= m_rowCount) return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    // Editing a cell makes its record current and puts it into edit; leaving
    // the row later posts it.
    if (Field* key = lookupKey(f)) f = key; // a look-up's key takes the chosen value
    return guarded([&] {
        // Record numbers start at 1, model rows at 0. Moving first settles an edit pending on
        // another row; if posting that fails, the exception skips the assignment below.
        if (m_dataSet->currentRow() != index.row()) m_dataSet->setRecNo(index.row() + 1);
        m_dataSet->edit();
        // Strings go through setText() as typed text, and other types are assigned as values. A
        // check state counts as true only when fully checked.
        if (role == Qt::CheckStateRole)
            f->setAsBoolean(value.toInt() == Qt::Checked);
        else if (value.metaType().id() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
    });
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_dataSet && m_dataSet->isActive() && !m_dataSet->isFullyLoaded();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) guarded([&] { m_dataSet->fetchMore(m_chunkSize); });
}

void DataSetModel::requestRows(int row) {
    const quint64 generation = m_generation;
    // The model is the timer's context, so the call is dropped if the model is destroyed first.
    // The captured generation drops it after a reopen, when the row number would refer to other
    // data.
    QTimer::singleShot(0, this, [this, generation, row] {
        if (!m_dataSet || generation != m_generation || !m_dataSet->isActive()) return;
        guarded([&] { m_dataSet->ensureFetched(row + 1); });
    });
}

} // namespace kvdata
