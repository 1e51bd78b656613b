// The factory's dataset side: creating datasets and letting go of them.
#include "data/mssql/kvMS_DSFactory.h"

#include "data/mssql/kvMS_DEO.h"
#include "data/mssql/kvMS_DSImpl.h"

namespace kv {

kvdata::DataSet* TkvDSFactory::CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) {
    auto ds = std::make_unique<TkvDS>(this, Editable, ClientSide);
    AddDataSet(ds.get());
    ds->Extension().SetSQL(SQL);
    return ds.release();
}

void TkvDSFactory::DetachDataSets() {
    // The caller owns its datasets; one that outlives the factory is closed and
    // refuses to reopen instead of reaching a connection that is gone.
    const QList<TkvDS*> alive = m_dataSets;
    m_dataSets.clear();
    for (TkvDS* ds : alive)
        ds->DetachFactory();
}

} // namespace kv
