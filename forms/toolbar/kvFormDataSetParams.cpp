#include "forms/toolbar/kvFormDataSetParams.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"

namespace kv {

void TkvFormDataSetParams::LoadFor(kvdata::DataSet* ADataSet) {
    if (!ADataSet || m_loadedFor == ADataSet) return;
    m_loadedFor = ADataSet;
    m_params.clear();
    IkvDS* ds = AsDS(ADataSet, true);
    if (!ds) return;
    try {
        m_params = filters::LoadDataSetParams(m_objectID, ds->GetSQL());
    } catch (const std::exception& e) {
        // The form stays usable without its parameters.
        ShowFormsMessage(QString::fromUtf8(e.what()));
    }
}

bool TkvFormDataSetParams::HasVisible(kvdata::DataSet* ADataSet) {
    LoadFor(ADataSet);
    return ADataSet && filters::CountShownParams(m_params, false) > 0;
}

bool TkvFormDataSetParams::Ask(kvdata::DataSet* ADataSet, bool AOnlyMustAsk, QWidget* AParent) {
    LoadFor(ADataSet);
    if (!ADataSet || m_params.isEmpty()) return true;
    if (!filters::AskDataSetParams(m_params, AOnlyMustAsk, AParent)) return false;
    filters::ApplyDataSetParams(ADataSet, m_params);
    return true;
}

} // namespace kv
