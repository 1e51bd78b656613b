#pragma once
// The measure definitions of a task node (TranMeasure rows): which node is measured when a document
// of a type is made for the task. The detail of a container whose master shows the node; only a
// task takes them.
#include "domain/assets/kvNodePathGrid.h"

namespace kv {

class TfrmMeasureDefinition : public TfrmNodePathGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmMeasureDefinition(QWidget* AParent = nullptr) : TfrmNodePathGrid(AParent) {}

    void Initialize(TkvParams* AParams) override;
    void NewRecord() override;

protected:
    void SizeFields(kvdata::DataSet* ADataSet) override;
    QString NodeField() const override { return QStringLiteral("trmMeasure_cirId"); }
    QDateTime PathDate() override { return QDateTime(QDate::currentDate(), QTime(0, 0)); }
    void SetPickerValues(IkvFormParamsHandler* AHandler) override;
};

} // namespace kv
