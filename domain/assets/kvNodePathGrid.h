#pragma once
// The single grids whose rows name a production-line node by its path: the path column's button
// calls the machinery tree as a picker, and the node picked comes back into the row with its long
// path. The project path (`TfrmProjectPath`) and the measure definitions (`TfrmMeasureDefinition`)
// are the two of them.
#include "forms/dialogs/kvSingleGrid.h"

namespace kv {

class TfrmNodePathGrid : public TfrmSingleGrid {
    Q_OBJECT
public:
    explicit TfrmNodePathGrid(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                        IkvFormParamsHandler* AHandler, TkvParams* AParams, QWidget* AControl,
                        kvdata::Field* AField) override;
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;

    // Calls the machinery tree for the focused row; editable unless the grid or the form is locked.
    void PickNode();
    // The calling control of the path button: a return for it is a picked node.
    QWidget* PathMarker() const { return m_marker; }

protected:
    // The widths (in characters) of the columns whose texts the default width would cut.
    virtual void SizeFields(kvdata::DataSet* ADataSet);
    // The row's node column.
    virtual QString NodeField() const = 0;
    // The day at which a picked node's path is read.
    virtual QDateTime PathDate() = 0;
    // The picker's values (master values of the called tree).
    virtual void SetPickerValues(IkvFormParamsHandler* AHandler) = 0;
    // False keeps the picker read-only.
    virtual bool MayPick();
    // The master record's value; Null outside a container.
    QVariant MasterValue(const QString& AFieldName) const;
    QVariant RowValue(const QString& AFieldName) const;

private:
    QWidget* m_marker = nullptr;
};

} // namespace kv
