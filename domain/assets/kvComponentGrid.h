#pragma once
// The component type grids, twins: "frmComponent" (TfrmComponent) lists the machinery component
// types, what a production-line node or an item's default component can be; "frmResComp"
// (TfrmResComp) the resource types. One editable grid each with the record commands and the
// types' language texts. Only component types with a positive key are listed; a type still in use
// cannot be deleted.
#include "forms/dialogs/kvSingleGrid.h"

namespace kv {

struct TkvComponentGridDef;

class TfrmComponent : public TfrmSingleGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmComponent(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    // A type that nodes, items, structures or rules still use is refused, not deleted.
    void DeleteRecord() override;
    void EditLangTexts() override;
    void MasterRecordChanged() override;

protected:
    TfrmComponent(QWidget* AParent, const TkvComponentGridDef& ADef);

private:
    const TkvComponentGridDef& m_def;
    bool m_built = false;
};

class TfrmResComp : public TfrmComponent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmResComp(QWidget* AParent = nullptr);
};

} // namespace kv
