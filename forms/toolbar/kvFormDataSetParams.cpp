/*
 * Loads, asks and applies the parameters of a form's dataset, keeping one list of answers in
 * m_params. HasVisible and Ask load that list through LoadFor when the dataset differs from the
 * last one; AskWithFilter reads a fresh list and replaces the stored one only after the dialog is
 * confirmed.
 */
#include "forms/toolbar/kvFormDataSetParams.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvToolBarFilters.h"
#include "platform/data/DataSet.h"

namespace kv {

void TkvFormDataSetParams::LoadFor(kvdata::DataSet* ADataSet) {
    if (!ADataSet || m_loadedFor == ADataSet) return;
    // Remembered before the load, so a statement that fails to load shows its message once and not
    // at every later call for the same dataset.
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

bool TkvFormDataSetParams::AskWithFilter(kvdata::DataSet* ADataSet, const QString& AFilterText,
                                         QList<filters::AskedValue>& ARows, int AFlags, QWidget* AParent) {
    IkvDS* ds = ADataSet ? AsDS(ADataSet, true) : nullptr;
    QList<filters::DataSetParam> params;
    try {
        if (ds) params = filters::LoadDataSetParams(m_objectID, ds->GetSQL(), AFilterText);
    } catch (const std::exception& e) {
        // The filter's own rows are still asked.
        ShowFormsMessage(QString::fromUtf8(e.what()));
    }
    // Earlier answers are carried over by name, ignoring case: 5 given for Dept fills a newly read
    // DEPT. Hidden parameters keep the value just loaded.
    if (AFlags & kFilterKeepAnswers)
        for (filters::DataSetParam& p : params)
            for (const filters::DataSetParam& earlier : std::as_const(m_params))
                if (!p.Hidden && !earlier.Hidden &&
                    earlier.Value.Name.compare(p.Value.Name, Qt::CaseInsensitive) == 0)
                    p.Value.Value = earlier.Value.Value;
    // The members are still unchanged here, so a cancel needs no undo.
    if (!filters::AskParamsWithRows(params, ARows, AFlags & kFilterShowAllParams, AParent)) return false;
    m_loadedFor = ADataSet;
    m_params = params;
    if (ADataSet) filters::ApplyDataSetParams(ADataSet, m_params);
    return true;
}

} // namespace kv
