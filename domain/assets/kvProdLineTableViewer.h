#pragma once
// The production-line positions as a flat table: each row is edited in the node editor in the
// row's own structure at today's date, read-only where the user's rights say so; the table neither
// creates nor deletes positions.
#include "domain/assets/kvProdLineBaseViewer.h"

namespace kv {

class TfrmProdLineTableViewer : public TfrmProdLineBaseViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProdLineTableViewer(QWidget* AParent = nullptr);

    void UpdateFormActions() override;
    void GetNewRecordParams(TkvParams* AParams, bool ANewRecord) override;
};

} // namespace kv
