#pragma once
// A report pipeline over a dataset: the engine walks the dataset's rows; a detail dataset
// linked to its master follows the master as the engine moves it.
#include "platform/report/Pipeline.h"

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvDataSetPipeline : public kvreport::Pipeline {
public:
    TkvDataSetPipeline(const QString& AName, kvdata::DataSet* ADataSet);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override;
    bool first() override;
    bool next() override;
    QVariant value(const QString& AField) const override;

private:
    QString m_name;
    kvdata::DataSet* m_dataSet;
};

} // namespace kv
