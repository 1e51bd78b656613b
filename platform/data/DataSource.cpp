/*
 * Relays a dataset's notifications to bound views as Qt signals. Events arrive through dataEvent,
 * which passes each one on whole and then, where its kind calls for it, as a coarser signal. While
 * disabled the link stays but events are dropped, so enabling makes views reread everything.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DataSet.h"

namespace kvdata {

namespace {
// Queued connections and signal spies need the signal argument types known.
void registerTypes() {
    // The static initialiser runs once, so later constructors skip the registration.
    static const bool done = [] {
        qRegisterMetaType<kvdata::Field*>();
        qRegisterMetaType<kvdata::DataEvent>();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

DataSource::DataSource(QObject* parent) : QObject(parent) {
    registerTypes();
}

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) {
    registerTypes();
    setDataSet(dataSet);
}

DataSource::~DataSource() {
    if (m_dataSet) m_dataSet->removeLink(this);
}

void DataSource::setDataSet(DataSet* dataSet) {
    if (dataSet == m_dataSet) return;
    if (m_dataSet) m_dataSet->removeLink(this);
    m_dataSet = dataSet;
    if (m_dataSet) m_dataSet->addLink(this);
    // A swap while disabled goes unannounced; setEnabled(true) later sends the same two signals.
    if (m_enabled) {
        emit stateChanged();
        emit dataChanged(nullptr);
    }
}

void DataSource::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Bound controls see the dataset come and go.
    emit stateChanged();
    if (m_enabled) emit dataChanged(nullptr);
}

DataSetState DataSource::state() const {
    return (m_enabled && m_dataSet) ? m_dataSet->state() : DataSetState::Inactive;
}

void DataSource::edit() {
    // state() gives Browse only with a dataset present, so this test also guards the pointer.
    if (autoEdit && state() == DataSetState::Browse) m_dataSet->edit();
}

void DataSource::dataEvent(DataSet&, const DataEvent& event) {
    if (!m_enabled) return;
    emit dataSetEvent(event);
    switch (event.kind) {
    case DataEvent::Kind::StateChange:
        emit stateChanged();
        break;
    case DataEvent::Kind::FieldChange:
        emit dataChanged(event.field);
        break;
    case DataEvent::Kind::UpdateRecord:
        emit updateData();
        break;
    case DataEvent::Kind::RowsFetched: // the current record did not change
    case DataEvent::Kind::RowAboutToBeInserted:
    case DataEvent::Kind::RowAboutToBeRemoved:
        break;
    // Scrolls, finished inserts and removals, and posts end here: everything shown is to be
    // reread.
    default:
        emit dataChanged(nullptr);
        break;
    }
}

void DataSource::dataSetDestroyed(DataSet&) {
    // Cleared so that the destructor does not call removeLink on a dataset already gone.
    m_dataSet = nullptr;
    if (m_enabled) emit stateChanged();
}

} // namespace kvdata
