#pragma once
// The editor of task items ("frmCatItemTaskEdit"): the flags that say what a task is, kept
// consistent: a task is at most one of a meter reading and a measurement (with a metering unit
// only then), and at most one of a balance, a stock receipt and a stock move.
#include "domain/assets/kvCatItemBaseEdit.h"

namespace kv {

class TfrmCatItemTaskEdit : public TfrmCatItemBaseEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatItemTaskEdit(QWidget* AHost = nullptr);

    void UpdateMeteringControls() override;
    void UpdateStockControls() override;

private:
    bool Flag(const char* AField) const;
    // Set while either rule runs: a change a rule makes starts no rule again.
    bool m_ruleRunning = false;
};

} // namespace kv
