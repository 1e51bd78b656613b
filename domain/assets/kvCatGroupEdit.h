#pragma once
// The edit form of one catalogue group (CatGroup) on the group viewer's edit sheet, registered as
// "frmCatGroupEdit": its names, a new group as a sibling or a child with the stand type the viewer
// passes ("CistID"), and the delete of a whole subtree that no catalogue item uses.
#include "domain/assets/kvCatGroupLocationEdit.h"

namespace kv {

class TfrmCatGroupEdit : public TkvCatTreeNodeEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatGroupEdit(QWidget* AHost = nullptr);

protected:
    void FillNewRecord(TkvParams* AParams) override;
};

} // namespace kv
