#pragma once
// The change log of production-line nodes (the rows the database writes into CatItemRoleLog): a
// supervisor approves the selected rows; rows approved before keep their approver and time.
#include "forms/viewer/kvViewer.h"

namespace kv {

class TfrmCirLogViewer : public TkvViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCirLogViewer(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    void UpdateFormActions() override;
    // Asks, then writes the user and the server time into the selected unapproved rows.
    void ApproveChanges();

private:
    // Appends the current row's key as an SQL literal to AList.
    void AddSelectedKey(QString& AList);
};

} // namespace kv
