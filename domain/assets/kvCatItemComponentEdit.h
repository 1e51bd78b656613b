#pragma once
// The editor of catalogue items that are components and spare parts ("frmCatItemComponentEdit"):
// technical data, price and stock balance, storage location, and the import lock that keeps
// imported values read-only.
#include "domain/assets/kvCatItemBaseEdit.h"

namespace kv {

class TfrmCatItemComponentEdit : public TfrmCatItemBaseEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatItemComponentEdit(QWidget* AHost = nullptr);

    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    void SaveRecord(TkvSaveInfo* ASaveInfo) override;
    void RefreshPaths() override;

private:
    // The imported values are read-only and the balance shown exactly while catImport is set.
    void ApplyImportLock();
};

} // namespace kv
