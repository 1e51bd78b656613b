#pragma once
// The production-line nodes of a project (EI2EI rows of structure 47101 under the project
// document), the detail of a container whose master is the project. While the project is locked the
// rows cannot change and the picker is read-only.
#include "domain/assets/kvNodePathGrid.h"

namespace kv {

class TfrmProjectPath : public TfrmNodePathGrid {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProjectPath(QWidget* AParent = nullptr) : TfrmNodePathGrid(AParent) {}
    // The master's "Locked"; false without one.
    bool IsLocked() const;

protected:
    bool CanEditRecords() const override;
    QString NodeField() const override { return QStringLiteral("e2e_eitID"); }
    QDateTime PathDate() override;
    void SetPickerValues(IkvFormParamsHandler* AHandler) override;
    bool MayPick() override;
};

} // namespace kv
