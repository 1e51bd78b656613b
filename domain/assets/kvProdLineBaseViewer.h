#pragma once
// What the production-line viewers share: the date at which positions are shown, the columns their
// main dataset must bring, and the turning of a position key into its node.
#include "domain/assets/kvBaseDnDViewer.h"

#include <QDate>

namespace kv {

class TfrmProdLineBaseViewer : public TfrmBaseDnDViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProdLineBaseViewer(QWidget* AParent = nullptr);

    // The day at which the viewer shows positions; today here.
    virtual QDate GetValidityDate() const { return QDate::currentDate(); }
    // The main dataset must bring "cc_cistId".
    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override;

    // The node a position places; Null for Null or an unknown position.
    static QVariant PositionToCir(const QVariant& APosition);

protected:
    // Names every field of AFields missing from ADataSet in one message; false when any is.
    static bool RequireFields(kvdata::DataSet* ADataSet, const QStringList& AFields);
};

} // namespace kv
