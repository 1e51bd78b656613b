#pragma once
// The list of catalogue source rows, the rows new catalogue items are made from. Its levels and
// columns are metadata; its main statement must carry the flag "Zavedeno" (the row has become an
// item already), and a row so flagged can be looked at but never handed back to the caller.
#include "forms/viewer/kvViewer.h"

namespace kv {

class TfrmCatSourceViewer : public TkvViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatSourceViewer(QWidget* AParent = nullptr);

    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override;
    // A row already introduced stays here, however the return is asked for (a key, a click).
    void ReturnValueToCaller() override;
    bool FocusedRowIntroduced() const;

protected:
    void UpdateFormActions() override;
};

} // namespace kv
