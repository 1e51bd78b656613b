// The factory's dataset side: creating datasets and letting go of them.
#include "data/kvMS_DSFactory.h"

namespace kv {

kvdata::DataSet* TkvDSFactory::CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) {
    throw Exception(QStringLiteral("Datasets are not available yet."));
}

void TkvDSFactory::DetachDataSets() {
}

} // namespace kv
