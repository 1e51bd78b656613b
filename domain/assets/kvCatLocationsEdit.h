#pragma once
// The edit form of one storage location (CatLocation) on the location viewer's edit sheet,
// registered as "frmCatLocationsEdit": its names and its number, drawn from the locations'
// register when the location is saved without one; the delete of a whole subtree that neither a
// catalogue item nor a document uses.
#include "domain/assets/kvCatGroupLocationEdit.h"

namespace kv {

class TfrmCatLocationsEdit : public TkvCatTreeNodeEdit {
    Q_OBJECT
public:
    // The number register of storage locations.
    static const QString LocationRegister;

    Q_INVOKABLE explicit TfrmCatLocationsEdit(QWidget* AHost = nullptr);

    bool Initialize() override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;

protected:
    void FillNewRecord(TkvParams* AParams) override;
    void BeforePost() override;

private:
    void DisableUserCode();
};

} // namespace kv
