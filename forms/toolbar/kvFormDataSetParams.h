#pragma once
// The dataset parameters a form declares, as its tool bar asks them: read once per bound
// dataset, answers kept between two askings, set on the dataset after each answer.
#include "forms/filters/kvDataSetParams.h"

#include <QString>

namespace kv {

class TkvFormDataSetParams {
public:
    explicit TkvFormDataSetParams(QString AObjectID) : m_objectID(std::move(AObjectID)) {}

    bool HasVisible(kvdata::DataSet* ADataSet);
    // Shows the dialog when there is something to ask; OK sets the values on the dataset.
    bool Ask(kvdata::DataSet* ADataSet, bool AOnlyMustAsk, QWidget* AParent);
    // A saved filter being applied: the parameters are read again for the dataset's statement
    // and AFilterText and asked in one dialog with the filter's asked rows ARows (flags of the
    // tool bar's filters: keep the earlier answers, show every parameter). OK (or nothing to
    // ask) sets the parameters on the dataset; a cancel keeps the earlier ones.
    bool AskWithFilter(kvdata::DataSet* ADataSet, const QString& AFilterText,
                       QList<filters::AskedValue>& ARows, int AFlags, QWidget* AParent);
    const QList<filters::DataSetParam>& Params() const { return m_params; }

private:
    void LoadFor(kvdata::DataSet* ADataSet);

    QString m_objectID;
    kvdata::DataSet* m_loadedFor = nullptr; // only compared, never used
    QList<filters::DataSetParam> m_params;
};

} // namespace kv
